#pragma once
// The overlay effect object: copies each source frame to the output and draws the frame number,
// the computer's date and time and the clip's time code on it. It keeps no state between frames.
#include "foundation/com_object.h"
#include "foundation/diagnostic_log.h"

class OverlayEffect final : public FxComObject<OverlayEffect, IFxEffect, IFxCapability> {
public:
    // `log` is the library's log; it outlives every effect.
    explicit OverlayEffect(DiagnosticLog& log) : log_(log) {}
    void* findInterface(const FxGuid& iid);

    int32_t FXCALL Initialize() override { return kFxOk; }
    int32_t FXCALL AllocateParameterSet(IFxParamSet* set, IFxParamFactory* factory) override;
    int32_t FXCALL ProcessBegin(IFxImageRef** output, const FxInputList* inputs, IFxParamSet* set,
                                IFxRenderSettings* settings, IFxImageAllocator* allocator) override;
    int32_t FXCALL Process(IFxImageRef* output, const FxInputList* inputs, IFxParamSet* set,
                           IFxRenderSettings* settings, void* ignored) override;
    int32_t FXCALL ProcessEnd(IFxImageRef*, const FxInputList*, IFxParamSet*, IFxRenderSettings*, void*) override {
        return kFxOk;
    }

    FxBool FXCALL Supports(const FxGuid* capability) override;
    int32_t FXCALL GetCapabilityValue(int32_t) override { return 0; }
    double FXCALL GetCapabilityReal(int32_t) override { return 0.0; }
    int32_t FXCALL GetCapabilityFlags(int32_t) override { return 0; }

private:
    DiagnosticLog& log_;
};

// Describes the one overlay effect to the host and registers it.
int32_t FXCALL registerOverlayEffect(IFxRegistrar* registrar, IFxEffectDescriptor* descriptor);
