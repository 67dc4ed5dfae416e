// The old-film configuration dialog. Every change of a control goes into the live record at once
// and asks the host's preview for a redraw; the configuration procedure undoes all on Cancel.
#include "oldfilm/dialog.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdint>
#include <string>

#include "oldfilm/dialog_model.h"
#include "oldfilm/resource.h"
#include "vdfilter/modal_dialog.h"

namespace {

// What the dialog keeps with its window.
struct DialogState {
    // The settings record from fa->filter_data, which every control change edits in place.
    OldFilmSettings* record;
    IFilterPreview* preview;  // the record's `preview` field as a pointer
    OldFilmConfigState* config;
    bool ready = false;  // controls filled: commands are acted on from now on
};

// Pairs a check box id with a member pointer, so the show and store loops cover all four boxes.
struct CheckBox {
    int id;
    uint8_t OldFilmSettings::*field;
};
constexpr CheckBox kCheckBoxes[4] = {
    {IDC_OF_SHIVER_ON, &OldFilmSettings::shiverOn},
    {IDC_OF_LAMP_ON, &OldFilmSettings::lampOn},
    {IDC_OF_NOISE_POINTS_ON, &OldFilmSettings::noisePointsOn},
    {IDC_OF_SPOTS_ON, &OldFilmSettings::spotsOn},
};

// Holds null until onInit stores the state in DWLP_USER.
DialogState* stateOf(HWND dialog) { return reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

void redraw(const DialogState& st) {
    if (st.preview) st.preview->RedoFrame();
}

void showCheckBoxes(HWND dialog, const OldFilmSettings& s) {
    for (const CheckBox& c : kCheckBoxes) CheckDlgButton(dialog, c.id, s.*c.field ? BST_CHECKED : BST_UNCHECKED);
}

void storeCheckBoxes(HWND dialog, OldFilmSettings& s) {
    for (const CheckBox& c : kCheckBoxes) s.*c.field = IsDlgButtonChecked(dialog, c.id) == BST_CHECKED ? 1 : 0;
}

void showSlider(HWND dialog, const DialogSlider& d, const OldFilmSettings& s) {
    const int value = d.get(s);
    SendDlgItemMessageW(dialog, d.slider, TBM_SETPOS, TRUE, value);
    // The edit box beside the slider shows the same value as a signed number.
    SetDlgItemInt(dialog, d.box, UINT(value), TRUE);
}

void fillList(HWND dialog, int id, const wchar_t* const* texts, int count, int selected) {
    SendDlgItemMessageW(dialog, id, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < count; ++i)
        SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[i]));
    SendDlgItemMessageW(dialog, id, CB_SETCURSEL, WPARAM(selected), 0);
}

void readNoisePointBox(HWND dialog, DialogState& st) {
    // One extra character for the terminator. Longer text in the box is cut to
    // kNoisePointTextChars.
    wchar_t text[kNoisePointTextChars + 1] = {};
    GetDlgItemTextW(dialog, IDC_OF_NOISE_POINTS, text, int(kNoisePointTextChars + 1));
    takeNoisePointText(*st.config, *st.record, text);
}

