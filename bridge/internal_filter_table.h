#pragma once
// The bridge's own filters, one row each. The bridge library is itself a filter module: its entry
// point registers the filter of every row, and discovery offers each as an effect like any
// module's filter, with the descriptor, fallback GUID and alpha handling of its row.
//
// A new filter of the bridge's own is one row in internal_filter_table_win32.cpp plus its kernel and
// procedures (portable, as internal_filter.cpp), its dialog (Win32 glue and a dialog resource in
// Korvex.rc), its descriptor (listed in KORVEX_DESCRIPTORS of the top-level CMakeLists.txt) and its tests.
#include "bridge/vdub_filter_interface.h"
#include "foundation/guid.h"

// What the bridge needs to host one of its own filters besides the filter's definition. Each of
// the bridge's own filters points its definition's private_data here: that is how discovery, which
// only sees what the entry point registers, finds its row.
struct InternalFilterHosting {
    // The descriptor's name: it replaces the last three characters of the bridge library's name
    // ("XML" gives Korvex.XML beside Korvex.fex, "Sharpen.XML" Korvex.Sharpen.XML).
    const wchar_t* descriptor;
    FxGuid fallbackGuid;    // the effect's GUID when the descriptor gives none
    bool writesSourceAlpha;  // the filter writes the source's alpha into every pixel itself
};

// One row: the filter's definition as it registers it (procedures and texts, its dialog as its
// configProc; the entry point points its private_data to `hosting`) and how the bridge hosts it.
struct InternalFilter {
    FilterDefinition definition;
    InternalFilterHosting hosting;
};
