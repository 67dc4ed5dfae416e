#pragma once
// What a filter of the newer interface versions reads of a frame beyond its bitmap's layout: the
// bitmap's memory again as a pixmap (and as a layout, before the frame's memory exists), the
// stream's rate and length, the frame's number and its times in 100-nanosecond units; and what
// the host makes of the destination a filter describes in paramProc. Portable.
#include <cstdint>

#include "bridge/vdub_filter_interface.h"

// The stream a frame belongs to: frames per second as a fraction, and its length in frames
// (-1: unknown).
struct StreamTiming {
    uint32_t rateHi = 30;
    uint32_t rateLo = 1;
    int64_t frameCount = -1;
};
// From the host's ticks per second and ticks per frame and the clip's length in ticks; a rate that
// does not fit, or is not positive, gives 30 frames per second.
StreamTiming streamTiming(int64_t ticksPerSecond, int64_t ticksPerFrame, int64_t durationTicks);

// round(frame * 10^7 * lo / hi); 0 when hi is 0.
int64_t frameTimestamp100ns(int64_t frame, uint32_t hi, uint32_t lo);

// The bitmap's memory as a pixmap (its data the top row, its pitch leading down) and as a layout
// (the same with the top row as an offset from the lowest-addressed row), format XRGB8888 for a
// 32-bit bitmap and 0 otherwise; and the bitmap's pointers to both.
void describePixmap(VFBitmap& b, VDPixmap& pixmap, VDPixmapLayout& layout);
// The bitmap's stream and frame: rate, length, number, times; no cookie.
void describeFrameFields(VFBitmap& b, const StreamTiming& t, int64_t frame);

// What the filter asked for in paramProc that an editor's effect cannot give: its frames pass
// through while it asks so.
enum class FilterRefusal : uint8_t {
    None,
    FormatNotSupported,  // paramProc answered that it does not take 32-bit pixels
    DestinationSize,     // a destination of another width or height than the source
    DestinationFormat,   // a destination layout of another format than 32-bit pixels
    FrameAlteration,     // a destination of another frame rate or length than the source
};
// The refusal for paramProc's answer `flags`, the source described to it and the destination as
// it left it (none while no source is described: paramProc ran before the first frame).
FilterRefusal refusalAfterParam(uint32_t flags, const VFBitmap& src, const VFBitmap& dst);
// The words of a refusal in the log line, after the filter's name.
const wchar_t* refusalText(FilterRefusal refusal);