void onInit(HWND dialog, DialogState* st) {
    // This is stored first so that any later message reaching dialogProc can find the state.
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(st));
    OldFilmSettings& s = *st->record;
    // The record's field is 32 bits wide: the whole pointer in the 32-bit product. The dialog itself
    // uses the pointer it was given, so a wider build works too.
    s.preview = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(st->preview));
    // The defaults apply only on the first opening tracked by this config state, and the flag is
    // cleared at once.
    if (st->config->firstConfiguration) {
        st->config->firstConfiguration = false;
        applyFirstConfigurationDefaults(s);
    }
    showCheckBoxes(dialog, s);
    SetDlgItemTextW(dialog, IDC_OF_NOISE_POINTS, st->config->noisePointText);
    // The count is derived from the shown text so the record and the box agree from the start.
    s.noisePointCount = noisePointCountOf(st->config->noisePointText);

    const wchar_t* presetNames[kPresetCount];
    for (int i = 0; i < kPresetCount; ++i) presetNames[i] = kPresets[i].name;
    fillList(dialog, IDC_OF_PRESET, presetNames, kPresetCount, s.presetChoice);
    fillList(dialog, IDC_OF_FPS, kFpsModeTexts, kFpsModeCount, s.fpsChoice);

    // When a preview exists, its button is handed to it just before slider number
    // kSlidersBeforePreviewButton is set up.
    for (int i = 0; i < kDialogSliderCount; ++i) {
        if (i == kSlidersBeforePreviewButton && st->preview)
            st->preview->InitButton(GetDlgItem(dialog, IDC_OF_PREVIEW));
        const DialogSlider& d = kDialogSliders[i];
        // Each slider's range is set before its position, so the stored value is not clamped to a
        // default range.
        SendDlgItemMessageW(dialog, d.slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, d.maximum));
        showSlider(dialog, d, s);
    }
    // Set only after filling, since SetDlgItemTextW raises change notifications that dialogProc
    // must ignore until every control holds its value.
    st->ready = true;
    redraw(*st);
}

void onScroll(HWND dialog, DialogState& st, HWND control) {
    const DialogSlider* d = findDialogSlider(GetDlgCtrlID(control));
    if (d == nullptr) return;
    OldFilmSettings& s = *st.record;
    const int position = int(SendMessageW(control, TBM_GETPOS, 0, 0));
    // When store rejects the position, the box and the preview are left as they were.
    if (!d->store(s, position)) return;
    SetDlgItemInt(dialog, d->box, UINT(position), TRUE);
    // Moving the noise amplitude or spot clarity slider turns that effect on and ticks its box.
    if (d->slider == IDC_OF_NOISE_AMPLITUDE) {
        s.noisePointsOn = 1;
        CheckDlgButton(dialog, IDC_OF_NOISE_POINTS_ON, BST_CHECKED);
    } else if (d->slider == IDC_OF_SPOT_CLARITY) {
        s.spotsOn = 1;
        CheckDlgButton(dialog, IDC_OF_SPOTS_ON, BST_CHECKED);
    }
    redraw(st);
}

void onPreset(HWND dialog, DialogState& st) {
    const int index = int(SendDlgItemMessageW(dialog, IDC_OF_PRESET, CB_GETCURSEL, 0, 0));
    OldFilmSettings& s = *st.record;
    // When applyPreset returns false, nothing in the dialog is changed.
    if (!applyPreset(s, index)) return;
    showCheckBoxes(dialog, s);
    // The box's change notification makes the text the module-wide one too.
    SetDlgItemTextW(dialog, IDC_OF_NOISE_POINTS, kPresets[index].noisePointText);
    SendDlgItemMessageW(dialog, IDC_OF_FPS, CB_SETCURSEL, s.fpsChoice, 0);
    for (const DialogSlider& d : kDialogSliders) showSlider(dialog, d, s);
    redraw(st);
}

void onFrameRate(HWND dialog, DialogState& st) {
    const int index = int(SendDlgItemMessageW(dialog, IDC_OF_FPS, CB_GETCURSEL, 0, 0));
    // CB_GETCURSEL gives -1 when nothing is selected, and that is rejected here.
    if (index < 0 || index >= kFpsModeCount) return;
    OldFilmSettings& s = *st.record;
    s.fpsChoice = uint8_t(index);
    s.fpsMode = uint8_t(index);
    // Both the choice and the mode take the list index, and frameCounter restarts at zero.
    s.frameCounter = 0;
    redraw(st);
}

