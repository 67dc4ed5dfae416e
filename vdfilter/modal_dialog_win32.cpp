/*
 * Copies the instance's data block, runs the dialog modally from the library that holds its
 * template, and copies the block back unless the dialog returned 0.
 */
#include "vdfilter/modal_dialog.h"

#include <commctrl.h>

#include <cstring>
#include <memory>
#include <new>

namespace {

// The library the definition's module names, else the one that holds the dialog's procedure.
HINSTANCE templateLibrary(const FilterActivation* fa, DLGPROC procedure) {
    if (fa->filter && fa->filter->module && fa->filter->module->hInstModule)
        return static_cast<HINSTANCE>(fa->filter->module->hInstModule);
    HMODULE library = nullptr;
    // With UNCHANGED_REFCOUNT no FreeLibrary is owed. If the lookup fails, library stays null.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(procedure), &library);
    return library;
}

}  // namespace

int runFilterDialog(FilterActivation* fa, VDHwnd parent, size_t blockSize, const FilterDialog& dialog) {
    if (fa == nullptr || fa->filter_data == nullptr) return 1;
    // With nothrow, a failed allocation returns 1 before any dialog is shown.
    const std::unique_ptr<unsigned char[]> kept(new (std::nothrow) unsigned char[blockSize]);
    if (kept == nullptr) return 1;
    std::memcpy(kept.get(), fa->filter_data, blockSize);

    INITCOMMONCONTROLSEX controls = {sizeof(controls), dialog.commonControls};
    InitCommonControlsEx(&controls);
    const INT_PTR result = DialogBoxParamW(templateLibrary(fa, dialog.procedure), MAKEINTRESOURCEW(dialog.resource),
                                           static_cast<HWND>(parent), dialog.procedure, dialog.argument);
    // DialogBoxParamW returns -1 when it cannot create the dialog, such as when the template is
    // missing. That case, Cancel and any ending other than 0 all restore the block and return 1.
    if (result == 0) return 0;
    std::memcpy(fa->filter_data, kept.get(), blockSize);
    return 1;
}
