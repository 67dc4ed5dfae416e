/*
 * Holds the bitmap rows of the twelve glyphs and turns a digit size into pixel sizes for each font
 * cell. ComputeFontCells gives cell k the difference between two running totals, so uneven cells
 * spread the rounding and the whole glyph is floor(5 * s / 100) wide.
 */
#include "overlay/font.h"

// One byte per row, five low bits, the leftmost column in bit 4.
const uint8_t kFontRows[kGlyphCount][kGlyphRows] = {
    {0b11111, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b11111},  // 0
    {0b00001, 0b00001, 0b00001, 0b00001, 0b00001, 0b00001, 0b00001},  // 1
    {0b11111, 0b00001, 0b00001, 0b11111, 0b10000, 0b10000, 0b11111},  // 2
    {0b11111, 0b00001, 0b00001, 0b11111, 0b00001, 0b00001, 0b11111},  // 3
    {0b10001, 0b10001, 0b10001, 0b11111, 0b00001, 0b00001, 0b00001},  // 4
    {0b11111, 0b10000, 0b10000, 0b11111, 0b00001, 0b00001, 0b11111},  // 5
    {0b11111, 0b10000, 0b10000, 0b11111, 0b10001, 0b10001, 0b11111},  // 6
    {0b11111, 0b00001, 0b00001, 0b00001, 0b00001, 0b00001, 0b00001},  // 7
    {0b11111, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b11111},  // 8
    {0b11111, 0b10001, 0b10001, 0b11111, 0b00001, 0b00001, 0b00001},  // 9
    {0b00100, 0b01110, 0b00100, 0b00000, 0b00100, 0b01110, 0b00100},  // colon
    {0b00000, 0b00000, 0b00000, 0b00000, 0b00100, 0b01110, 0b00100},  // point
};

FontCells ComputeFontCells(int32_t digitSize) {
    FontCells cells;
    if (digitSize <= 0) return cells;
    // Sixty-four bits, because k * s can exceed the int32 range when s is near its maximum.
    const int64_t s = digitSize;
    int64_t previous = 0;
    for (int k = 1; k <= kGlyphColumns; ++k) {
        // Example: s = 150 gives totals 1, 3, 4, 6, 7, so the widths are 1, 2, 1, 2, 1.
        int64_t total = k * s / kDigitSizePerPixel;
        cells.widths[k - 1] = int32_t(total - previous);
        previous = total;
    }
    previous = 0;
    for (int k = 1; k <= kGlyphRows; ++k) {
        int64_t total = k * s / kDigitSizePerPixel;
        cells.heights[k - 1] = int32_t(total - previous);
        previous = total;
    }
    int32_t width = 0, height = 0;
    for (int32_t w : cells.widths) width += w;
    for (int32_t h : cells.heights) height += h;
    // Spacing counts as two cells of the first column's width. For s = 150 the advance is 7 + 2 *
    // 1 = 9. The heights are 1, 2, 1, 2, 1, 2, 1, so the line height is 10 + 2 = 12.
    cells.advance = width + kSpacingCells * cells.widths[0];
    cells.lineHeight = height + kSpacingCells * cells.heights[0];
    return cells;
}
