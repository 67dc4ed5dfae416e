// fxhost dialog: a person opens an effect's dialog from the command line and sees what the host
// stores. The test runs fxhost.exe as a separate program and drives its dialog from here.
#include <windows.h>
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/filters/rgb/rgb_filter.h"
#include "foundation/script_block.h"
#include "tests/dialogs/dialog_driver.h"
#include "tests/support/shipped_set.h"
#include "tests/support/win_child.h"

namespace {

constexpr const wchar_t* kRgbEffect = L"{F33A8942-6F21-4ED6-BCFA-DDAADD56E66A}";
constexpr const wchar_t* kCaption = L"filter: red/green/blue adjust";

// Reads the whole file as bytes. A file that cannot be opened yields an empty string.
std::string readFile(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct FxhostDialog : ::testing::Test {
    std::wstring folder;

    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // The folder name carries the process id, so runs in separate processes do not share
        // files.
        folder = std::wstring(temp) + L"fx_fxhost_dialog_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(folder.c_str(), nullptr);
        ASSERT_TRUE(installSets(folder, {shipped::bridge}));
        // block.bin is removed first, so the later checks see only what this run saved.
        DeleteFileW((folder + L"block.bin").c_str());
    }

    // Runs `fxhost dialog` on the internal effect with `extra` arguments while `script` drives its
    // dialog (no script: no dialog is expected); returns the exit code and fills `output` with what
    // fxhost printed.
    DWORD run(const std::wstring& extra, const std::function<void(HWND)>& script, std::string& output) {
        const std::wstring outPath = folder + L"output.txt";
        // The output file handle is inheritable, and CreateProcessW passes TRUE for inheritance.
        // fxhost's stdout and stderr therefore write straight into output.txt.
        SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
        HANDLE out = CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
        if (out == INVALID_HANDLE_VALUE) return DWORD(-1);
        std::wstring command = L"\"" + testProgramDir() + L"fxhost.exe\" dialog \"" + folder + L"Korvex.fex\" " +
                               kRgbEffect + L" " + extra;
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = out;
        startup.hStdError = out;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        PROCESS_INFORMATION process = {};
        const BOOL started =
            CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
        // The parent's handle is closed right after the launch; the child keeps its own inherited
        // handle.
        CloseHandle(out);
        if (!started) return DWORD(-1);
        // Without a script, no window is awaited. A run expected to stop before any dialog then
        // does not sit out the window timeout.
        HWND dialog = script ? waitForProcessWindow(process.dwProcessId, kCaption) : nullptr;
        if (dialog) script(dialog);
        // A process still running after the bounded wait is killed with exit code 99. A stuck
        // dialog then fails the test instead of hanging it.
        if (WaitForSingleObject(process.hProcess, kWindowWaitMs) != WAIT_OBJECT_0)
            TerminateProcess(process.hProcess, 99);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
        output = readFile(outPath);
        // The missing-dialog check comes after the output is read, so its message can include what
        // fxhost printed.
        if (script) {
            EXPECT_NE(dialog, nullptr) << "the dialog did not appear; fxhost said: " << output;
        }
        return code;
    }
};

}  // namespace

TEST_F(FxhostDialog, OkPrintsAndSavesTheStoredBlock) {
    std::string output;
    const DWORD code = run(
        L"--save 0=\"" + folder + L"block.bin\"",
        [](HWND dialog) {
            moveSlider(dialog, IDC_RGB_RED_SLIDER, 250);
            EXPECT_EQ(saveScreenshot(dialog, "fxhost-rgb"), "");
            clickButton(dialog, IDOK);
        },
        output);
    EXPECT_EQ(code, 0u) << output;
    EXPECT_NE(output.find("accepted: the host now holds"), std::string::npos) << output;
    // The filter writes its settings as a script call: the block is that call.
    const std::string expected = std::string(kScriptBlockMark) + "Config(150, 0, 0)";
    // The reported size is the text plus one byte for its terminator. The saved file must hold
    // exactly that text followed by one zero byte.
    EXPECT_NE(output.find("0 FILTERDATA Opaque: " + std::to_string(expected.size() + 1) + " bytes"), std::string::npos)
        << output;
    const std::string block = readFile(folder + L"block.bin");
    EXPECT_EQ(block, expected + std::string(1, '\0'));
}

TEST_F(FxhostDialog, CancelReportsTheUnchangedParametersAndSavesNothing) {
    std::string output;
    const DWORD code = run(
        L"--save 0=\"" + folder + L"block.bin\"",
        [](HWND dialog) {
            moveSlider(dialog, IDC_RGB_GREEN_SLIDER, 10);
            clickButton(dialog, IDCANCEL);
        },
        output);
    EXPECT_EQ(code, 0u) << output;
    EXPECT_NE(output.find("cancelled: the host still holds"), std::string::npos) << output;
    // block.bin was deleted in SetUp, so its absence shows that Cancel saved nothing.
    EXPECT_EQ(GetFileAttributesW((folder + L"block.bin").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FxhostDialog, SaveOfAParameterThatIsNotOpaqueIsRefusedBeforeTheDialog) {
    std::string output;
    // Parameter 999 is refused with exit code 2 before any dialog opens, which is why no script is
    // passed.
    EXPECT_EQ(run(L"--save 999=x.bin", nullptr, output), 2u);
    EXPECT_NE(output.find("--save needs an opaque parameter"), std::string::npos) << output;
}
