/*
 * Turns the host's timing and a bitmap's memory into the fields that newer-interface filters read,
 * and judges what a filter's paramProc left behind. streamTiming's result feeds
 * describeFrameFields, which derives each frame's start and end times from the rate.
 * describePixmap points the bitmap at a pixmap and layout that the caller owns, so both must live
 * as long as the bitmap is used.
 */
#include "bridge/filter_frame_fields.h"

#include <cmath>

StreamTiming streamTiming(int64_t ticksPerSecond, int64_t ticksPerFrame, int64_t durationTicks) {
    StreamTiming t;
    // Both values must fit the 32-bit rate fields; otherwise the 30/1 default and an unknown count
    // stay. For example, 30000 ticks per second, 1001 ticks per frame and 300300 ticks give 300
    // frames.
    if (ticksPerSecond > 0 && ticksPerFrame > 0 && ticksPerSecond <= INT64_C(0xFFFFFFFF) &&
        ticksPerFrame <= INT64_C(0xFFFFFFFF)) {
        t.rateHi = uint32_t(ticksPerSecond);
        t.rateLo = uint32_t(ticksPerFrame);
        if (durationTicks > 0) t.frameCount = durationTicks / ticksPerFrame;
    }
    return t;
}

int64_t frameTimestamp100ns(int64_t frame, uint32_t hi, uint32_t lo) {
    if (hi == 0) return 0;
    // For frame 3 at 30000/1001, this is 3 * 10^7 * 1001 / 30000 = 1001000.
    const long double t = std::roundl((long double)frame * 1e7L * lo / hi);
    // A result outside the int64 range, or NaN, gives 0 rather than an overflowing conversion.
    if (!(t < 9.2e18L && t > -9.2e18L)) return 0;
    return int64_t(t);
}

void describePixmap(VFBitmap& b, VDPixmap& pixmap, VDPixmapLayout& layout) {
    pixmap = VDPixmap{};
    layout = VDPixmapLayout{};
    // The same rows are walked in reverse order. For h=480 and pitch 2560, data starts 1226240
    // bytes in and the pitch is -2560.
    const PixOffset down = -b.pitch;
    const PixOffset top = b.h > 0 ? b.pitch * PixOffset(b.h - 1) : 0;
    pixmap.w = layout.w = b.w;
    pixmap.h = layout.h = b.h;
    pixmap.pitch = layout.pitch = down;
    pixmap.format = layout.format = b.depth == 32 ? kPixFormatXRGB8888 : 0;
    pixmap.data = b.data ? static_cast<uint8_t*>(b.data) + top : nullptr;
    layout.data = b.offset + top;
    b.mpPixmap = &pixmap;
    b.mpPixmapLayout = &layout;
}

void describeFrameFields(VFBitmap& b, const StreamTiming& t, int64_t frame) {
    b.mFrameRateHi = t.rateHi;
    b.mFrameRateLo = t.rateLo;
    b.mFrameCount = t.frameCount;
    b.mFrameNumber = frame;
    b.mFrameTimestampStart = frameTimestamp100ns(frame, t.rateHi, t.rateLo);
    b.mFrameTimestampEnd = frameTimestamp100ns(frame + 1, t.rateHi, t.rateLo);
    b.mCookie = 0;
}

FilterRefusal refusalAfterParam(uint32_t flags, const VFBitmap& src, const VFBitmap& dst) {
    if (flags == kFilterParamNotSupported) return FilterRefusal::FormatNotSupported;
    // With no source described yet, the size and rate cannot be judged, so nothing is refused.
    if (src.w <= 0 || src.h <= 0) return FilterRefusal::None;
    int32_t w = dst.w, h = dst.h;
    if (dst.depth == 0) {  // the filter described its destination in the layout
        const VDPixmapLayout* layout = dst.mpPixmapLayout;
        if (layout == nullptr || layout->format != kPixFormatXRGB8888) return FilterRefusal::DestinationFormat;
        w = layout->w;
        h = layout->h;
    } else if (dst.depth != 32) {
        return FilterRefusal::DestinationFormat;
    }
    if (w != src.w || h != src.h) return FilterRefusal::DestinationSize;
    // Compares the rates by cross-multiplying in 64 bits, so 30/1 equals 60/2 and the products
    // cannot overflow.
    if (uint64_t(dst.mFrameRateHi) * src.mFrameRateLo != uint64_t(src.mFrameRateHi) * dst.mFrameRateLo ||
        dst.mFrameCount != src.mFrameCount)
        return FilterRefusal::FrameAlteration;
    return FilterRefusal::None;
}

const wchar_t* refusalText(FilterRefusal refusal) {
    switch (refusal) {
        case FilterRefusal::None: return L"";
        case FilterRefusal::FormatNotSupported: return L"does not take 32-bit RGB pixels";
        case FilterRefusal::DestinationSize:
            return L"makes a picture of another size than its source, which an effect cannot give the editor";
        case FilterRefusal::DestinationFormat: return L"asks for an output format other than 32-bit RGB pixels";
        case FilterRefusal::FrameAlteration:
            return L"changes the frame rate or the number of frames, which an effect cannot give the editor";
    }
    return L"";
}
