// The host's view of the bridge: one registered effect per module record, and effect creation by
// effect GUID.
#include <windows.h>

#include <string>

#include "bridge/bridge_log.h"
#include "bridge/effects.h"

namespace {

constexpr const wchar_t* kVendor = L"Mossvale's VD-Filter";
constexpr const wchar_t* kNameSuffix = L"Korvex (V3.1.1)";
constexpr const wchar_t* kVersion = L"1.0";

// An 8-bit text of the filter, in the ANSI code page of the calling thread's locale.
std::wstring widen(const std::string& text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), int(text.size()), wide.data(), n);
    return wide;
}

}  // namespace

int32_t registerBridgeEffects(IFxRegistrar* registrar, IFxEffectDescriptor* descriptor) {
    if (!registrar || !descriptor) return kFxFailed;
    BridgeLog& log = bridgeLog();
    {
        FxRef<IFxHostInfo> info = fxQuery<IFxHostInfo>(registrar, IID_FxHostInfo);
        if (info) {
            FxChar text[kFxInfoTextLength + 1] = {};
            info->GetInfoText(text);
            text[kFxInfoTextLength] = 0;
            log.Write(0, L"%ls", text);
        }
    }
    int32_t status = kFxOk;
    for (VDubModuleInstance* module : ModuleRegistry()) {
        const std::wstring name = widen(module->definition.name) + kNameSuffix;
        descriptor->SetVendor(kVendor);
        descriptor->SetName(name.c_str());
        log.Write(0, L"   %ls - %ls", kNameSuffix, name.c_str());
        descriptor->SetDescription(widen(module->definition.desc).c_str());
        descriptor->SetGuid(&module->effectGuid);
        descriptor->SetVersion(kVersion);
        FxRef<IFxDescriptorOptions> options = fxQuery<IFxDescriptorOptions>(descriptor, IID_FxDescriptorOptions);
        if (options) options->SetOptions(1, 0, 0);
        descriptor->SetScalar(1.0);
        descriptor->SetCounts(1, 4);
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
        case UIVariant::CustomUI: effect = new CustomUI(module); kind = L"CustomUI"; break;
        case UIVariant::StudioUI: effect = new StudioUI(module); kind = L"StudioUI"; break;
        case UIVariant::LiquidUI: effect = new LiquidUI(module); kind = L"LiquidUI"; break;
        default: return nullptr;
    }
    bridgeLog().Write(0, L"createEffect: %ls: %ls", kind, module->descriptorPath.c_str());
    return effect;
}

IFxEffect* createBridgeEffect(const FxGuid* guid) {
    if (guid) {
        for (VDubModuleInstance* module : ModuleRegistry()) {
            if (!(module->effectGuid == *guid)) continue;
            if (IFxEffect* effect = createEffectFor(module)) return effect;
        }
    }
    bridgeLog().Write(0, L"*** ERROR *** createEffect");
    return nullptr;
}
