#pragma once
// A 32-bit picture as the renderer sees it: rows in memory order, row y at data + y * pitch bytes,
// the pixel (x, y) the x-th 32-bit word of its row (blue bits 0-7, green 8-15, red 16-23, alpha 24-31).
// The renderer's passes work on the colour; the alpha that the main pass writes (the source's) stays.
#include <cstddef>
#include <cstdint>
#include <cstring>

struct FilmImage {
    uint8_t* data = nullptr;
    ptrdiff_t pitch = 0;  // bytes from one row to the next; may be negative
    int width = 0;
    int height = 0;

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint8_t* row(int y) const { return data + static_cast<ptrdiff_t>(y) * pitch; }
    uint32_t get(int x, int y) const {
        uint32_t v;
        std::memcpy(&v, row(y) + 4 * static_cast<ptrdiff_t>(x), 4);
        return v;
    }
    // The colour of `v` (bits 0-23) into the pixel, whose alpha stays.
    void set(int x, int y, uint32_t v) const {
        uint8_t* p = row(y) + 4 * static_cast<ptrdiff_t>(x);
        uint32_t old;
        std::memcpy(&old, p, 4);
        v = (v & 0x00FFFFFFu) | (old & 0xFF000000u);
        std::memcpy(p, &v, 4);
    }
};

inline uint32_t packRgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }
inline uint32_t channelOf(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFFu; }
