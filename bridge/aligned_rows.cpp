/*
 * Moves the rows of a 32-bit bitmap into a padded copy and back again. In the copy each row starts
 * on a 16-byte boundary, at a spacing that is a multiple of 16. take points the bitmap's data,
 * pitch, modulo and size at the copy and keeps the host's pointer and pitch. giveBack must follow
 * it to restore them, and it can first copy the rows back.
 */
#include "bridge/aligned_rows.h"

#include <cstring>
#include <new>

namespace {

constexpr PixOffset kAlign = 16;
PixOffset rowBytes(const VFBitmap& b) { return PixOffset(b.w) * 4; }
// Rounds the row's byte width up to a multiple of 16: 100 pixels are 400 bytes and stay 400, while
// 101 pixels are 404 bytes and become 416.
PixOffset alignedPitch(const VFBitmap& b) { return (rowBytes(b) + kAlign - 1) / kAlign * kAlign; }

void copyRows(const uint8_t* from, PixOffset fromPitch, uint8_t* to, PixOffset toPitch, PixOffset bytes, int32_t h) {
    for (int32_t y = 0; y < h; ++y) std::memcpy(to + y * toPitch, from + y * fromPitch, size_t(bytes));
}

}  // namespace

bool rowsAligned(const VFBitmap& b) {
    // A negative pitch, with rows running bottom-up, is judged by its size alone.
    const PixOffset spacing = b.pitch < 0 ? -b.pitch : b.pitch;
    return reinterpret_cast<uintptr_t>(b.data) % kAlign == 0 && spacing % kAlign == 0 && spacing >= alignedPitch(b);
}

bool AlignedRows::take(VFBitmap& b, bool copyIn) {
    if (b.data == nullptr || b.w <= 0 || b.h <= 0 || b.depth != 32) return true;  // nothing a filter reads
    const PixOffset pitch = alignedPitch(b);
    try {
        // The kAlign extra bytes leave room to move the start forward to a boundary. A failed
        // allocation returns false before the bitmap is touched.
        memory_.resize(size_t(pitch) * size_t(b.h) + size_t(kAlign));
    } catch (const std::bad_alloc&) {
        return false;
    }
    const uintptr_t at = reinterpret_cast<uintptr_t>(memory_.data());
    // Skips to the next 16-byte boundary: a buffer at an address 4 past one skips 12 bytes, and an
    // aligned one skips 0.
    uint8_t* rows = memory_.data() + (kAlign - PixOffset(at % kAlign)) % kAlign;
    if (copyIn) copyRows(static_cast<const uint8_t*>(b.data), b.pitch, rows, pitch, rowBytes(b), b.h);
    hostData_ = b.data;
    hostPitch_ = b.pitch;
    b.data = rows;
    b.pitch = pitch;
    // The modulo is the padding after each row's pixels: 416 − 404 = 12 for 101 pixels.
    b.modulo = pitch - rowBytes(b);
    b.size = pitch * b.h;
    holding_ = true;
    return true;
}

void AlignedRows::giveBack(VFBitmap& b, bool copyOut) {
    if (!holding_) return;
    if (copyOut) copyRows(static_cast<const uint8_t*>(b.data), b.pitch, static_cast<uint8_t*>(hostData_), hostPitch_,
                          rowBytes(b), b.h);
    b.data = hostData_;
    b.pitch = hostPitch_;
    b.modulo = hostPitch_ - rowBytes(b);
    b.size = hostPitch_ * b.h;
    holding_ = false;
}
