#pragma once
// Alpha rows: a filter's output pixel with its colour from one row and its alpha from another, so
// that every pixel a filter hands back carries the alpha of the source pixel at its place. Pixels
// are 32-bit words, alpha in the top byte (0xFF000000), colour in the low three.
#include <cstdint>

// out[x] = colour of colour[x] | alpha of alpha[x], for x < width. `out` may be `colour` or `alpha`;
// nothing happens for a width of 0 or less.
void mergeAlphaRow(uint8_t* out, const uint8_t* colour, const uint8_t* alpha, int width);