// The filter's manual, shipped beside the module as Filter.html.
void openManual(HWND dialog) {
    HMODULE self = nullptr;
    // The handle is looked up from this function's address, so the path is the filter module's
    // rather than the host program's; the reference count is left unchanged, so nothing needs
    // freeing.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&openManual), &self);
    std::wstring path(MAX_PATH, L'\0');
    const DWORD n = GetModuleFileNameW(self, path.data(), DWORD(path.size()));
    // A result equal to the buffer size means the path was cut short, so nothing is opened.
    if (n == 0 || n >= path.size()) return;
    path.resize(n);
    // With no separator, find_last_of returns npos, and npos + 1 is 0, leaving just "Filter.html".
    path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"Filter.html";
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    // No error UI is shown, and the result of ShellExecuteExW is ignored.
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.hwnd = dialog;
    info.lpVerb = L"open";
    info.lpFile = path.c_str();
    info.nShow = SW_SHOW;
    ShellExecuteExW(&info);
}

void onOk(HWND dialog, DialogState& st) {
    OldFilmSettings& s = *st.record;
    // OK re-reads the boxes and the noise-point text, so the record matches the controls even
    // without a preceding notification.
    storeCheckBoxes(dialog, s);
    s.spareFlag = 0;
    readNoisePointBox(dialog, st);
    // Either rejection shows its message and returns, leaving the dialog open for correction.
    switch (checkOnOk(s)) {
        case OkCheck::TooManyNoisePoints:
            MessageBoxW(dialog, kTooManyNoisePointsText, kTooManyNoisePointsCaption, MB_ICONEXCLAMATION | MB_OK);
            return;
        case OkCheck::TintOutOfRange: MessageBoxW(nullptr, kTintOutOfRangeText, kTintOutOfRangeCaption, MB_OK); return;
        case OkCheck::Accept: break;
    }
    redraw(st);
    // OK ends the dialog with 0 and Cancel with 1.
    EndDialog(dialog, 0);
}

void onCommand(HWND dialog, DialogState& st, int id, int code) {
    switch (id) {
        // Every notification from the noise-point box, whatever its code, re-parses the text and
        // redraws.
        case IDC_OF_NOISE_POINTS:
            readNoisePointBox(dialog, st);
            redraw(st);
            return;
        case IDC_OF_NOISE_POINTS_ON:
        case IDC_OF_SPOTS_ON:
        case IDC_OF_SHIVER_ON:
        case IDC_OF_LAMP_ON:
            storeCheckBoxes(dialog, *st.record);
            redraw(st);
            return;
        case IDC_OF_PREVIEW:
            if (st.preview) st.preview->Toggle(dialog);
            return;
        case IDC_OF_PRESET:
            if (code == CBN_SELCHANGE) onPreset(dialog, st);
            return;
        case IDC_OF_FPS:
            if (code == CBN_SELCHANGE) onFrameRate(dialog, st);
            return;
        case IDC_OF_HOMEPAGE: openManual(dialog); return;
        case IDOK: onOk(dialog, st); return;
        // Nothing is restored here; the changes already made to the record stay until the caller
        // handles result 1.
        case IDCANCEL: EndDialog(dialog, 1); return;
        default: return;
    }
}

INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // lParam is the address of the DialogState that runOldFilmDialog passed in.
    if (message == WM_INITDIALOG) {
        onInit(dialog, reinterpret_cast<DialogState*>(lParam));
        return TRUE;
    }
    DialogState* st = stateOf(dialog);
    // Messages before initialisation, or while the controls are being filled, are left to default
    // handling.
    if (st == nullptr || !st->ready) return FALSE;
    if (message == WM_HSCROLL) {
        onScroll(dialog, *st, reinterpret_cast<HWND>(lParam));
        return TRUE;
    }
    if (message == WM_COMMAND) {
        onCommand(dialog, *st, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int runOldFilmDialog(FilterActivation* fa, VDHwnd parent, OldFilmConfigState& config) {
    // With no filter data, this returns 1, the same result as Cancel.
    if (fa == nullptr || fa->filter_data == nullptr) return 1;
    DialogState state{static_cast<OldFilmSettings*>(fa->filter_data), fa->ifp, &config};
    return runFilterDialog(fa, parent, sizeof(OldFilmSettings),
                           {IDD_OLDFILM, dialogProc, reinterpret_cast<LPARAM>(&state)});
}
