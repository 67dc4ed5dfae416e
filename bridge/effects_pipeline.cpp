// The frames of a bridge effect: ProcessBegin makes the output; Process describes the host's
// buffers to the filter, calls its procedures as the descriptor's policies say and brings its
// picture into the output, or passes the frame through.
#include <new>

#include "bridge/bridge_log.h"
#include "bridge/effects.h"
#include "bridge/effects_context.h"
#include "bridge/effects_render_dump.h"
#include "bridge/effects_transfer.h"
#include "foundation/effect_glue.h"
#include "foundation/host_time.h"

// The frame's two host images, their shapes and origins as the host reports them.
struct FrameImages {
    IFxImage* source;
    IFxImage* destination;
    ImageShape sourceShape;
    ImageShape destinationShape;
    int32_t sourceOrigin;
    int32_t destinationOrigin;
};

namespace {

ImageShape shapeOf(IFxImage* image) {
    ImageShape s;
    s.buffer = image->GetBuffer();
    s.width = image->GetWidth();
    s.height = image->GetHeight();
    s.pitch = image->GetPitch();
    s.depth = image->GetBitDepth();
    return s;
}

bool separateMode(const FilterContext& c) { return (c.paramFlags & kWritesSeparateOutput) != 0; }

// What the filter reads as its source: the host's buffer, or the source turned bottom line first.
void* sourceView(FilterContext& c, const FrameImages& f) {
    return c.sourceTurned ? c.turnedSource.data() : const_cast<void*>(f.sourceShape.buffer);
}

// Filters of this interface read a picture bottom line first. A descriptor with BottomLineFirst
// gets it so on every host image: a source whose first row in memory is its top line is turned
// into the context's buffer (with the host's row spacing, so the filter sees the same pitch and
// modulo), and the bitmaps point there. False when there is no memory for it: the frame is then
// passed through.
bool turnSourceIfAsked(FilterContext& c, const FrameImages& f) {
    c.sourceTurned = false;
    if (c.module->descriptor.settings.BottomLineFirst == 0 || f.sourceOrigin == kBottomLeft) return true;
    try {
        c.turnedSource.resize(size_t(f.sourceShape.pitch) * size_t(f.sourceShape.height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    turnRows(static_cast<const uint8_t*>(f.sourceShape.buffer), f.sourceShape.pitch, c.turnedSource.data(),
             f.sourceShape.pitch, f.sourceShape.width * 4, f.sourceShape.height);
    c.sourceTurned = true;
    c.srcBitmap.data = c.turnedSource.data();
    if (!separateMode(c)) c.dstBitmap.data = c.turnedSource.data();
    return true;
}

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

// The filter's two bitmaps over the host's buffers, and the clip rectangle.
void fillBitmaps(FilterContext& c, const FrameImages& f, int number) {
    const bool separate = separateMode(c);
    // In place, the filter's output is the source buffer.
    int32_t dstPitch = separate ? f.destinationShape.pitch : f.sourceShape.pitch;
    if (c.module->descriptor.settings.ForceSameSrcDstSize != 0) {
        dstPitch = f.sourceShape.pitch;
        bridgeLog().Write(number, L"Process: *** ForceSameSrcDstSize: SRC-picth=%d - DST-pitch=%d", f.sourceShape.pitch,
                          f.destinationShape.pitch);
    }
    void* source = sourceView(c, f);
    describe(c.srcBitmap, source, f.sourceShape, f.sourceShape.pitch);
    describe(c.dstBitmap, separate ? const_cast<void*>(f.destinationShape.buffer) : source, f.destinationShape,
             dstPitch);
    FilterActivation& fa = *c.activation;
    fa.x1 = 0;
    fa.y1 = 0;
    fa.x2 = uint32_t(f.sourceShape.width);
    fa.y2 = uint32_t(f.sourceShape.height);
}

// The frame-timing record.
void fillTiming(FilterContext& c, IFxParamSet* set, int32_t frame, int number) {
    FilterStateInfo& si = c.stateInfo;
    si.lCurrentFrame = si.lCurrentSourceFrame = frame;
    HostTime elapsed;
    if (set) elapsed = HostTime::from(set->GetCurrentTime()).minus(HostTime::from(set->GetStartTime()));
    si.lSourceFrameMS = si.lDestFrameMS = elapsed.frameTime();
    si.lMicrosecsPerFrame = si.lMicrosecsPerSrcFrame = elapsed.frameDurationMicros();
    c.activation->pfsi = &si;
    bridgeLog().Write(number, L"Process: %d - %d", si.lCurrentSourceFrame, c.srcBitmap.w);
}

// Whether the filter gives every pixel of its output the alpha of the source pixel at its place: the
// bridge's own filter does, and a module whose descriptor says so (General WritesSourceAlpha).
bool writesSourceAlpha(const VDubModuleInstance& module) {
    return module.keepsSourceAlpha || module.descriptor.settings.WritesSourceAlpha != 0;
}

// The filter's result into the destination image, with the source's alpha. The filter wrote its
// rows in the order it read the source's: where that is not the destination's order, the picture is
// turned over.
void writeBack(FilterContext& c, const FrameImages& f, int number) {
    if (!separateMode(c)) {
        if (c.sourceTurned)  // the filter worked in the turned copy: back into the source, the right way up
            turnRows(c.turnedSource.data(), f.sourceShape.pitch,
                     static_cast<uint8_t*>(const_cast<void*>(f.sourceShape.buffer)), f.sourceShape.pitch,
                     f.sourceShape.width * 4, f.sourceShape.height);
        f.source->CopyTo(f.destination, kFxCopyPixels);
        f.destination->Commit();
        return;
    }
    auto* dst = static_cast<uint8_t*>(const_cast<void*>(f.destinationShape.buffer));
    const auto* src = static_cast<const uint8_t*>(sourceView(c, f));
    if (c.dstBitmap.pitch != f.destinationShape.pitch) {
        const int bitmapPitch = int(c.dstBitmap.pitch);
        bridgeLog().Write(number, L"Process: *** ForceSameSrcDstSize-Copy: VDUB-pitch=%d - DST-pitch=%d", bitmapPitch,
                          f.destinationShape.pitch);
        bridgeLog().Write(number, L"Process: *** ForceSameSrcDstSize-Copy-01: VDUB-pitch=%d - DST-pitch=%d",
                          bitmapPitch, f.destinationShape.pitch);
        spreadRows(dst, bitmapPitch, f.destinationShape.pitch, f.destinationShape.width, f.destinationShape.height);
    }
    const bool turnOver = c.sourceTurned ? f.destinationOrigin != kBottomLeft : f.sourceOrigin != f.destinationOrigin;
    if (turnOver)
        flipWithSourceAlpha(src, f.sourceShape.pitch, dst, f.destinationShape.pitch, f.sourceShape.width,
                            f.sourceShape.height);
    else if (!writesSourceAlpha(*c.module))
        carrySourceAlpha(src, f.sourceShape.pitch, dst, f.destinationShape.pitch, f.sourceShape.width,
                         f.sourceShape.height);
}

void passThrough(IFxImage* source, IFxImage* destination) { source->CopyTo(destination, kFxCopyPixels); }

// A filter sets up what its runProc needs in startProc (its buffers, tables, a refusal of this host):
// one that is to run and was not started, or whose last start did not return, is started first,
// whatever the policies say and whichever frame the host begins with.
bool startDueBeforeRun(const FilterContext& c) {
    const FilterDefinition& def = c.definition();
    return def.runProc && def.startProc && !c.sequenceStarted;
}

// The host's parameters are the filter's settings: they reach its data before its first run,
// whichever frame the host begins with, and typed values, which are corrected for the resolution of
// the frame that reads them, are read again for a frame of the other resolution (a preview between
// full frames, a clip of another size), so that no frame runs with values meant for the other.
bool readDueBeforeRun(const FilterContext& c, bool highRes, bool typed) {
    return !c.paramsRead || (typed && c.paramsReadHighRes != highRes);
}

// deinitProc then initProc. False when initProc did not return.
bool reinitialiseFilter(FilterContext& c, int n) {
    callDeinitProc(c, n);
    return callInitProc(c, n);
}

// A started filter sized its buffers for the format it was started with: a frame of another format
// ends it and starts it again, with paramProc in between as when the parameters were built. False
// when paramProc or startProc did not return.
bool restartForFormat(FilterContext& c, const FrameImages& f, int n) {
    const FilterFormat now = currentFormat(c);
    bridgeLog().Write(n, L"VDF-Restart: frame format %dx%d pitch %d depth %d, started with %dx%d pitch %d depth %d",
                      now.src.w, now.src.h, int(now.src.pitch), now.src.depth, c.startedFormat.src.w,
                      c.startedFormat.src.h, int(c.startedFormat.src.pitch), c.startedFormat.src.depth);
    endStartedFilter(c, n);
    if (c.definition().paramProc) {
        if (!callParamProc(c, n)) return false;
        fillBitmaps(c, f, n);  // paramProc may have changed the bitmaps and the buffer mode
    }
    return startFilter(c, n);
}

// What the host says about the frame, before runProc: the render settings (when the log level asks
// for them), the two bitmaps and the filter's data.
void logRunBegin(const FilterContext& c, const FrameImages& f, IFxParamSet* set, IFxRenderSettings* settings, int n) {
    if (effectsState().bridgeLogLevel > 2) dumpBridgeRenderSettings(f.source, f.destination, set, settings, *c.module);
    bridgeLog().Write(n,
                      L"RTFX-Process-VD-RunProc-B:Frame=%d - src.w=%d - src.h=%d - src.p=%d - dts.w=%d - dst.h=%d - "
                      L"dst.p=%d - Colorspace=%d - Field=%d - Scale: %d",
                      c.stateInfo.lCurrentSourceFrame, c.srcBitmap.w, c.srcBitmap.h, int(c.srcBitmap.pitch),
                      c.dstBitmap.w, c.dstBitmap.h, int(c.dstBitmap.pitch), f.source->GetColorSpace(),
                      settings ? settings->GetCurrentField() : 0, settings ? settings->GetScaleFactor() : 0);
    bridgeLog().DumpData(n, c.data.get(), c.dataSize);
}

}  // namespace

int32_t BaseUI::ProcessBegin(IFxImageRef** output, const FxInputList* inputs, IFxParamSet*, IFxRenderSettings*,
                             IFxImageAllocator* allocator) {
    logBanner(instanceNumber_, L"ProcessBegin");
    const int32_t status = createOutputLikeSource(output, inputs, allocator);
    if (status == kFxOk && *output) (*output)->GetImage();  // asked once; the answer is not used
    return status;
}

int32_t BaseUI::ProcessEnd(IFxImageRef*, const FxInputList*, IFxParamSet*, IFxRenderSettings*, void*) {
    logBanner(instanceNumber_, L"ProcessEnd");
    return kFxOk;
}

int32_t BaseUI::Process(IFxImageRef* output, const FxInputList* inputs, IFxParamSet* set, IFxRenderSettings* settings,
                        void*) {
    bridgeLog().Write(instanceNumber_, L"Process");
    IFxImage* source = firstInputImage(inputs);
    IFxImage* destination = output ? output->GetImage() : nullptr;
    if (!source || !destination) return kFxOk;
    if (!context_) {  // never initialised: nothing to run
        passThrough(source, destination);
        return kFxOk;
    }
    FilterContext& c = *context_;
    const FrameImages f{
        source, destination, shapeOf(source), shapeOf(destination), source->GetOrigin(), destination->GetOrigin()};
    const int32_t frame = settings ? settings->GetCurrentFrm() : 0;
    const FrameDecision decision = decideFrame(c.events, this->settings(), f.sourceShape.width, frame);
    if (decision.sequenceBegins) c.faultLogged = false;

    c.sourceTurned = false;
    fillBitmaps(c, f, instanceNumber_);
    fillTiming(c, set, frame, instanceNumber_);
    const bool filterable = checkTransfer(f.sourceShape, f.destinationShape,
                                          this->settings().ForceSameSrcDstSize != 0) == TransferCheck::Ok;
    if (decision.run && filterable && turnSourceIfAsked(c, f) && runFilterProcedures(decision, f, set, settings))
        writeBack(c, f, instanceNumber_);
    else passThrough(source, destination);
    bridgeLog().Write(instanceNumber_, kLogStars);
    return kFxOk;
}

// The filter's procedures for one frame, in the order the filter expects them: re-initialisation,
// the parameter copy, the (re)start, the run. A procedure that does not return ends the filter's
// work on this frame (false): the frame is passed through, and the next one goes on as usual.
bool BaseUI::runFilterProcedures(const FrameDecision& decision, const FrameImages& f, IFxParamSet* set,
                                 IFxRenderSettings* settings) {
    FilterContext& c = *context_;
    const int n = instanceNumber_;
    if (decision.doInit && !reinitialiseFilter(c, n)) return false;
    const bool typed = module_->descriptor.uiVariant != UIVariant::CustomUI;
    if (decision.doRead || readDueBeforeRun(c, decision.highRes, typed)) {
        ReadParams(set, decision.highRes);
        c.paramsRead = true;
        c.paramsReadHighRes = decision.highRes;
    }
    if (c.sequenceStarted && currentFormat(c) != c.startedFormat) {
        if (!restartForFormat(c, f, n)) return false;
    } else if (decision.doStart || startDueBeforeRun(c)) {
        endStartedFilter(c, n);
        if (!startFilter(c, n)) return false;
    }
    if (!c.definition().runProc) return true;
    logRunBegin(c, f, set, settings, n);
    return runFilter(c, n);
}
