#include "bridge/effects_transfer.h"

#include <cstring>
#include <initializer_list>

TransferCheck checkTransfer(const ImageShape& s, const ImageShape& d, bool forceSameSrcDstSize) {
    if (!s.buffer || !d.buffer) return TransferCheck::NoBuffer;
    if (s.depth != 32 || d.depth != 32) return TransferCheck::NotThirtyTwoBit;
    for (const ImageShape* i : {&s, &d}) {
        if (i->width <= 0 || i->height <= 0 || int64_t(i->pitch) < int64_t(i->width) * 4)
            return TransferCheck::BadShape;
    }
    if (s.width != d.width || s.height != d.height) return TransferCheck::SizesDiffer;
    if (forceSameSrcDstSize && s.pitch > d.pitch) return TransferCheck::SourcePitchWider;
    return TransferCheck::Ok;
}

namespace {
inline uint32_t load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void store(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline uint32_t merge(uint32_t alphaFrom, uint32_t colourFrom) {
    return (alphaFrom & kAlphaMask) | (colourFrom & kColourMask);
}

void mergeRow(const uint8_t* src, uint8_t* dst, int32_t width) {
    for (int32_t x = 0; x < width; ++x) store(dst + 4 * x, merge(load(src + 4 * x), load(dst + 4 * x)));
}
}  // namespace

void carrySourceAlpha(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                      int32_t height) {
    for (int32_t y = 0; y < height; ++y)
        mergeRow(src + int64_t(y) * srcPitch, dst + int64_t(y) * dstPitch, width);
}

void flipWithSourceAlpha(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                         int32_t height) {
    for (int32_t y = 0; y < height / 2; ++y) {
        const int32_t b = height - 1 - y;
        const uint8_t* srcT = src + int64_t(y) * srcPitch;
        const uint8_t* srcB = src + int64_t(b) * srcPitch;
        uint8_t* dstT = dst + int64_t(y) * dstPitch;
        uint8_t* dstB = dst + int64_t(b) * dstPitch;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t top = load(dstT + 4 * x);
            const uint32_t bottom = load(dstB + 4 * x);
            store(dstB + 4 * x, merge(load(srcT + 4 * x), top));
            store(dstT + 4 * x, merge(load(srcB + 4 * x), bottom));
        }
    }
    if (height % 2 != 0) {
        const int32_t m = height / 2;
        mergeRow(src + int64_t(m) * srcPitch, dst + int64_t(m) * dstPitch, width);
    }
}

void spreadRows(uint8_t* buffer, int32_t fromPitch, int32_t toPitch, int32_t width, int32_t height) {
    if (toPitch < fromPitch) return;
    for (int32_t r = height - 1; r >= 0; --r)
        std::memmove(buffer + int64_t(r) * toPitch, buffer + int64_t(r) * fromPitch, size_t(width) * 4);
}
