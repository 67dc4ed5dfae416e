#pragma once
// Drawing the overlay's characters straight into a 32-bit pixel buffer, one horizontal run at a
// time. Coordinates: x counts columns from the left edge, y counts lines from the bottom edge,
// whatever the buffer's origin.
#include <cstdint>

#include "overlay/overlay_settings.h"
#include "overlay/texts.h"

struct PixelBuffer {
    uint8_t* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;  // bytes from one line in memory to the next
    int32_t bitsPerPixel = 0;
    bool bottomUp = false;  // true: the first line in memory is the bottom line
};

// Only a buffer with data, 32 bits per pixel, a positive size and a pitch that holds a whole
// line is drawn on; any other is left as it is.
bool drawable(const PixelBuffer& image);

// Writes 0xFF000000 | colour into columns x - n + 1 ... x of line y. The run is skipped whole
// when x < n, y < 0, x >= width or y >= height.
void DrawRun(const PixelBuffer& image, int32_t x, int32_t y, uint32_t colour, int32_t n);

// How an item's characters look: the font's cells in pixels, the item's text colour and the
// background box.
struct GlyphStyle {
    FontCells cells;
    uint32_t textColour = 0;  // 0x00RRGGBB
    bool withBackground = false;
    uint32_t backgroundColour = 0;  // 0x00RRGGBB
};

// The style of an item in this frame: its own text colour, the frame's font cells and background.
GlyphStyle itemStyle(const OverlaySettings& settings, OverlayItem item);

// One character with its anchor at (x, y): the background box when asked for, then the glyph,
// bottom row first. Codes outside the font draw nothing.
void DrawGlyph(const PixelBuffer& image, int32_t x, int32_t y, int code, const GlyphStyle& style);

// The non-blank cells of an item, cell k at (at.x + k * advance, at.y).
void DrawItem(const PixelBuffer& image, const ItemCells& cells, ItemPosition at, const GlyphStyle& style);

// Every item of kOverlayItems, in its order, as its composer and its settings say. `now` is read
// only by an item that shows the date and time.
void drawOverlay(const PixelBuffer& image, const OverlaySettings& settings, const FrameTiming& timing,
                 const LocalDateTime& now);
