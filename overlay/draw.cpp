#include "overlay/draw.h"

#include <cstring>

bool drawable(const PixelBuffer& image) {
    return image.data && image.bitsPerPixel == 32 && image.width > 0 && image.height > 0 &&
           int64_t(image.pitch) >= int64_t(image.width) * 4;
}

void DrawRun(const PixelBuffer& image, int32_t x, int32_t y, uint32_t colour, int32_t n) {
    if (!drawable(image) || n <= 0) return;
    if (x < n || y < 0 || x >= image.width || y >= image.height) return;
    const int64_t row = image.bottomUp ? y : int64_t(image.height) - 1 - y;
    uint8_t* p = image.data + row * image.pitch + int64_t(x - n + 1) * 4;
    const uint32_t word = 0xFF000000u | colour;
    uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
    for (int32_t i = 0; i < n; ++i, p += 4) std::memcpy(p, bytes, 4);
}

namespace {

// The background box reaches this part of a line height below a character's bottom line, and as far
// left of its advance.
constexpr double kBoxMargin = 0.2;

// Whether runs covering columns left .. right of lines bottom .. top are all drawn whole: every run
// there starts at column 1 or later and ends inside the picture (DrawRun skips any other run whole).
bool drawnWhole(const PixelBuffer& image, int32_t left, int32_t right, int32_t bottom, int32_t top) {
    return drawable(image) && left >= 1 && right < image.width && bottom >= 0 && top < image.height;
}

// Columns from .. to of line y (from the bottom), which lie inside the picture.
void fillLine(const PixelBuffer& image, int32_t from, int32_t to, int32_t y, uint32_t colour) {
    const int64_t row = image.bottomUp ? y : int64_t(image.height) - 1 - y;
    uint8_t* p = image.data + row * image.pitch + int64_t(from) * 4;
    const uint32_t word = 0xFF000000u | colour;
    for (int32_t i = from; i <= to; ++i, p += 4) std::memcpy(p, &word, 4);
}

}  // namespace

GlyphStyle itemStyle(const OverlaySettings& s, OverlayItem item) {
    return GlyphStyle{s.cells, s.item(item).textColour, s.withBackground, s.backgroundColour};
}

void DrawGlyph(const PixelBuffer& image, int32_t x, int32_t y, int code, const GlyphStyle& s) {
    if (code < 0 || code >= kGlyphCount) return;
    const FontCells& c = s.cells;
    if (s.withBackground) {
        const int32_t e = int32_t(c.lineHeight * kBoxMargin);
        if (c.advance > 0 && drawnWhole(image, x - e + 1, x + c.advance - e, y - e, y + c.lineHeight - 1)) {
            for (int32_t line = y - e; line < y + c.lineHeight; ++line)
                fillLine(image, x - e + 1, x + c.advance - e, line, s.backgroundColour);
        } else {
            for (int32_t i = 0; i < c.lineHeight + e; ++i)
                DrawRun(image, x + c.advance - e, y + i - e, s.backgroundColour, c.advance);
        }
    }
    // Right edge of each column: column 1 ends at x, the others follow without gaps.
    int32_t right[kGlyphColumns];
    right[0] = x;
    for (int col = 1; col < kGlyphColumns; ++col) right[col] = right[col - 1] + c.widths[col];
    int32_t height = 0;
    for (int32_t h : c.heights) height += h;

    // Row 7 ends on line y; each row above starts on the line after the top of the row below.
    int32_t bottom = y - c.heights[kGlyphRows - 1] + 1;
    // Inside the picture the runs of neighbouring inked cells of a line join into one.
    const bool whole = drawnWhole(image, x - c.widths[0] + 1, right[kGlyphColumns - 1], bottom, bottom + height - 1);
    for (int row = kGlyphRows - 1; row >= 0; --row) {
        const int32_t h = c.heights[row];
        if (whole) {
            // The row's spans of neighbouring inked cells, each filled on every line of the row.
            for (int col = 0; col < kGlyphColumns; ++col) {
                if (!glyphInked(code, row, col)) continue;
                int last = col;
                while (last + 1 < kGlyphColumns && glyphInked(code, row, last + 1)) ++last;
                const int32_t from = right[col] - c.widths[col] + 1;
                for (int32_t line = bottom; line < bottom + h && from <= right[last]; ++line)
                    fillLine(image, from, right[last], line, s.textColour);
                col = last;
            }
        } else {
            for (int32_t line = bottom; line < bottom + h; ++line)
                for (int col = 0; col < kGlyphColumns; ++col)
                    if (glyphInked(code, row, col)) DrawRun(image, right[col], line, s.textColour, c.widths[col]);
        }
        bottom += h;
    }
}

void DrawItem(const PixelBuffer& image, const ItemCells& cells, ItemPosition at, const GlyphStyle& s) {
    for (int k = 0; k < cells.count && k < kMaxItemCells; ++k) {
        if (cells.code[k] == kBlankCell) continue;
        DrawGlyph(image, at.x + k * s.cells.advance, at.y, cells.code[k], s);
    }
}

void drawOverlay(const PixelBuffer& image, const OverlaySettings& s, const FrameTiming& timing,
                 const LocalDateTime& now) {
    if (!drawable(image)) return;
    const ItemTextInputs inputs{timing.frameNumber, timing.clipMillis, s.fractionDivisor, s.dateStyle, now};
    for (size_t i = 0; i < kOverlayItemCount; ++i) {
        const OverlayItem item = OverlayItem(i);
        DrawItem(image, kOverlayItems[i].compose(inputs, s.item(item).shown), s.item(item).at, itemStyle(s, item));
    }
}
