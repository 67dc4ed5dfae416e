#pragma once
// "Invert", a filter of the bridge's own that only the test build of the bridge carries
// (Korvex.fex in out/korvex_test/): every pixel's colour inverted, its alpha kept. It is the second
// row of the bridge's table of its own filters there, added as docs/architecture.md says a new
// filter of the bridge's own is added.
#include <cstdint>

#include "bridge/vdub_filter_interface.h"
#include "foundation/guid.h"

// The effect's GUID when its descriptor (Korvex.Invert.XML) gives none:
// {5B1E0C52-3A47-4E8B-9C1D-7F20A6B4E914}.
inline constexpr FxGuid kInvertFallbackGuid = {
    0x5B1E0C52, 0x3A47, 0x4E8B, {0x9C, 0x1D, 0x7F, 0x20, 0xA6, 0xB4, 0xE9, 0x14}};

// dst = ~src in the colour bytes, src's alpha, over `width` x `height` pixels; rows advance by each
// buffer's own pitch (which may be negative).
void invertPixels(const uint8_t* src, PixOffset srcPitch, uint8_t* dst, PixOffset dstPitch, int32_t width,
                  int32_t height);

// runProc: the common part of both bitmaps, when both are 32-bit.
int VDCALL invertRun(const FilterActivation* fa, const FilterFunctions* ff);

// The filter's definition: "Invert", no data of its own, `dialog` as its configProc (the table
// gives none).
FilterDefinition invertDefinition(FilterConfigProc dialog);
