/*
 * Checks a bitmap's fields before a 32-bit loop touches it and, when two bitmaps pass, takes the
 * smaller width and height.
 */
#include "vdfilter/bitmaps.h"

bool usable32BitBitmap(const VBitmap* b) {
    if (b == nullptr || b->data == nullptr || b->depth != 32 || b->w <= 0 || b->h <= 0) return false;
    // Done in 64 bits: a width of 0x40000000 gives a row of 2^32 bytes, not a wrapped 0.
    const long long row = 4LL * b->w;
    const long long pitch = b->pitch;
    return pitch >= row || pitch <= -row;
}

CommonSize commonSize(const VBitmap* src, const VBitmap* dst) {
    if (!usable32BitBitmap(src) || !usable32BitBitmap(dst)) return {};
    return {src->w < dst->w ? src->w : dst->w, src->h < dst->h ? src->h : dst->h};
}
