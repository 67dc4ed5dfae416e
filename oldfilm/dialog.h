#pragma once
// The old-film configuration dialog (Win32): the configuration procedure runs it modally over the
// instance's live settings record and rolls the record back when it is cancelled.
#include "bridge/vdub_filter_interface.h"
#include "oldfilm/settings.h"

// Copies the record aside, stores the activation's preview in it, runs dialog 101 of the module
// named by the activation's definition (owned by `parent`), and returns 0 when the user accepted;
// otherwise writes the saved record back and returns 1. `state` is the module-wide configuration
// state (first-configuration flag, noise-point text).
int runOldFilmDialog(FilterActivation* fa, VDHwnd parent, OldFilmConfigState& state);
