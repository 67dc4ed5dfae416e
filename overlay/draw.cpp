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

void DrawGlyph(const PixelBuffer& image, int32_t x, int32_t y, int code, const OverlaySettings& s) {
    if (code < 0 || code >= kGlyphCount) return;
    const FontCells& c = s.cells;
    if (s.withBackground) {
        const int32_t e = int32_t(c.lineHeight * 0.2);
        for (int32_t i = 0; i < c.lineHeight + e; ++i)
            DrawRun(image, x + c.advance - e, y + i - e, s.backgroundColour, c.advance);
    }
    // Right edge of each column: column 1 ends at x, the others follow without gaps.
    int32_t right[kGlyphColumns];
    right[0] = x;
    for (int col = 1; col < kGlyphColumns; ++col) right[col] = right[col - 1] + c.widths[col];

    // Row 7 ends on line y; each row above starts on the line after the top of the row below.
    int32_t bottom = y - c.heights[kGlyphRows - 1] + 1;
    for (int row = kGlyphRows - 1; row >= 0; --row) {
        const int32_t h = c.heights[row];
        for (int32_t line = bottom; line < bottom + h; ++line)
            for (int col = 0; col < kGlyphColumns; ++col)
                if (glyphInked(code, row, col)) DrawRun(image, right[col], line, s.textColour, c.widths[col]);
        bottom += h;
    }
}

void DrawItem(const PixelBuffer& image, const ItemCells& cells, ItemPosition at, const OverlaySettings& s) {
    for (int k = 0; k < cells.count && k < kMaxItemCells; ++k) {
        if (cells.code[k] == kBlankCell) continue;
        DrawGlyph(image, at.x + k * s.cells.advance, at.y, cells.code[k], s);
    }
}

void drawOverlay(const PixelBuffer& image, const OverlaySettings& s, const FrameTiming& timing,
                 const LocalDateTime& now) {
    if (!drawable(image)) return;
    if (s.showCurrentTime) DrawItem(image, composeCurrentTime(now, s.dateStyle), s.currentTimeAt, s);
    if (s.showFrameNumber) DrawItem(image, composeFrameNumber(timing.frameNumber), s.frameNumberAt, s);
    DrawItem(image, composeTimeCode(timing.clipMillis, s.fractionDivisor, s.showTimeCode), s.timeCodeAt, s);
}
