/*
 * Decides whether a frame's two 32-bit images can go to a filter, and moves pixel rows between
 * buffers: carrying alpha, flipping with alpha, respacing rows in place and reversing row order.
 * Row offsets are computed in 64 bits, so a row index times the pitch cannot overflow.
 */
#include "bridge/effects_transfer.h"

#include <cstring>
#include <initializer_list>

#include "vdfilter/alpha_rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

TransferCheck checkTransfer(const ImageShape& s, const ImageShape& d, bool forceSameSrcDstSize) {
    if (!s.buffer || !d.buffer) return TransferCheck::NoBuffer;
    if (s.depth != 32 || d.depth != 32) return TransferCheck::NotThirtyTwoBit;
    for (const ImageShape* i : {&s, &d}) {
        // The pitch is widened before the comparison so width * 4 cannot overflow; for example, a
        // width of 640 needs a pitch of at least 2560.
        if (i->width <= 0 || i->height <= 0 || int64_t(i->pitch) < int64_t(i->width) * 4)
            return TransferCheck::BadShape;
    }
    if (s.width != d.width || s.height != d.height) return TransferCheck::SizesDiffer;
    // Without the flag, differing pitches are allowed.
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
// This takes the alpha byte from the first word and the colour bytes from the second.
inline uint32_t merge(uint32_t alphaFrom, uint32_t colourFrom) {
    return (alphaFrom & kAlphaMask) | (colourFrom & kColourMask);
}

// Exchanges two destination rows, each taking the alpha of the source row that lands on it.
void swapRowsMerging(const uint8_t* srcT, const uint8_t* srcB, uint8_t* dstT, uint8_t* dstB, int32_t width) {
    int32_t x = 0;
#if defined(__SSE2__)
    const __m128i alpha = _mm_set1_epi32(int(kAlphaMask));
    // Each step handles four pixels, and both destination rows are loaded before either is stored,
    // so the swap never reads an overwritten pixel. The scalar loop does the rest: a width of 10
    // runs two vector steps and two scalar pixels.
    for (; x + 4 <= width; x += 4) {
        const __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dstT + 4 * x));
        const __m128i bottom = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dstB + 4 * x));
        const __m128i aT = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(srcT + 4 * x)), alpha);
        const __m128i aB = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(srcB + 4 * x)), alpha);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dstB + 4 * x), _mm_or_si128(aT, _mm_andnot_si128(alpha, top)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dstT + 4 * x), _mm_or_si128(aB, _mm_andnot_si128(alpha, bottom)));
    }
#endif
    for (; x < width; ++x) {
        const uint32_t top = load(dstT + 4 * x);
        const uint32_t bottom = load(dstB + 4 * x);
        store(dstB + 4 * x, merge(load(srcT + 4 * x), top));
        store(dstT + 4 * x, merge(load(srcB + 4 * x), bottom));
    }
}
}  // namespace

void carrySourceAlpha(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                      int32_t height) {
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = dst + int64_t(y) * dstPitch;
        mergeAlphaRow(row, row, src + int64_t(y) * srcPitch, width);
    }
}

void flipWithSourceAlpha(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                         int32_t height) {
    // Row y swaps with row height-1-y; a height of 5 swaps 0 with 4 and 1 with 3, and leaves row 2
    // for the odd-height step.
    for (int32_t y = 0; y < height / 2; ++y) {
        const int32_t b = height - 1 - y;
        swapRowsMerging(src + int64_t(y) * srcPitch, src + int64_t(b) * srcPitch, dst + int64_t(y) * dstPitch,
                        dst + int64_t(b) * dstPitch, width);
    }
    if (height % 2 != 0) {
        uint8_t* middle = dst + int64_t(height / 2) * dstPitch;
        // The middle row is its own mirror, so it takes its alpha from the source row with the
        // same index.
        mergeAlphaRow(middle, middle, src + int64_t(height / 2) * srcPitch, width);
    }
}

void spreadRows(uint8_t* buffer, int32_t fromPitch, int32_t toPitch, int32_t width, int32_t height) {
    // A target pitch narrower than the current one returns without moving anything.
    if (toPitch < fromPitch) return;
    // Rows move last first, so no row is overwritten before it has moved, and memmove handles any
    // overlap within a row; from pitch 2560 to 2816, row 1 moves from offset 2560 to 2816.
    for (int32_t r = height - 1; r >= 0; --r)
        std::memmove(buffer + int64_t(r) * toPitch, buffer + int64_t(r) * fromPitch, size_t(width) * 4);
}

void turnRows(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t rowBytes, int32_t height) {
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(dst + int64_t(y) * dstPitch, src + int64_t(height - 1 - y) * srcPitch, size_t(rowBytes));
}
