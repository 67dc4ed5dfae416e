// The host's bitmap operations: layout arithmetic, headers and rectangle fill; blits and format
// conversions are refused.
#include <cstring>

#include "bridge/bridge_log.h"
#include "bridge/vdub_host.h"

namespace {

// Bytes of one row padded to a multiple of 4 bytes.
int64_t alignedRow4(int64_t w, int64_t depth) { return (w * depth + 31) / 32 * 4; }

// Saturates the value to the int32 range so that the record's fields and later arithmetic do not
// wrap.
int32_t clampToInt(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int32_t(v);
}

// The row spacing for arithmetic: a filter may set any value, and no row is 2 GB long.
int64_t rowSpacing(const VBitmap& b) { return clampToInt(b.pitch); }

// Derives modulo (pitch minus the row's pixel bytes, rounded up to whole bytes) and size (pitch
// times rows), so it must run after pitch is set. Example: w=10, depth=24, pitch=32 gives modulo
// 32-30=2 and size 32*h.
void finishLayout(VBitmap& b) {
    b.modulo = clampToInt(rowSpacing(b) - (int64_t(b.w) * b.depth + 7) / 8);
    b.size = clampToInt(rowSpacing(b) * b.h);
}
}  // namespace

// The palette is taken to follow the 40-byte header. With no header, the earlier w, h and depth
// are kept.
VBitmap& VDubBitmap::init(void* pixels, VDBitmapInfoHeader* header) {
    bridgeLog().Write(0, L"VBitmap-init-1");
    data = pixels;
    if (header != nullptr) {
        palette = reinterpret_cast<Pixel32*>(reinterpret_cast<uint8_t*>(header) + sizeof(VDBitmapInfoHeader));
        depth = header->biBitCount;
        w = header->biWidth;
        h = header->biHeight;
    }
    // The layout is recomputed last because AlignTo4 reads the w and depth set above.
    offset = 0;
    AlignTo4();
    return *this;
}

VBitmap& VDubBitmap::init(void* pixels, PixDim width, PixDim height, int bits) {
    bridgeLog().Write(0, L"VBitmap-init-2");
    data = pixels;
    palette = nullptr;
    w = width;
    h = height;
    depth = bits;
    offset = 0;
    AlignTo8();
    return *this;
}

// Example: w=10, depth=32, pitch=48. The row padded to 4 bytes is 40, not 48, so biWidth becomes
// 48*8/32 = 12. The depth==0 test keeps the division from dividing by zero.
void VDubBitmap::MakeBitmapHeader(VDBitmapInfoHeader* header) const {
    bridgeLog().Write(0, L"VBitmap-MakeBitmapHeader");
    if (header == nullptr) return;
    std::memset(header, 0, sizeof *header);
    header->biSize = sizeof(VDBitmapInfoHeader);
    header->biPlanes = 1;
    header->biBitCount = uint16_t(depth);
    header->biCompression = 0;
    // A padded row is told as a wider picture.
    if (pitch == alignedRow4(w, depth) || depth == 0) header->biWidth = w;
    else header->biWidth = clampToInt(rowSpacing(*this) * 8 / depth);
    header->biHeight = h;
    header->biSizeImage = uint32_t(rowSpacing(*this) * h);
}

// Pitch is ignored here. The width is w and the size assumes rows padded only to 4 bytes. Example:
// w=10, depth=24 gives 32 bytes per row.
void VDubBitmap::MakeBitmapHeaderNoPadding(VDBitmapInfoHeader* header) const {
    bridgeLog().Write(0, L"VBitmap-MakeBitmapHeader-NP");
    if (header == nullptr) return;
    std::memset(header, 0, sizeof *header);
    header->biSize = sizeof(VDBitmapInfoHeader);
    header->biPlanes = 1;
    header->biBitCount = uint16_t(depth);
    header->biWidth = w;
    header->biHeight = h;
    header->biSizeImage = uint32_t(alignedRow4(w, depth) * h);
}

// Example: w=3, depth=32 gives a pitch of 12.
void VDubBitmap::AlignTo4() {
    bridgeLog().Write(0, L"VBitmap-Alignto4");
    pitch = clampToInt(alignedRow4(w, depth));
    finishLayout(*this);
}

