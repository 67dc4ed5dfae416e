#pragma once
// The old-film configuration dialog (Win32): the configuration procedure runs it modally over the
// instance's live settings record and rolls the record back when it is cancelled.
#include "bridge/vdub_filter_interface.h"
#include "oldfilm/settings.h"

// Runs dialog 101 (owned by `parent`) over the record as a filter's modal dialog with undo
// (runFilterDialog, vdfilter/modal_dialog.h): the dialog stores the activation's preview in the
// record as it opens; 0 when the user accepted, otherwise the record as it was and 1. `state` is the
// module-wide configuration state (first-configuration flag, noise-point text).
int runOldFilmDialog(FilterActivation* fa, VDHwnd parent, OldFilmConfigState& state);
