#pragma once
// The overlay's blocky 5 x 7 font and the sizes of its cells for a digit size.
#include <cstdint>

// Glyph codes: 0 to 9 the digits, then the colon and the point.
inline constexpr int kGlyphColon = 10;
inline constexpr int kGlyphPoint = 11;
inline constexpr int kGlyphCount = 12;
inline constexpr int kGlyphRows = 7;
inline constexpr int kGlyphColumns = 5;

// Row r (0 = top) of a glyph: bit (4 - c) set when column c (0 = left) is inked.
extern const uint8_t kFontRows[kGlyphCount][kGlyphRows];

inline bool glyphInked(int code, int row, int column) {
    return (kFontRows[code][row] >> (kGlyphColumns - 1 - column)) & 1;
}

// A digit size counts hundredths of a pixel per font cell.
inline constexpr int32_t kDigitSizePerPixel = 100;
// Characters and lines are spaced by two font cells (as wide as column 1, as high as row 1): a
// character advances 7 font cells, a line is 9 font cells high.
inline constexpr int kSpacingCells = 2;
inline constexpr int kAdvanceCells = kGlyphColumns + kSpacingCells;
inline constexpr int kLineCells = kGlyphRows + kSpacingCells;

// Pixel sizes of the font cells: column widths left to right, row heights top to bottom, the
// advance from one character to the next and the line height.
struct FontCells {
    int32_t widths[kGlyphColumns] = {};
    int32_t heights[kGlyphRows] = {};
    int32_t advance = 0;
    int32_t lineHeight = 0;
};

// Digit size s is in hundredths of a pixel per cell: the first k columns (rows) together are
// floor(k * s / 100) pixels wide (high); the advance and the line height add the spacing. A size of
// 0 or less gives empty cells.
FontCells ComputeFontCells(int32_t digitSize);
