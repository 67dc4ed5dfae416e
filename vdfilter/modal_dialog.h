#pragma once
// A filter's configuration dialog, run modally with undo (Win32). The dialog edits the instance's
// data block live, so that the host's preview follows every move; anything but OK puts the block
// back as it was.
#include <windows.h>
#include <commctrl.h>

#include <cstddef>

#include "bridge/vdub_filter_interface.h"

struct FilterDialog {
    int resource;       // the dialog template's id
    DLGPROC procedure;  // gets `argument` with WM_INITDIALOG
    LPARAM argument;
    DWORD commonControls = ICC_BAR_CLASSES;  // the common controls the template uses
};

// A configProc's work: keeps a copy of the instance's data block (the first `blockSize` bytes of
// fa->filter_data), runs `dialog` modally, owned by `parent`, from the library that holds its
// template (the one the definition's module names, else the library of the dialog's procedure),
// and puts the block back unless the dialog ended with 0 (OK). Returns 0 when accepted; 1 when
// cancelled, when the dialog cannot be shown, and without an activation or a data block.
int runFilterDialog(FilterActivation* fa, VDHwnd parent, size_t blockSize, const FilterDialog& dialog);
