// The frames of a bridge effect: ProcessBegin makes the output; Process hands the host's buffers to
// the filter instance, which calls the filter's procedures as the descriptor's policies and the
// filter's life say, and brings the filter's picture into the output, or passes the frame through.
#include "bridge/bridge_log.h"
#include "bridge/effects.h"
#include "bridge/effects_render_dump.h"
#include "bridge/effects_transfer.h"
#include "bridge/filter_instance.h"
#include "foundation/effect_glue.h"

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

// The filter's result into the destination image, with the source's alpha. The filter wrote its
// rows in the order it read the source's: where that is not the destination's order, the picture is
// turned over.
void writeBack(FilterInstance& fi, const FrameImages& f, int number) {
    if (!fi.writesSeparateOutput()) {
        if (fi.sourceTurned())  // the filter worked in the turned copy: back into the source, the right way up
            turnRows(fi.turnedSource(), f.sourceShape.pitch, static_cast<uint8_t*>(const_cast<void*>(f.sourceShape.buffer)),
                     f.sourceShape.pitch, f.sourceShape.width * 4, f.sourceShape.height);
        f.source->CopyTo(f.destination, kFxCopyPixels);
        f.destination->Commit();
        return;
    }
    auto* dst = static_cast<uint8_t*>(const_cast<void*>(f.destinationShape.buffer));
    // What the filter read: the host's source, or the source turned.
    const auto* src = fi.sourceTurned() ? fi.turnedSource() : static_cast<const uint8_t*>(f.sourceShape.buffer);
    if (fi.destinationBitmap().pitch != f.destinationShape.pitch) {
        const int bitmapPitch = int(fi.destinationBitmap().pitch);
        bridgeLog().Write(number, L"Process: *** ForceSameSrcDstSize-Copy: VDUB-pitch=%d - DST-pitch=%d", bitmapPitch,
                          f.destinationShape.pitch);
        bridgeLog().Write(number, L"Process: *** ForceSameSrcDstSize-Copy-01: VDUB-pitch=%d - DST-pitch=%d",
                          bitmapPitch, f.destinationShape.pitch);
        spreadRows(dst, bitmapPitch, f.destinationShape.pitch, f.destinationShape.width, f.destinationShape.height);
    }
    const bool turnOver = fi.sourceTurned() ? f.destinationOrigin != kBottomLeft : f.sourceOrigin != f.destinationOrigin;
    if (turnOver)
        flipWithSourceAlpha(src, f.sourceShape.pitch, dst, f.destinationShape.pitch, f.sourceShape.width,
                            f.sourceShape.height);
    else if (!fi.filter().writesSourceAlpha)
        carrySourceAlpha(src, f.sourceShape.pitch, dst, f.destinationShape.pitch, f.sourceShape.width,
                         f.sourceShape.height);
}

void passThrough(IFxImage* source, IFxImage* destination) { source->CopyTo(destination, kFxCopyPixels); }

// What the host says about the frame, before runProc: the render settings (when the log level asks
// for them), the two bitmaps and the filter's data.
void logRunBegin(FilterInstance& fi, const FrameImages& f, IFxParamSet* set, IFxRenderSettings* settings, int n) {
    if (effectsState().bridgeLogLevel > 2) dumpBridgeRenderSettings(f.source, f.destination, set, settings, fi.filter());
    const VFBitmap& src = fi.sourceBitmap();
    const VFBitmap& dst = fi.destinationBitmap();
    bridgeLog().Write(n,
                      L"RTFX-Process-VD-RunProc-B:Frame=%d - src.w=%d - src.h=%d - src.p=%d - dts.w=%d - dst.h=%d - "
                      L"dst.p=%d - Colorspace=%d - Field=%d - Scale: %d",
                      fi.timing().lCurrentSourceFrame, src.w, src.h, int(src.pitch), dst.w, dst.h, int(dst.pitch),
                      f.source->GetColorSpace(), settings ? settings->GetCurrentField() : 0,
                      settings ? settings->GetScaleFactor() : 0);
    bridgeLog().DumpData(n, fi.data(), fi.dataSize());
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

// One frame, one way: the decision, the frame described to the filter instance, what is due before
// the run, the run, the write-back; any step that cannot go on passes the frame through.
int32_t BaseUI::Process(IFxImageRef* output, const FxInputList* inputs, IFxParamSet* set, IFxRenderSettings* settings,
                        void*) {
    bridgeLog().Write(instanceNumber_, L"Process");
    IFxImage* source = firstInputImage(inputs);
    IFxImage* destination = output ? output->GetImage() : nullptr;
    if (!source || !destination) return kFxOk;
    if (!instance_) {  // never initialised: nothing to run
        passThrough(source, destination);
        return kFxOk;
    }
    FilterInstance& fi = *instance_;
    const int n = instanceNumber_;
    const FrameImages f{
        source, destination, shapeOf(source), shapeOf(destination), source->GetOrigin(), destination->GetOrigin()};
    const int32_t frame = settings ? settings->GetCurrentFrm() : 0;
    const FrameDecision decision = decideFrame(fi.events(), this->settings(), f.sourceShape.width, frame);
    fi.describeFrame(decision, f, set, frame, n);
    const bool filterable = checkTransfer(f.sourceShape, f.destinationShape,
                                          this->settings().ForceSameSrcDstSize != 0) == TransferCheck::Ok;
    const bool typed = module_->descriptor.uiVariant != UIVariant::CustomUI;
    bool ran = decision.run && filterable &&
               fi.prepareRun(decision, typed, n, [&] { ReadParams(set, decision.highRes); });
    if (ran && fi.definition().runProc) {
        logRunBegin(fi, f, set, settings, n);
        ran = fi.run(n);
    }
    if (ran) writeBack(fi, f, n);
    else passThrough(source, destination);
    bridgeLog().Write(n, kLogStars);
    return kFxOk;
}
