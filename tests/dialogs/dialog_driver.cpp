/*
 * Lets a test drive a modal Win32 dialog from a second thread. driveDialog starts a driver thread
 * that polls the calling thread's windows for a visible one with the given caption, runs the
 * test's script on it, and posts Cancel if the script leaves it open. Meanwhile the calling thread
 * opens the dialog and blocks in its modal loop. Each control helper first sets the control, then
 * sends the dialog the notification a user's action would bring. saveScreenshot works only under
 * Wine with an X display, capturing the window through an external import command.
 */
#include "tests/dialogs/dialog_driver.h"
#include "tests/support/win_child.h"

#include <commctrl.h>

#include <cstdio>
#include <thread>
#include <vector>

namespace {

struct Search {
    const wchar_t* caption;
    HWND found = nullptr;
};

// Returning FALSE ends the enumeration at the first visible window whose text equals the caption
// exactly. Hidden windows are skipped.
BOOL CALLBACK matchWindow(HWND window, LPARAM param) {
    auto* s = reinterpret_cast<Search*>(param);
    if (!IsWindowVisible(window) || windowText(window) != s->caption) return TRUE;
    s->found = window;
    return FALSE;
}

struct ProcessSearch {
    Search search;
    DWORD process;
};

// EnumWindows lists top-level windows of every process, so windows of other processes are passed
// over before the caption is compared.
BOOL CALLBACK matchProcessWindow(HWND window, LPARAM param) {
    auto* ps = reinterpret_cast<ProcessSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    return owner == ps->process ? matchWindow(window, reinterpret_cast<LPARAM>(&ps->search)) : TRUE;
}

// The Unix path of a Windows path, through Wine's own conversion; empty outside Wine.
std::string unixPath(const std::wstring& path) {
    using Convert = char*(CDECL*)(const wchar_t*);
    auto convert = reinterpret_cast<Convert>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (convert == nullptr) return {};
    char* text = convert(path.c_str());
    if (text == nullptr) return {};
    std::string result(text);
    // The converted string comes from the process heap, so it is freed with HeapFree once it has
    // been copied.
    HeapFree(GetProcessHeap(), 0, text);
    return result;
}

std::string narrowEnv(const wchar_t* name) {
    wchar_t buffer[1024];
    const DWORD n = GetEnvironmentVariableW(name, buffer, 1024);
    // A result of 1024 or more is the size the value would need, counting the NUL. Missing and
    // overlong values both come back empty. Each character is cut to its low byte.
    if (n == 0 || n >= 1024) return {};
    std::string out;
    for (DWORD i = 0; i < n; ++i) out += char(buffer[i]);
    return out;
}

}  // namespace

// Polls every 20 ms. The deadline is checked only after a search, so at least one search runs even
// with a timeout of 0.
HWND waitForWindow(DWORD thread, const wchar_t* caption, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        // A fresh Search each round, so found starts null every time.
        Search s{caption};
        EnumThreadWindows(thread, matchWindow, reinterpret_cast<LPARAM>(&s));
        if (s.found) return s.found;
        if (GetTickCount64() > end) return nullptr;
        Sleep(20);
    }
}

HWND waitForProcessWindow(DWORD process, const wchar_t* caption, DWORD timeoutMs) {
    ProcessSearch s{{caption}, process};
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        EnumWindows(matchProcessWindow, reinterpret_cast<LPARAM>(&s));
        if (s.search.found) return s.search.found;
        if (GetTickCount64() > end) return nullptr;
        Sleep(20);
    }
}

// True as soon as the handle no longer names a window; false if it still does after timeoutMs.
bool waitUntilClosed(HWND window, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (IsWindow(window)) {
        if (GetTickCount64() > end) return false;
        Sleep(20);
    }
    return true;
}

int driveDialog(const wchar_t* caption, const std::function<int()>& open, const std::function<void(HWND)>& script) {
    const DWORD self = GetCurrentThreadId();
    // The thread captures by reference, which stays valid because join runs before driveDialog
    // returns. open must run on the calling thread, since only that thread's windows are searched.
    std::thread driver([&] {
        HWND dialog = waitForWindow(self, caption);
        if (dialog == nullptr) {
            std::fprintf(stderr, "dialog \"%ls\" did not appear\n", caption);
            return;
        }
        script(dialog);
        // A dialog still open 10 s after the script gets IDCANCEL posted, so open's modal loop
        // ends and join can return.
        if (!waitUntilClosed(dialog, 10000)) {
            std::fprintf(stderr, "the script left the dialog open: cancelling it\n");
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        }
    });
    const int result = open();
    driver.join();
    return result;
}

