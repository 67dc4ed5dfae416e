// Parameters of the three effect variants: the paramProc step, the parameter set each builds, the
// copy of the host's values into the filter's data, and CustomUI's filter dialog.
#include <cmath>
#include <limits>

#include "bridge/bridge_log.h"
#include "bridge/effects.h"
#include "bridge/effects_params.h"
#include "bridge/filter_instance.h"
#include "bridge/filter_script.h"
#include "foundation/param_set.h"

namespace {

constexpr int32_t kLogLevelId = 999;
constexpr int32_t kFilterDataId = 0;

// The "Logfile" value as a level: truncated toward zero, and kept within 32 bits.
int32_t levelOf(double x) {
    if (!(x > 0)) return 0;
    if (x >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int32_t(x);
}

class ReaderValues final : public TypedValueSource {
public:
    explicit ReaderValues(IFxParamSet* set) : reader_(set) {}
    bool GetBool(int32_t id) override { return reader_.GetBool(id); }
    int32_t GetLong(int32_t id) override { return reader_.GetLong(id); }
    double GetDouble(int32_t id) override { return reader_.GetDouble(id); }
    int32_t GetEnum(int32_t id) override { return reader_.GetEnum(id); }

private:
    ParamSetReader reader_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared steps

void BaseUI::paramProcStep(const wchar_t* flagsLine, const wchar_t* unsetLine, bool checkBothBitmaps) {
    if (!instance_) return;
    FilterInstance& fi = *instance_;
    const VFBitmap& src = fi.sourceBitmap();
    const VFBitmap& dst = fi.destinationBitmap();
    if (fi.definition().paramProc) {
        if (!fi.callParamProc(0)) return;
        bridgeLog().Write(0, flagsLine, int(fi.paramFlags()), unsigned(dst.dwFlags));
        if (checkBothBitmaps) {
            if (dst.dwFlags & VFBitmap::NEEDS_HDC) bridgeLog().Write(0, L"*** ERROR *** DST-NEEDS HDC");
            if (src.dwFlags & VFBitmap::NEEDS_HDC) bridgeLog().Write(0, L"*** ERROR *** SRC-NEEDS HDC");
        } else if (dst.dwFlags & VFBitmap::NEEDS_HDC) {
            bridgeLog().Write(0, L"*** ERROR *** NEEDS HDC");
        }
    } else {
        fi.callParamProc(0);
        bridgeLog().Write(0, unsetLine, int(fi.paramFlags()));
    }
}

void BaseUI::addLogLevelParameter(IFxParamSet* set, IFxParamFactory* factory) {
    ParamSetBuilder(set, factory).AddDouble(L"Logfile", kLogLevelId, 0.0, 1.0, 0.0, 3.0, -1.0, -1.0);
}

void BaseUI::readLogLevel(IFxParamSet* set, bool onlyRaise) {
    const int32_t n = levelOf(ParamSetReader(set).GetDouble(kLogLevelId));
    int32_t& level = effectsState().bridgeLogLevel;
    if (n > 0 && (!onlyRaise || n > level)) {
        level = n;
        bridgeLog().SetLevel(n);
    }
}

void BaseUI::logReadParams(const wchar_t* line) {
    const FilterStateInfo si = instance_ ? instance_->timing() : FilterStateInfo{};
    bridgeLog().Write(instanceNumber_, line, si.lCurrentFrame, si.lCurrentSourceFrame,
                      instance_ ? instance_->sourceBitmap().w : 0);
    bridgeLog().DumpData(instanceNumber_, filterData(), filterDataSize());
}

// ---------------------------------------------------------------------------------------------
// CustomUI: the whole private data block as one opaque parameter

int32_t CustomUI::AllocateParameterSet(IFxParamSet* set, IFxParamFactory* factory) {
    logBanner(0, L"AllocateParameterSet");
    paramProcStep(L"VDF-paramProc - Flags:%d dwFlags: %4x", L"VDF-Set-paramProc: %d", true);
    std::string text;
    const std::vector<uint8_t> block = settingsBlock(0, text);
    ParamSetBuilder(set, factory).AddOpaque(L"FILTERDATA", kFilterDataId, block.data(), uint32_t(block.size()));
    if (!text.empty()) bridgeLog().Write(0, L"AllocateParamSet: Script - %hs", text.c_str());
    else bridgeLog().Write(0, L"AllocateParamSet: Opaque - Size=%d", filterDataSize());
    addLogLevelParameter(set, factory);
    return kFxOk;
}

// The block that keeps the filter's current settings in the project. A filter that writes its
// settings as a script call keeps them so (`script` is the call): its memory may hold addresses
// that mean nothing in another process. Any other filter keeps its data block (`script` empty).
std::vector<uint8_t> CustomUI::settingsBlock(int n, std::string& script) {
    if (instance_ && instance_->saveSettings(script, n)) return scriptBlock(script);
    script.clear();
    const uint8_t* data = filterData();
    return std::vector<uint8_t>(data, data ? data + filterDataSize() : data);
}

// The project's block into the filter: a saved script call through the filter's function, raw
// bytes (the form of every filter without a script, and of projects saved before) copied.
void CustomUI::applyBlock(const void* value, uint32_t size, bool whole) {
    if (isScriptBlock(value, size)) {
        if (instance_) instance_->restoreSettings(scriptBlockText(value, size), instanceNumber_);
        return;
    }
    const EffectSettings& s = settings();
    if (size != 0)
        copyOpaqueValue(filterData(), size_t(filterDataSize()), value, size, whole ? 0 : s.MFDOffset,
                        whole ? 0 : s.MFDSize);
}

int32_t CustomUI::ReadParams(IFxParamSet* set, bool) {
    uint32_t size = 0;
    void* value = nullptr;
    ParamSetReader(set).GetOpaque(kFilterDataId, size, value);
    applyBlock(value, size, false);
    readLogLevel(set, false);
    logBanner(0, L"ReadParams");
    logReadParams(L"CustomUI-RTFX_Process-Readparams:FrameCnt=%d - FrameSrc:%d - Width=%d");
    return kFxOk;
}

bool CustomUI::ShowFilterDialog(IFxParamSet* set, IFxWindowSource* window) {
    if (!instance_) return false;
    FilterInstance& fi = *instance_;
    uint8_t* data = fi.data();
    const int n = instanceNumber_;

    // The filter is stopped while it is configured; the next frame that needs it starts it again.
    fi.handle(FilterEvent::OpenDialog, n);

    // The dialog opens on the configuration the host holds.
    ParamSetReader reader(set);
    uint32_t size = 0;
    void* value = nullptr;
    reader.GetOpaque(kFilterDataId, size, value);
    applyBlock(value, size, true);

    void* owner = window ? window->GetOwnerWindow() : nullptr;
    bridgeLog().Write(n, L"VDF-Dialog_Before:Filter=%ls", module_->descriptorPath.c_str());
    bridgeLog().DumpData(n, data, fi.dataSize());
    // A filter without a dialog, or whose dialog did not return, counts as cancelled.
    const int r = fi.callConfigProc(owner, n);
    bridgeLog().Write(n, L"VDF-Dialog_After:Filter=%ls", module_->descriptorPath.c_str());
    bridgeLog().DumpData(n, data, fi.dataSize());
    if (r != 0) return false;

    std::string text;
    const std::vector<uint8_t> block = settingsBlock(n, text);
    reader.SetOpaque(kFilterDataId, block.data(), uint32_t(block.size()));
    fi.events().paramsChanged = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// StudioUI and LiquidUI: typed parameters at the descriptor's offsets

int32_t StudioUI::AllocateParameterSet(IFxParamSet* set, IFxParamFactory* factory) {
    logBanner(0, L"AllocateParameterSet");
    paramProcStep(L"VDF-paramProc - Flags:%d dwFlags: %4x", L"VDF-Set-paramProc: %d", false);
    ParamSetBuilder builder(set, factory);
    for (const ParamMapping& m : module_->descriptor.params) {
        switch (m.hostType) {
            case ParamType::Boolean:
                builder.AddBool(L"DATA", m.id, false);
                bridgeLog().Write(0, L"AllocateParamSet: bool");
                break;
            case ParamType::Integer:
                builder.AddLong(L"DATA", m.id, 100, 1, -999, 999, -999, 999);
                bridgeLog().Write(0, L"AllocateParamSet: Long");
                break;
            case ParamType::Double:
                builder.AddDouble(L"DATA", m.id, 100.0, 1.0, -999.0, 999.0, -999.0, 999.0);
                bridgeLog().Write(0, L"AllocateParamSet: Double");
                break;
            case ParamType::Enum:
                builder.AddEnum(L"DATA", m.id, 0, 20, nullptr);
                bridgeLog().Write(0, L"AllocateParamSet: Enum");
                break;
            default: break;
        }
    }
    addLogLevelParameter(set, factory);
    return kFxOk;
}

int32_t StudioUI::ReadParams(IFxParamSet* set, bool highRes) {
    logBanner(0, L"ReadParams");
    ReaderValues values(set);
    applyTypedMappings(module_->descriptor.params, UIVariant::StudioUI, highRes, values, filterData(),
                       filterDataSize());
    readLogLevel(set, false);
    logReadParams(L"STUDIOUI-RTFX_Process-Readparams:FrameCnt=%d - FrameSrc:%d - Width=%d");
    return kFxOk;
}

int32_t LiquidUI::AllocateParameterSet(IFxParamSet* set, IFxParamFactory* factory) {
    logBanner(0, L"AllocateParameterSet");
    bridgeLog().Write(0, L"LiquidUI-AllocateParamSet:%ls", module_->descriptorPath.c_str());
    paramProcStep(L"LiquidUI-VDF-paramProc - Flags:%d dwFlags: %8x", L"LiquidUI-VDF-Set-paramProc: %d", false);
    ParamSetBuilder builder(set, factory);
    for (const ParamMapping& m : module_->descriptor.params) {
        builder.AddDouble(L"DATA", m.id, 100.0, 0.1, -99999.0, 99999.0, -99999.0, 99999.0);
        bridgeLog().Write(0, L"AllocateParamSet: Double");
    }
    addLogLevelParameter(set, factory);
    return kFxOk;
}

int32_t LiquidUI::ReadParams(IFxParamSet* set, bool highRes) {
    logBanner(0, L"ReadParams");
    ReaderValues values(set);
    applyTypedMappings(module_->descriptor.params, UIVariant::LiquidUI, highRes, values, filterData(),
                       filterDataSize());
    readLogLevel(set, true);
    logReadParams(L"LiquidUI-RTFX_Process-Readparams:FrameCnt=%d - FrameSrc:%d - Width=%d");
    return kFxOk;
}