// Example: w=3, depth=32 gives (96+63)/64*8 = 16, where AlignTo4 gives 12.
void VDubBitmap::AlignTo8() {
    bridgeLog().Write(0, L"VBitmap-Alignto8");
    pitch = clampToInt((int64_t(w) * depth + 63) / 64 * 8);
    finishLayout(*this);
}

// Only 32-bit bitmaps with pixels are filled. A dx or dy of -1 means the full width or height. The
// rectangle is clipped to the bitmap, and the result is false when nothing is left to fill.
bool VDubBitmap::RectFill(PixDim x, PixDim y, PixDim dx, PixDim dy, Pixel32 c) const {
    bridgeLog().Write(0, L"*** ERROR *** RectFill");
    if (depth != 32 || data == nullptr) return false;
    int64_t X = x, Y = y, DX = dx == -1 ? w : dx, DY = dy == -1 ? h : dy;
    // A negative origin shrinks the extent by the overhang. Example: x=-3, dx=10 gives X=0, DX=7.
    if (X < 0) {
        DX += X;
        X = 0;
    }
    if (Y < 0) {
        DY += Y;
        Y = 0;
    }
    if (DX > w - X) DX = w - X;
    if (DY > h - Y) DY = h - Y;
    if (DX <= 0 || DY <= 0) return false;
    for (int64_t line = Y; line < Y + DY; ++line) {
        // y counts from the top while rows are stored bottom-up, so line y is the row h-1-y from
        // data.
        auto* row = reinterpret_cast<Pixel32*>(static_cast<uint8_t*>(data) + (h - line - 1) * rowSpacing(*this));
        for (int64_t col = X; col < X + DX; ++col) row[col] = c;
    }
    return true;
}

// From here on the operations do nothing but log. Those that return bool report false, so a filter
// sees that the call failed.
void VDubBitmap::BitBlt(PixDim, PixDim, const VBitmap*, PixDim, PixDim, PixDim, PixDim) const {
    bridgeLog().Write(0, L"*** ERROR *** VBitmap-BitBlt");
}
void VDubBitmap::BitBltDither(PixDim, PixDim, const VBitmap*, PixDim, PixDim, PixDim, PixDim, bool) const {
    bridgeLog().Write(0, L"*** ERROR *** VBitmap-BitBltDither");
}
void VDubBitmap::BitBlt565(PixDim, PixDim, const VBitmap*, PixDim, PixDim, PixDim, PixDim) const {
    bridgeLog().Write(0, L"*** ERROR *** VBitmap-BitBlt565");
}
bool VDubBitmap::BitBltXlat1(PixDim, PixDim, const VBitmap*, PixDim, PixDim, PixDim, PixDim, const uint8_t*) const {
    bridgeLog().Write(0, L"*** ERROR *** VBitmap-BitBltXlat1");
    return false;
}
bool VDubBitmap::BitBltXlat3(PixDim, PixDim, const VBitmap*, PixDim, PixDim, PixDim, PixDim, const Pixel32*) const {
    bridgeLog().Write(0, L"*** ERROR *** VBitmap-BitBltXlat3");
    return false;
}
bool VDubBitmap::StretchBltNearestFast(PixDim, PixDim, PixDim, PixDim, const VBitmap*, double, double, double,
                                       double) const {
    bridgeLog().Write(0, L"*** ERROR *** VBitmap-StretchBltNearestFast");
    return false;
}
bool VDubBitmap::StretchBltBilinearFast(PixDim, PixDim, PixDim, PixDim, const VBitmap*, double, double, double,
                                        double) const {
    bridgeLog().Write(0, L"*** ERROR *** VBitmap-StretchBltBilinearFast");
    return false;
}
bool VDubBitmap::Histogram(PixDim, PixDim, PixDim, PixDim, long*, int) const {
    bridgeLog().Write(0, L"*** ERROR *** VBitmap-Histogram");
    return false;
}
bool VDubBitmap::BitBltFromYUY2(PixDim, PixDim, const VBitmap*, PixDim, PixDim, PixDim, PixDim) const {
    bridgeLog().Write(0, L"*** ERROR *** BitBltFromYUY2");
    return false;
}
bool VDubBitmap::BitBltFromI420(PixDim, PixDim, const VBitmap*, PixDim, PixDim, PixDim, PixDim) const {
    bridgeLog().Write(0, L"*** ERROR *** BitBltFromI420");
    return false;
}
