#include "tests/overlay/picture.h"

#include <algorithm>
#include <cstring>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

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

std::string art(const Picture& p, Box box, uint32_t ink) {
    std::string s;
    for (int32_t y = box.top; y >= box.bottom; --y) {
        if (!s.empty()) s += '/';
        for (int32_t x = box.left; x <= box.right; ++x) s += p.at(x, y) == ink ? '#' : '.';
    }
    return s;
}

bool savePng(const std::string& path, const Picture& p) {
    std::vector<uint8_t> rgba(p.pixels.size() * 4);
    for (size_t i = 0; i < p.pixels.size(); ++i) {
        uint32_t v = p.pixels[i];
        rgba[i * 4 + 0] = uint8_t(v >> 16);
        rgba[i * 4 + 1] = uint8_t(v >> 8);
        rgba[i * 4 + 2] = uint8_t(v);
        rgba[i * 4 + 3] = uint8_t(v >> 24);
    }
    return stbi_write_png(path.c_str(), p.width, p.height, 4, rgba.data(), p.width * 4) != 0;
}

bool loadPng(const std::string& path, Picture& p) {
    int w = 0, h = 0, n = 0;
    uint8_t* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) return false;
    p = Picture(w, h);
    for (size_t i = 0; i < p.pixels.size(); ++i)
        p.pixels[i] = uint32_t(data[i * 4 + 3]) << 24 | uint32_t(data[i * 4]) << 16 | uint32_t(data[i * 4 + 1]) << 8 |
                      data[i * 4 + 2];
    stbi_image_free(data);
    return true;
}

Picture expectedFrame(const Picture& source, const OverlayParamValues& values, int32_t frameNumber,
                      const HostTime& now, const LocalDateTime& clock) {
    HostLayout layout(source, false);
    OverlaySettings s = makeOverlaySettings(values, source.width, source.width, source.height, now.frameRate());
    drawOverlay(layout.buffer, s, makeFrameTiming(frameNumber, now, values[kParamTimeOffset]), clock);
    return layout.picture();
}
