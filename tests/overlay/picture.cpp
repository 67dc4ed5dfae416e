/*
 * Lends test pictures to the drawing code as host-shaped memory and reads them back. It also
 * measures where ink lies and turns a region into text. `expectedFrame` ties these together: it
 * draws one frame into a top-down, unpadded layout and returns it as a picture, and the effect
 * tests compare host output against that.
 */
#include "tests/overlay/picture.h"

#include <algorithm>
#include <cstring>

HostLayout::HostLayout(const Picture& p, bool bottomUp, int32_t pad, int32_t bitsPerPixel) {
    const int32_t pitch = p.width * 4 + pad;
    memory.assign(size_t(pitch) * p.height, 0xAB);
    for (int32_t line = 0; line < p.height; ++line) {  // line counted from the top
        int32_t row = bottomUp ? p.height - 1 - line : line;
        std::memcpy(&memory[size_t(row) * pitch], &p.pixels[size_t(line) * p.width], size_t(p.width) * 4);
    }
    buffer = PixelBuffer{memory.data(), p.width, p.height, pitch, bitsPerPixel, bottomUp};
}

Picture HostLayout::picture() const {
    Picture p(buffer.width, buffer.height);
    for (int32_t line = 0; line < p.height; ++line) {
        int32_t row = buffer.bottomUp ? p.height - 1 - line : line;
        std::memcpy(&p.pixels[size_t(line) * p.width], &memory[size_t(row) * buffer.pitch], size_t(p.width) * 4);
    }
    return p;
}

// Starts from an inverted box that any ink pixel shrinks, and clamps the search to the picture.
// Lines count from the bottom, as `Picture::at` reads them. With no ink, right stays -1 and an
// empty Box is returned.
Box inkBox(const Picture& p, uint32_t background, Box within) {
    Box b{1 << 30, -1, 1 << 30, -1};
    for (int32_t y = std::max(0, within.bottom); y <= std::min(p.height - 1, within.top); ++y)
        for (int32_t x = std::max(0, within.left); x <= std::min(p.width - 1, within.right); ++x)
            if (p.at(x, y) != background) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.bottom = std::min(b.bottom, y);
                b.top = std::max(b.top, y);
            }
    if (b.right < 0) return Box{};
    return b;
}

// Walks lines from `top` down to `bottom`, so the first row of the string is the top line of the
// box.
std::string art(const Picture& p, Box box, uint32_t ink) {
    std::string s;
    for (int32_t y = box.top; y >= box.bottom; --y) {
        if (!s.empty()) s += '/';
        for (int32_t x = box.left; x <= box.right; ++x) s += p.at(x, y) == ink ? '#' : '.';
    }
    return s;
}

Picture expectedFrame(const Picture& source, const OverlayParamValues& values, int32_t frameNumber, const HostTime& now,
                      const LocalDateTime& clock) {
    // Origin and pitch are fixed here (top-down, no padding), since the result is meant not to
    // depend on them.
    HostLayout layout(source, false);
    OverlaySettings s = makeOverlaySettings(values, source.width, source.width, source.height, now.frameRate());
    drawOverlay(layout.buffer, s, makeFrameTiming(frameNumber, now, values[kParamTimeOffset]), clock);
    return layout.picture();
}
