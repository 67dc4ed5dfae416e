// How a filter instance sees one frame: its bitmaps over the host's buffers (or over the source
// turned bottom line first), the clip rectangle and the frame-timing record.
#include <new>

#include "bridge/bridge_log.h"
#include "bridge/filter_instance.h"
#include "foundation/host_time.h"

namespace {

// Describes one host buffer to the filter; the numbers are computed without overflow whatever the
// host reports (a frame with unusable images is passed through and never reaches the filter).
void describe(VFBitmap& b, void* data, const ImageShape& shape, int32_t pitch) {
    b.data = data;
    b.w = shape.width;
    b.h = shape.height;
    b.depth = shape.depth;
    b.pitch = pitch;
    b.modulo = PixOffset(int64_t(pitch) - int64_t(shape.width) * shape.depth / 8);
    b.size = PixOffset(int64_t(pitch) * shape.height);  // wraps in a 32-bit build: such a frame is passed through
    b.offset = 0;
    b.hdc = nullptr;
}

}  // namespace

// The filter's two bitmaps over the host's buffers (the source, or the source turned when this
// frame has it so), and the clip rectangle.
void FilterInstance::fillBitmaps(const FrameImages& f, int n) {
    const bool separate = writesSeparateOutput();
    // In place, the filter's output is the source buffer.
    int32_t dstPitch = separate ? f.destinationShape.pitch : f.sourceShape.pitch;
    if (filter_->descriptor.settings.ForceSameSrcDstSize != 0) {
        dstPitch = f.sourceShape.pitch;
        bridgeLog().Write(n, L"Process: *** ForceSameSrcDstSize: SRC-picth=%d - DST-pitch=%d", f.sourceShape.pitch,
                          f.destinationShape.pitch);
    }
    void* source = sourceTurned_ ? turnedSource_.data() : const_cast<void*>(f.sourceShape.buffer);
    describe(srcBitmap_, source, f.sourceShape, f.sourceShape.pitch);
    describe(dstBitmap_, separate ? const_cast<void*>(f.destinationShape.buffer) : source, f.destinationShape,
             dstPitch);
    activation_.x1 = 0;
    activation_.y1 = 0;
    activation_.x2 = uint32_t(f.sourceShape.width);
    activation_.y2 = uint32_t(f.sourceShape.height);
    describePixmaps();
}

// The pixmaps and layouts follow the bitmaps wherever these point.
void FilterInstance::describePixmaps() {
    describePixmap(srcBitmap_, srcPixmap_, srcLayout_);
    describePixmap(dstBitmap_, dstPixmap_, dstLayout_);
}

// Before paramProc the destination is the source's copy, its memory still unknown to the filter:
// the filter changes what it makes otherwise.
void FilterInstance::copySourceLayoutToDestination() {
    VFBitmap& d = dstBitmap_;
    const VFBitmap& s = srcBitmap_;
    d.depth = s.depth;
    d.w = s.w;
    d.h = s.h;
    d.pitch = s.pitch;
    d.modulo = s.modulo;
    d.size = s.size;
    d.offset = s.offset;
    d.mFrameRateHi = s.mFrameRateHi;
    d.mFrameRateLo = s.mFrameRateLo;
    d.mFrameCount = s.mFrameCount;
    d.mAspectRatioHi = s.mAspectRatioHi;
    d.mAspectRatioLo = s.mAspectRatioLo;
}

// After a paramProc between the frame's description and its run, the bitmaps describe the frame's
// buffers again, for the buffer mode the filter now asks for, with the frame's fields.
void FilterInstance::rebindFrame(int n) {
    fillBitmaps(frame_, n);
    describeFrameFields(srcBitmap_, timing_, stateInfo_.lCurrentSourceFrame);
    describeFrameFields(dstBitmap_, timing_, stateInfo_.lCurrentFrame);
    if (sourceTurned_) pointAtTurnedSource();
}

void FilterInstance::describeStandInSource() {
    VFBitmap& b = srcBitmap_;
    b.data = nullptr;
    b.w = 640;
    b.h = 480;
    b.depth = 32;
    b.pitch = 640 * 4;
    b.modulo = 0;
    b.size = b.pitch * b.h;
    b.offset = 0;
    describeFrameFields(b, timing_, 0);
    describePixmaps();
}

FilterRefusal FilterInstance::probeStandInFrame(int n) {
    probing_ = true;
    describeStandInSource();
    callParamProc(n);
    probing_ = false;
    return refusal_;
}

void FilterInstance::pointAtTurnedSource() {
    srcBitmap_.data = turnedSource_.data();
    if (!writesSeparateOutput()) dstBitmap_.data = turnedSource_.data();
    describePixmaps();
}

// Filters of this interface read a picture bottom line first. A descriptor with BottomLineFirst
// gets it so on every host image: a source whose first row in memory is its top line is turned
// into the instance's buffer (with the host's row spacing, so the filter sees the same pitch and
// modulo), and the bitmaps point there. False when there is no memory for it.
bool FilterInstance::turnSourceIfAsked(const FrameImages& f) {
    if (filter_->descriptor.settings.BottomLineFirst == 0 || f.sourceOrigin == kBottomLeft) return true;
    try {
        turnedSource_.resize(size_t(f.sourceShape.pitch) * size_t(f.sourceShape.height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    turnRows(static_cast<const uint8_t*>(f.sourceShape.buffer), f.sourceShape.pitch, turnedSource_.data(),
             f.sourceShape.pitch, f.sourceShape.width * 4, f.sourceShape.height);
    sourceTurned_ = true;
    pointAtTurnedSource();
    return true;
}

void FilterInstance::describeFrame(const FrameDecision& d, const FrameImages& f, IFxParamSet* set, int32_t frame,
                                   int n) {
    if (d.sequenceBegins) faultReported_ = false;
    frame_ = f;
    sourceTurned_ = false;
    fillBitmaps(f, n);

    FilterStateInfo& si = stateInfo_;
    si.lCurrentFrame = si.lCurrentSourceFrame = frame;
    HostTime elapsed;
    timing_ = StreamTiming{};
    if (set) {
        const HostTime now = HostTime::from(set->GetCurrentTime());
        elapsed = now.minus(HostTime::from(set->GetStartTime()));
        timing_ = streamTiming(now.ticksPerSecond, now.ticksPerFrame, HostTime::from(set->GetDuration()).ticks);
    }
    si.lSourceFrameMS = si.lDestFrameMS = elapsed.frameTime();
    si.lMicrosecsPerFrame = si.lMicrosecsPerSrcFrame = elapsed.frameDurationMicros();
    // The editor's small previews are not saved; its full frames may be.
    si.flags = d.highRes ? 0 : FilterStateInfo::kStatePreview;
    si.mOutputFrame = frame;
    activation_.pfsi = &si;
    describeFrameFields(srcBitmap_, timing_, frame);
    describeFrameFields(dstBitmap_, timing_, frame);
    bridgeLog().Write(n, L"Process: %d - %d", si.lCurrentSourceFrame, srcBitmap_.w);
}
