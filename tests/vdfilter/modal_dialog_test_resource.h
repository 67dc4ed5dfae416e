#pragma once
// The id of the test program's own dialog template (modal_dialog_test.rc).
#define IDD_VDFILTER_PLAIN 100
