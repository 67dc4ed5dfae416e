// The host's view of the bridge: one registered effect per filter record (a module that registers
// several filters offers each), and effect creation by effect GUID.
#include <string>

#include "bridge/bridge_log.h"
#include "bridge/effects.h"
#include "foundation/effect_glue.h"

namespace {

// This suffix is appended to each filter's name and logged with it.
constexpr const wchar_t* kNameSuffix = L"Korvex (V3.1.1)";

}  // namespace

int32_t registerBridgeEffects(IFxRegistrar* registrar, IFxEffectDescriptor* descriptor) {
    if (!registrar || !descriptor) return kFxFailed;
    BridgeLog& log = bridgeLog();
    {
        // The host's info text is only logged, and a host without the interface skips this step.
        FxRef<IFxHostInfo> info = fxQuery<IFxHostInfo>(registrar, IID_FxHostInfo);
        if (info) {
            FxChar text[kFxInfoTextLength + 1] = {};
            info->GetInfoText(text);
            // This terminates the buffer even when GetInfoText fills all kFxInfoTextLength
            // characters.
            text[kFxInfoTextLength] = 0;
            log.Write(0, L"%ls", text);
        }
    }
    int32_t status = kFxOk;
    // Each offered module is registered through the same descriptor, which is cleared after each
    // one; the returned status is the last registration's, so an earlier failure is overwritten.
    for (VDubModuleInstance* module : ModuleRegistry()) {
        if (!module->offered) continue;
        const std::wstring name = filterText(module->definition.name) + kNameSuffix;
        const std::wstring description = filterText(module->definition.desc);
        log.Write(0, L"   %ls - %ls", kNameSuffix, name.c_str());
        describeEffect(descriptor, EffectIdentity{name.c_str(), description.c_str(), &module->effectGuid});
        status = registrar->RegisterEffect(descriptor);
        log.Write(0, L"registerEffects end: Return:%d", status);
        descriptor->Clear();
    }
    return status;
}

IFxEffect* createEffectFor(VDubModuleInstance* module) {
    BaseUI* effect = nullptr;
    const wchar_t* kind = nullptr;
    switch (module->descriptor.uiVariant) {
        case UIVariant::CustomUI:
            effect = new CustomUI(module);
            kind = L"CustomUI";
            break;
        case UIVariant::StudioUI:
            effect = new StudioUI(module);
            kind = L"StudioUI";
            break;
        case UIVariant::LiquidUI:
            effect = new LiquidUI(module);
            kind = L"LiquidUI";
            break;
        // An unknown variant creates nothing and logs nothing here, and the caller tries the next
        // matching module.
        default: return nullptr;
    }
    bridgeLog().Write(0, L"createEffect: %ls: %ls", kind, module->descriptorPath.c_str());
    return effect;
}

IFxEffect* createBridgeEffect(const FxGuid* guid) {
    if (guid) {
        for (VDubModuleInstance* module : ModuleRegistry()) {
            // Several offered modules may share a GUID; the first one that yields an effect is
            // used.
            if (!module->offered || !(module->effectGuid == *guid)) continue;
            if (IFxEffect* effect = createEffectFor(module)) return effect;
        }
    }
    // This is reached on a null GUID, on no matching module, or when no match has a variant that
    // makes an effect.
    bridgeLog().Write(0, L"*** ERROR *** createEffect");
    return nullptr;
}
