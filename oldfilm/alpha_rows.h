#pragma once
// The source's alpha in the filter's output: every pixel the filter returns carries the alpha of the
// source pixel at its place, so that a host need not carry it over itself.
#include <cstdint>

// out[x] = colour of colour[x] | alpha of alpha[x], for x < width (32-bit pixels; `out` may be `colour`).
void mergeAlphaRow(uint8_t* out, const uint8_t* colour, const uint8_t* alpha, int width);
