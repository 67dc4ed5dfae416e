#pragma once
// A test picture: 32-bit pixels, top line first, that can be lent to the drawing code as a buffer
// with either origin and some padding at the end of each line.
#include <cstdint>
#include <string>
#include <vector>

#include "overlay/draw.h"
#include "tests/support/golden_png.h"

struct Picture {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;  // top line first

    Picture() = default;
    Picture(int32_t w, int32_t h, uint32_t fill = 0xFFFFFFFFu) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    uint32_t at(int32_t x, int32_t yFromBottom) const { return pixels[size_t(height - 1 - yFromBottom) * width + x]; }
    bool operator==(const Picture& o) const = default;
};

// Memory laid out as a host image: `pad` bytes after each line, the lines in the order of the origin.
struct HostLayout {
    std::vector<uint8_t> memory;
    PixelBuffer buffer;

    HostLayout(const Picture& picture, bool bottomUp, int32_t pad = 0, int32_t bitsPerPixel = 32);
    Picture picture() const;  // back to a picture, top line first
};

// Columns and lines (from the bottom) of the pixels whose colour differs from `background`.
struct Box {
    int32_t left = 0, right = -1, bottom = 0, top = -1;
    bool empty() const { return right < left; }
    bool operator==(const Box& o) const = default;
};
Box inkBox(const Picture& p, uint32_t background, Box within = Box{0, 1 << 30, 0, 1 << 30});

// Rows of '#' (pixel == ink) and '.' over a box, top line first, joined by '/'.
std::string art(const Picture& p, Box box, uint32_t ink);

// The picture as the golden comparison reads it.
inline PixelView pixelView(const Picture& p) { return packedPixels(p.pixels, p.width, p.height); }

// What the overlay makes of `source` in a frame: the copy with the items drawn by the drawing code,
// with the values, times and clock given. Origin and pitch play no part in the result.
Picture expectedFrame(const Picture& source, const OverlayParamValues& values, int32_t frameNumber,
                      const HostTime& currentTime, const LocalDateTime& clock);