// BM_CLICK is sent, so the dialog has handled the button's notification before this returns.
void clickButton(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

void postCommand(HWND dialog, int id) {
    // Posted rather than sent, so this returns before the dialog handles the command. lParam
    // carries the control's handle, as a real notification does.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void moveSlider(HWND dialog, int id, int position) {
    HWND slider = GetDlgItem(dialog, id);
    // TBM_SETPOS does not notify the parent, so WM_HSCROLL with TB_THUMBPOSITION follows to make
    // the dialog read the new position.
    SendMessageW(slider, TBM_SETPOS, TRUE, position);
    SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position), reinterpret_cast<LPARAM>(slider));
}

void scrollWithoutMove(HWND dialog, int id) {
    HWND slider = GetDlgItem(dialog, id);
    const int position = int(SendMessageW(slider, TBM_GETPOS, 0, 0));
    // A scroll notification at the slider's current position, so the dialog reacts with no change
    // of value.
    SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, position), reinterpret_cast<LPARAM>(slider));
}

void setItemText(HWND dialog, int id, const wchar_t* text) {
    SendMessageW(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

void selectListEntry(HWND dialog, int id, int index) {
    HWND list = GetDlgItem(dialog, id);
    SendMessageW(list, CB_SETCURSEL, WPARAM(index), 0);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the dialog is told of the change explicitly.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

std::wstring windowText(HWND window) {
    wchar_t buffer[512] = {};
    // Text longer than 511 characters comes back cut.
    SendMessageW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

std::wstring itemText(HWND dialog, int id) { return windowText(GetDlgItem(dialog, id)); }
int sliderPosition(HWND dialog, int id) { return int(SendDlgItemMessageW(dialog, id, TBM_GETPOS, 0, 0)); }
bool isChecked(HWND dialog, int id) { return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
int listSelection(HWND dialog, int id) { return int(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0)); }
int listCount(HWND dialog, int id) { return int(SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0)); }

std::wstring listEntry(HWND dialog, int id, int index) {
    // An invalid index gives CB_ERR and an empty string. The buffer gets one extra element for the
    // NUL.
    const LRESULT n = SendDlgItemMessageW(dialog, id, CB_GETLBTEXTLEN, WPARAM(index), 0);
    if (n == CB_ERR) return {};
    std::vector<wchar_t> buffer(size_t(n) + 1);
    SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer.data()));
    return buffer.data();
}

// Returns an empty string on success, otherwise the reason no picture was written.
std::string saveScreenshot(HWND window, const std::string& name) {
    const std::wstring folder = testProgramDir() + L"screenshots";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring target = folder + L"\\" + std::wstring(name.begin(), name.end()) + L".png";
    const std::string unixTarget = unixPath(target);
    if (unixTarget.empty()) return "not running under Wine";
    // Wine keeps the id of the window's X window in this property; a missing property reads as 0.
    const auto xWindow = reinterpret_cast<ULONG_PTR>(GetPropW(window, L"__wine_x11_whole_window"));
    if (xWindow == 0) return "the window has no X window";
    // The old picture is removed first, so the wait below sees only the new file.
    DeleteFileW(target.c_str());
    // Everything painted before the picture is taken.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    GdiFlush();

    // import writes beside the target and renames when done, so the file appears complete.
    char command[4096];
    std::snprintf(
        command, sizeof(command),
        "/bin/sh -c \"DISPLAY='%s' XAUTHORITY='%s' import -window 0x%lx '%s.part.png' && mv '%s.part.png' '%s'\"",
        narrowEnv(L"DISPLAY").c_str(), narrowEnv(L"XAUTHORITY").c_str(), static_cast<unsigned long>(xWindow),
        unixTarget.c_str(), unixTarget.c_str(), unixTarget.c_str());
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // command is a writable array because CreateProcessA may modify its command line.
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return "cannot start import";
    // The handle of a Unix process cannot be waited on: wait for the file instead.
    if (process.hProcess) CloseHandle(process.hProcess);
    if (process.hThread) CloseHandle(process.hThread);
    // Waits up to 30 s. The file appears only through the final mv, so once present it is
    // complete.
    const ULONGLONG end = GetTickCount64() + 30000;
    while (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount64() > end) return "import wrote no picture";
        Sleep(50);
    }
    return {};
}
