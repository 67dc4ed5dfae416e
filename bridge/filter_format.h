#pragma once
// What a filter is told of its bitmaps' format when it is started. Filters size their buffers in
// startProc, so a frame whose bitmaps differ in any of these must not reach a filter started with
// the others.
#include <cstdint>

#include "bridge/vdub_filter_interface.h"

struct BitmapFormat {
    int32_t w = 0, h = 0, depth = 0;
    PixOffset pitch = 0;
    bool operator==(const BitmapFormat&) const = default;
};

struct FilterFormat {
    BitmapFormat src, dst;
    bool operator==(const FilterFormat&) const = default;
};

inline BitmapFormat formatOf(const VBitmap& b) { return BitmapFormat{b.w, b.h, b.depth, b.pitch}; }
