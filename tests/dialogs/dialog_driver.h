#pragma once
// Drives a real modal dialog from a second thread with window messages, as a user would: the test
// thread opens the dialog (its modal loop runs there), the driver thread finds the dialog among the
// test thread's windows, works its controls and closes it.
//
//   int r = driveDialog(L"Caption", [&] { return def->configProc(&fa, &ff, nullptr); },
//                       [&](HWND dialog) { moveSlider(dialog, 1006, 200); clickButton(dialog, IDOK); });
#include <windows.h>

#include <functional>
#include <string>

// How long a wait for a window may last before the test gives up. Only an upper bound: the waits
// return as soon as the window is there. It is generous because the tests also run in an emulated
// machine (the 32-bit lane), where starting a program alone can take a minute.
inline constexpr DWORD kWindowWaitMs = 180000;

// The first visible top-level window of `thread` whose text is `caption` (a dialog or a message
// box); polls up to `timeoutMs`. Null when none appeared.
HWND waitForWindow(DWORD thread, const wchar_t* caption, DWORD timeoutMs = kWindowWaitMs);
// The same for a window of another process.
HWND waitForProcessWindow(DWORD process, const wchar_t* caption, DWORD timeoutMs = kWindowWaitMs);
// Waits (bounded) until `window` is gone; true when it is.
bool waitUntilClosed(HWND window, DWORD timeoutMs = kWindowWaitMs);

// Runs `open` on this thread and `script`(dialog) on a driver thread once the dialog with `caption`
// is shown. If the script leaves the dialog open, the driver cancels it, so a failing test cannot
// hang. Returns what `open` returned.
int driveDialog(const wchar_t* caption, const std::function<int()>& open, const std::function<void(HWND)>& script);

// Control helpers (each waits until the dialog has handled the message).
void clickButton(HWND dialog, int id);                       // BM_CLICK: check boxes toggle
void postCommand(HWND dialog, int id);                       // WM_COMMAND posted: returns at once
void moveSlider(HWND dialog, int id, int position);          // TBM_SETPOS, then WM_HSCROLL
void scrollWithoutMove(HWND dialog, int id);                 // WM_HSCROLL with the thumb where it is
void setItemText(HWND dialog, int id, const wchar_t* text);  // WM_SETTEXT (the box notifies its dialog)
void selectListEntry(HWND dialog, int id, int index);        // CB_SETCURSEL, then CBN_SELCHANGE
std::wstring itemText(HWND dialog, int id);
std::wstring windowText(HWND window);
int sliderPosition(HWND dialog, int id);
bool isChecked(HWND dialog, int id);
int listSelection(HWND dialog, int id);
std::wstring listEntry(HWND dialog, int id, int index);
int listCount(HWND dialog, int id);

// Saves a PNG of `window` as shown on the display into "screenshots/<name>.png" beside the test
// program (ImageMagick's import on the X display that Wine draws on). Empty when it worked,
// otherwise why not.
std::string saveScreenshot(HWND window, const std::string& name);
