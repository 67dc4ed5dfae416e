#pragma once
// The bridge's own filters, one row each. The bridge library is itself a filter module: its entry
// point registers the filter of every row, and discovery offers each as an effect like any
// module's filter, with the descriptor, fallback GUID and alpha handling of its row.
//
// A filter of the bridge's own lives in a folder of its own under bridge/filters/ (its kernel and
// procedures, its dialog and dialog resource, its descriptor) and is one row of the table in
// internal_filter_table_win32.cpp; docs/architecture.md has the whole recipe.
#include <cstddef>

#include "bridge/vdub_filter_interface.h"
#include "foundation/guid.h"

// What the bridge needs to host one of its own filters besides the filter's definition. Each of
// the bridge's own filters points its definition's private_data here: that is how discovery, which
// only sees what the entry point registers, finds its row.
struct InternalFilterHosting {
    // The descriptor's name: it replaces the last three characters of the bridge library's name
    // ("XML" gives Korvex.XML beside Korvex.fex, "Invert.XML" Korvex.Invert.XML).
    const wchar_t* descriptor;
    FxGuid fallbackGuid;     // the effect's GUID when the descriptor gives none; never changes
    bool writesSourceAlpha;  // the filter writes the source's alpha into every pixel itself
};

// One row: the filter's definition as it registers it (procedures and texts; `dialog` becomes its
// configProc, null for a filter without one) and how the bridge hosts it.
struct InternalFilter {
    FilterDefinition (*definition)(FilterConfigProc dialog);
    FilterConfigProc dialog;
    InternalFilterHosting hosting;
};

// Whether no two rows share a fallback GUID or a descriptor: each row is an effect of its own,
// which an editor knows by its GUID, and has its own descriptor file.
constexpr bool sameText(const wchar_t* a, const wchar_t* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}
constexpr bool sameGuid(const FxGuid& a, const FxGuid& b) {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.data4[i] != b.data4[i]) return false;
    return true;
}
template <size_t N>
constexpr bool rowsDiffer(const InternalFilter (&rows)[N]) {
    for (size_t i = 0; i < N; ++i)
        for (size_t j = i + 1; j < N; ++j)
            if (sameGuid(rows[i].hosting.fallbackGuid, rows[j].hosting.fallbackGuid) ||
                sameText(rows[i].hosting.descriptor, rows[j].hosting.descriptor))
                return false;
    return true;
}
