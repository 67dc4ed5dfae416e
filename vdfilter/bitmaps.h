#pragma once
// The bitmaps a filter's run procedure is handed, checked before a loop over 32-bit pixels touches
// them: what the host describes is taken as it is, and a bitmap the loop cannot take is left alone.
#include <cstdint>

#include "bridge/vdub_filter_interface.h"

// Whether a loop over 32-bit pixels may touch `bitmap`: it has pixels, 32 bits per pixel, a width
// and a height above 0, and rows at least a row's bytes apart, either way up (the pitch may be
// negative).
bool usable32BitBitmap(const VBitmap* bitmap);

// The part of the picture a source and a destination both have.
struct CommonSize {
    int32_t width = 0;
    int32_t height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

// The smaller width and the smaller height of `src` and `dst` when both are usable 32-bit bitmaps;
// otherwise an empty size, and the filter leaves both alone.
CommonSize commonSize(const VBitmap* src, const VBitmap* dst);
