// Loading plug-in libraries by path: the inverting test plug-in beside this program, and clear
// errors for files that are not plug-ins.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "host/test_host.h"
#include "host/utf8.h"
#include "tests/support/win_child.h"

namespace {

// Adds no separator of its own, so the name is appended directly to whatever testProgramDir
// returns; the result is UTF-8, the form PluginLibrary::load takes.
std::string besideProgram(const std::string& name) { return toUtf8(testProgramDir()) + name; }

// GetSystemDirectoryW returns the number of characters it wrote, so that count sizes the
// std::wstring and the buffer's unused tail is left out of the path.
std::string systemLibrary(const char* name) {
    wchar_t dir[MAX_PATH];
    UINT n = GetSystemDirectoryW(dir, MAX_PATH);
    return toUtf8(std::wstring(dir, n)) + "\\" + name;
}

// Three paths that load must turn down: a missing file, a text file written here, and a real
// system library without the plug-in's registration export. Each error has to name both the reason
// and the path.
TEST(PluginLoaderTest, RefusesWhatIsNotAPlugin) {
    std::string text = besideProgram("not_a_library.fex");
    // The file is opened through the wide-character call on the UTF-8 path converted back, the
    // same path that load receives as text.
    FILE* f = _wfopen(fromUtf8(text).c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    std::fputs("just text\n", f);
    std::fclose(f);

    struct Case {
        std::string path;
        const char* message;
    } cases[] = {
        {besideProgram("no_such_plugin.fex"), "no such file"},
        {text, "not a library"},
        {systemLibrary("kernel32.dll"), "no _registerEffects@8 export"},
    };
    for (const Case& c : cases) {
        // Attaches the case's path to any failure in this iteration, so a failing expectation
        // shows which of the three cases it came from.
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_EQ(PluginLibrary::load(c.path, error), nullptr);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // The path must appear in the message itself, not just in the trace.
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
    }
    // Deleted only once every case has read the file.
    DeleteFileW(fromUtf8(text).c_str());
}

// A bare name means the file in the current folder, even when the program's own folder holds a
// plug-in of that name.
TEST(PluginLoaderTest, BareNameIsTheFileInTheCurrentFolder) {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    std::wstring dir = std::wstring(temp) + L"fx_loader_test";
    // The result is not checked, so a folder that already exists is simply reused.
    CreateDirectoryW(dir.c_str(), nullptr);
    wchar_t previous[MAX_PATH];
    // Kept so the process's current folder can be put back before the temporary folder is removed.
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(dir.c_str()));
    // The decoy has the same name as the real plug-in beside the program. If a bare name reached
    // the program's folder, load would succeed rather than report "not a library".
    FILE* f = _wfopen(L"invert_test.fex", L"wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a library", f);
    std::fclose(f);
    std::string error;
    EXPECT_EQ(PluginLibrary::load("invert_test.fex", error), nullptr);
    EXPECT_NE(error.find("not a library"), std::string::npos) << error;
    DeleteFileW(L"invert_test.fex");
    // Restored before RemoveDirectoryW, because Windows does not remove a folder that is a
    // process's current directory, nor one that still holds a file.
    SetCurrentDirectoryW(previous);
    RemoveDirectoryW(dir.c_str());
}

TEST(PluginLoaderTest, LoadedPluginRegistersAndRenders) {
    std::string error;
    auto plugin = PluginLibrary::load(besideProgram("invert_test.fex"), error);
    ASSERT_TRUE(plugin) << error;
    TestHost host;
    ASSERT_EQ(host.registerEffects(*plugin), kFxOk);
    ASSERT_EQ(host.effects().size(), 3u);
    FxGuid guid;
    ASSERT_TRUE(host.findEffect("Invert Test", guid, error)) << error;
    {
        auto effect = host.createEffect(*plugin, guid, error);
        ASSERT_TRUE(effect) << error;
        ASSERT_EQ(effect->initialize(), kFxOk);
        ASSERT_EQ(effect->allocateParameterSet(), kFxOk);
        EXPECT_EQ(effect->paramSet().GetCount(), 2);
        HostImage* source = host.makeImage({.width = 3, .height = 2, .origin = kBottomLeft});
        source->fill(0xFF102030);
        EXPECT_EQ(effect->startSequence(), kFxOk);
        FrameResult r = effect->renderFrame(source, 0);
        ASSERT_TRUE(r.ok) << r.error;
        // The source fills every pixel with 0xFF102030. Inverting keeps the top byte and turns
        // each colour byte into 255 minus itself: 0x10→0xEF, 0x20→0xDF, 0x30→0xCF.
        EXPECT_EQ(r.output->pixel(2, 1), 0xFFEFDFCFu);
        EXPECT_EQ(effect->endSequence(), kFxOk);
    }
    // An empty report means every reference taken during loading, registering and rendering was
    // given back.
    EXPECT_EQ(host.referenceReport(), "");
}

}  // namespace
