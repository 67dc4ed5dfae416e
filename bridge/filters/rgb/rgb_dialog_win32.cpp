// The red/green/blue filter's Win32 glue: its configuration dialog.
#include <windows.h>
#include <commctrl.h>

#include "bridge/filters/rgb/rgb_filter.h"
#include "vdfilter/modal_dialog.h"

namespace {

constexpr int kScaleMax = 300;  // trackbar position p stands for the change p - 100

struct Channel {
    int slider, value, reset;
    int32_t RgbAdjustData::*field;
};
constexpr Channel kChannels[3] = {
    {IDC_RGB_RED_SLIDER, IDC_RGB_RED_VALUE, IDC_RGB_RED_RESET, &RgbAdjustData::red},
    {IDC_RGB_GREEN_SLIDER, IDC_RGB_GREEN_VALUE, IDC_RGB_GREEN_RESET, &RgbAdjustData::green},
    {IDC_RGB_BLUE_SLIDER, IDC_RGB_BLUE_VALUE, IDC_RGB_BLUE_RESET, &RgbAdjustData::blue},
};

RgbAdjustData* dataOf(HWND dialog) { return reinterpret_cast<RgbAdjustData*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

void redo(const RgbAdjustData* d) {
    if (d->ifp) d->ifp->RedoFrame();
}

void showChannel(HWND dialog, const Channel& c, int position) {
    SendDlgItemMessageW(dialog, c.slider, TBM_SETPOS, TRUE, position);
    SetDlgItemInt(dialog, c.value, UINT(position), FALSE);
}

// The dialog opens over the activation's block, which takes the activation's preview object.
void onInit(HWND dialog, const FilterActivation* fa) {
    RgbAdjustData* d = static_cast<RgbAdjustData*>(fa->filter_data);
    d->ifp = fa->ifp;
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(d));
    for (const Channel& c : kChannels) {
        SendDlgItemMessageW(dialog, c.slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, kScaleMax));
        SendDlgItemMessageW(dialog, c.slider, TBM_SETTICFREQ, 10, 0);
        showChannel(dialog, c, d->*c.field + 100);
    }
    if (d->ifp) d->ifp->InitButton(GetDlgItem(dialog, IDC_RGB_PREVIEW));
}

// A trackbar moved: the number fields follow all three positions; the values are stored (and the
// preview redrawn) only when one of them changed.
void onScroll(HWND dialog, RgbAdjustData* d) {
    int32_t changes[3];
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        const int p = int(SendDlgItemMessageW(dialog, kChannels[i].slider, TBM_GETPOS, 0, 0));
        SetDlgItemInt(dialog, kChannels[i].value, UINT(p), FALSE);
        changes[i] = p - 100;
        changed = changed || changes[i] != d->*kChannels[i].field;
    }
    if (!changed) return;
    for (int i = 0; i < 3; ++i) d->*kChannels[i].field = changes[i];
    redo(d);
}

INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        onInit(dialog, reinterpret_cast<const FilterActivation*>(lParam));
        return TRUE;
    }
    RgbAdjustData* d = dataOf(dialog);
    if (d == nullptr) return FALSE;
    if (message == WM_HSCROLL) {
        onScroll(dialog, d);
        return FALSE;
    }
    if (message != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    for (const Channel& c : kChannels) {
        if (id != c.reset) continue;
        showChannel(dialog, c, 100);
        d->*c.field = 0;
        redo(d);
        return TRUE;
    }
    switch (id) {
        case IDC_RGB_PREVIEW:
            if (d->ifp) d->ifp->Toggle(dialog);
            return FALSE;
        case IDOK: EndDialog(dialog, 0); return TRUE;
        case IDCANCEL: EndDialog(dialog, 1); return TRUE;
        case IDC_RGB_HELP: return TRUE;
        default: return FALSE;
    }
}

}  // namespace

// The dialog edits the live block, so the preview follows each move; anything but OK (Cancel, or
// a dialog that cannot be shown) puts the block back as it was, ifp included.
int VDCALL rgbAdjustConfig(FilterActivation* fa, const FilterFunctions*, VDHwnd parent) {
    return runFilterDialog(fa, parent, sizeof(RgbAdjustData),
                           {IDD_RGB_ADJUST, dialogProc, reinterpret_cast<LPARAM>(fa)});
}
