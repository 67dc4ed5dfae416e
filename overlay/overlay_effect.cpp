/*
 * Adapts the overlay to the host's effect interface. Parameters are created from kOverlayParams,
 * and ProcessBegin allocates an output shaped like the source. Process copies the source into the
 * output, reads the frame's parameter values, builds the settings and timing, and dumps the render
 * settings when the shared log is on. It then draws the overlay. Between frames only the shared
 * log's switch changes.
 */
#include "overlay/overlay_effect.h"

#include "foundation/effect_glue.h"
#include "foundation/host_time.h"
#include "foundation/param_set.h"
#include "foundation/render_dump.h"
#include "overlay/draw.h"

namespace {

OverlayParamValues readParameters(IFxParamSet* set) {
    ParamSetReader reader(set);
    OverlayParamValues values{};
    for (int32_t index = 0; index < kOverlayParamCount; ++index) values[index] = reader.GetDouble(index);
    return values;
}

// The output's pixels as the drawing sees them; no data when the image reports a memory size too
// small for its lines (then nothing is drawn).
PixelBuffer outputBuffer(IFxImage* image) {
    PixelBuffer b{image->GetBuffer(), image->GetWidth(),    image->GetHeight(),
                  image->GetPitch(),  image->GetBitDepth(), image->GetOrigin() == kBottomLeft};
    if (drawable(b)) {
        // Only the last line needs a full pitch. Example: pitch 4096, height 1080 and width 1000
        // need 4096 * 1079 + 4000 bytes.
        const int64_t needed = int64_t(b.pitch) * (b.height - 1) + int64_t(b.width) * 4;
        const int32_t reported = image->GetMemorySize();
        // A reported size of zero or less is taken as unknown, and the buffer is kept.
        if (reported > 0 && reported < needed) b.data = nullptr;
    }
    return b;
}

}  // namespace

void* OverlayEffect::findInterface(const FxGuid& iid) {
    if (iid == IID_FxBase || iid == IID_FxEffect) return fxAs<IFxEffect>(this);
    if (iid == IID_FxCapability) return fxAs<IFxCapability>(this);
    return nullptr;
}

FxBool FXCALL OverlayEffect::Supports(const FxGuid* capability) {
    return capability && *capability == CAP_FxSupported ? 1 : 0;
}

int32_t FXCALL OverlayEffect::AllocateParameterSet(IFxParamSet* set, IFxParamFactory* factory) {
    ParamSetBuilder builder(set, factory);
    for (const OverlayParamSpec& p : kOverlayParams)
        builder.AddDouble(p.name, p.index, p.value, 1.0, p.minimum, p.maximum, -1.0, -1.0);
    return kFxOk;
}

int32_t FXCALL OverlayEffect::ProcessBegin(IFxImageRef** output, const FxInputList* inputs, IFxParamSet*,
                                           IFxRenderSettings*, IFxImageAllocator* allocator) {
    return createOutputLikeSource(output, inputs, allocator);
}

int32_t FXCALL OverlayEffect::Process(IFxImageRef* output, const FxInputList* inputs, IFxParamSet* set,
                                      IFxRenderSettings* settings, void*) {
    IFxImage* source = firstInputImage(inputs);
    IFxImage* target = output ? output->GetImage() : nullptr;
    // With no source or no output, the call succeeds and nothing is drawn.
    if (!source || !target) return kFxOk;
    // The copy comes first, so the overlay is drawn over the source pixels.
    source->CopyTo(target, kFxCopyPixels);

    const OverlayParamValues values = readParameters(set);
    const double logSwitch = values[kParamLogfile];
    // Only exactly 1 or 2 changes the switch. A value of 0 leaves the log as the last frame set
    // it.
    if (logSwitch == 1.0) log_.setSwitch(1);
    if (logSwitch == 2.0) log_.setSwitch(2);

    const HostTime now = set ? HostTime::from(set->GetCurrentTime()) : HostTime{};
    const OverlaySettings s =
        makeOverlaySettings(values, target->GetWidth(), source->GetWidth(), source->GetHeight(), now.frameRate());
    const PixelBuffer pixels = outputBuffer(target);
    const FrameTiming timing = makeFrameTiming(settings ? settings->GetCurrentFrm() : 0, now, values[kParamTimeOffset]);

    if (log_.enabled()) {
        LogDumpSink<DiagnosticLog> sink(log_);
        dumpRenderSettings(source, target, set, settings, L"RTFX-Process Orlenta", sink);
    }
    // The clock is read only when a shown item uses it. Otherwise a zero date is passed.
    drawOverlay(pixels, s, timing, readsClock(s) ? readOverlayClock() : LocalDateTime{});
    return kFxOk;
}

int32_t FXCALL registerOverlayEffect(IFxRegistrar* registrar, IFxEffectDescriptor* descriptor) {
    if (!registrar || !descriptor) return kFxFailed;
    describeEffect(descriptor, EffectIdentity{L"Orlenta", nullptr, &GUID_OrlentaEffect, /*scalarBeforeOptions=*/true});
    return registrar->RegisterEffect(descriptor);
}
