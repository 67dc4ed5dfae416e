#include "overlay/overlay_effect.h"

#include <cstring>

#include "foundation/host_time.h"
#include "foundation/param_set.h"
#include "foundation/render_dump.h"
#include "overlay/draw.h"

namespace {

bool sameGuid(const FxGuid& a, const FxGuid& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

OverlayParamValues readParameters(IFxParamSet* set) {
    ParamSetReader reader(set);
    OverlayParamValues values{};
    for (int32_t index = 0; index < kOverlayParamCount; ++index) values[index] = reader.GetDouble(index);
    return values;
}

// The output's pixels as the drawing sees them; no data when the image reports a memory size too
// small for its lines (then nothing is drawn).
PixelBuffer outputBuffer(IFxImage* image) {
    PixelBuffer b{image->GetBuffer(), image->GetWidth(), image->GetHeight(), image->GetPitch(),
                  image->GetBitDepth(), image->GetOrigin() == kBottomLeft};
    if (drawable(b)) {
        const int64_t needed = int64_t(b.pitch) * (b.height - 1) + int64_t(b.width) * 4;
        const int32_t reported = image->GetMemorySize();
        if (reported > 0 && reported < needed) b.data = nullptr;
    }
    return b;
}

}  // namespace

IFxImage* firstInputImage(const FxInputList* inputs) {
    if (!inputs || !inputs->first || inputs->last <= inputs->first) return nullptr;
    IFxImageRef* ref = *inputs->first;
    return ref ? ref->GetImage() : nullptr;
}

void* OverlayEffect::findInterface(const FxGuid& iid) {
    if (sameGuid(iid, IID_FxBase) || sameGuid(iid, IID_FxEffect)) return fxAs<IFxEffect>(this);
    if (sameGuid(iid, IID_FxCapability)) return fxAs<IFxCapability>(this);
    return nullptr;
}

FxBool FXCALL OverlayEffect::Supports(const FxGuid* capability) {
    return capability && sameGuid(*capability, CAP_FxSupported) ? 1 : 0;
}

int32_t FXCALL OverlayEffect::AllocateParameterSet(IFxParamSet* set, IFxParamFactory* factory) {
    ParamSetBuilder builder(set, factory);
    for (const OverlayParamSpec& p : kOverlayParams)
        builder.AddDouble(p.name, p.index, p.value, 1.0, p.minimum, p.maximum, -1.0, -1.0);
    return kFxOk;
}

int32_t FXCALL OverlayEffect::ProcessBegin(IFxImageRef** output, const FxInputList* inputs, IFxParamSet*,
                                           IFxRenderSettings*, IFxImageAllocator* allocator) {
    IFxImage* source = firstInputImage(inputs);
    if (!source) return kFxNoSourceImage;
    if (!output || !allocator) return kFxFailed;
    FxRef<IFxUnknown> format;
    source->GetFormat(&IID_FxImageFormat, format.put());
    return allocator->CreateImage(&IID_FxOutputAlloc, output, format.get(), kFxAllocArg1, kFxAllocArg2);
}

int32_t FXCALL OverlayEffect::Process(IFxImageRef* output, const FxInputList* inputs, IFxParamSet* set,
                                      IFxRenderSettings* settings, void*) {
    IFxImage* source = firstInputImage(inputs);
    IFxImage* target = output ? output->GetImage() : nullptr;
    if (!source || !target) return kFxOk;
    source->CopyTo(target, kFxCopyPixels);

    const OverlayParamValues values = readParameters(set);
    const double logSwitch = values[kParamLogfile];
    if (logSwitch == 1.0) log_.setSwitch(1);
    if (logSwitch == 2.0) log_.setSwitch(2);

    const HostTime now = set ? HostTime::from(set->GetCurrentTime()) : HostTime{};
    const OverlaySettings s =
        makeOverlaySettings(values, target->GetWidth(), source->GetWidth(), source->GetHeight(), now.frameRate());
    const PixelBuffer pixels = outputBuffer(target);
    const FrameTiming timing =
        makeFrameTiming(settings ? settings->GetCurrentFrm() : 0, now, values[kParamTimeOffset]);

    if (log_.enabled()) {
        LogDumpSink<DiagnosticLog> sink(log_);
        dumpRenderSettings(source, target, set, settings, L"RTFX-Process Orlenta", sink);
    }
    drawOverlay(pixels, s, timing, s.showCurrentTime ? readOverlayClock() : LocalDateTime{});
    return kFxOk;
}

int32_t FXCALL registerOverlayEffect(IFxRegistrar* registrar, IFxEffectDescriptor* descriptor) {
    if (!registrar || !descriptor) return kFxFailed;
    descriptor->SetVendor(L"Mossvale's VD-Filter");
    descriptor->SetName(L"Orlenta");
    descriptor->SetGuid(&GUID_OrlentaEffect);
    descriptor->SetVersion(L"1.0");
    descriptor->SetScalar(1.0);
    FxRef<IFxDescriptorOptions> options = fxQuery<IFxDescriptorOptions>(descriptor, IID_FxDescriptorOptions);
    if (options) options->SetOptions(1, 0, 0);
    descriptor->SetCounts(1, 4);
    return registrar->RegisterEffect(descriptor);
}
