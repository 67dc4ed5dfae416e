#pragma once
// The bridge's effect objects: what the host holds for one instance of a filter module's effect.
//
// BaseUI carries everything common: the effect, sequence and capability interfaces with one shared
// count, the filter instance it owns (or shares, with OneInstance; filter_instance.h holds the
// filter's life) and the frame pipeline. CustomUI keeps the filter's whole private
// data in one opaque host parameter and opens the filter's own dialog; StudioUI and LiquidUI map
// typed host parameters into the filter's data at the descriptor's offsets.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bridge/module_registry.h"
#include "foundation/com_object.h"
#include "foundation/host_interface.h"

class FilterInstance;

// Process-wide state of the effects: initialised effects still alive, over all modules, the log
// level set through the effects' "Logfile" parameter, and per filter with OneInstance the one
// filter instance that all its effects share while any of them lives.
struct EffectsState {
    int32_t liveInstanceCount = 0;
    int32_t bridgeLogLevel = 0;
    std::map<const VDubModuleInstance*, FilterInstance*> sharedInstances;
};
EffectsState& effectsState();

class BaseUI : public FxComObject<BaseUI, IFxEffect, IFxSequence, IFxCapability> {
public:
    explicit BaseUI(VDubModuleInstance* module) : module_(module) {}

    // The interface table, in the order the identifiers are compared.
    virtual void* findInterface(const FxGuid& iid);

    int32_t FXCALL Initialize() override;
    int32_t FXCALL AllocateParameterSet(IFxParamSet* set, IFxParamFactory* factory) override;
    int32_t FXCALL ProcessBegin(IFxImageRef** output, const FxInputList* inputs, IFxParamSet* set,
                                IFxRenderSettings* settings, IFxImageAllocator* allocator) override;
    int32_t FXCALL Process(IFxImageRef* output, const FxInputList* inputs, IFxParamSet* set,
                           IFxRenderSettings* settings, void* ignored) override;
    int32_t FXCALL ProcessEnd(IFxImageRef* output, const FxInputList* inputs, IFxParamSet* set,
                              IFxRenderSettings* settings, void* ignored) override;
    // Copies the host parameters into the filter's data; the frame pipeline calls it as the
    // descriptor's policies say. Follows the effect operations in the effect interface's table.
    virtual int32_t FXCALL ReadParams(IFxParamSet* set, bool highRes) = 0;

    int32_t FXCALL StartSequence(void* ignored1, void* ignored2) override;
    int32_t FXCALL EndSequence(void* ignored1, void* ignored2) override;

    FxBool FXCALL Supports(const FxGuid* capability) override;
    int32_t FXCALL GetCapabilityValue(int32_t) override { return 0; }
    double FXCALL GetCapabilityReal(int32_t) override { return 0.0; }
    int32_t FXCALL GetCapabilityFlags(int32_t) override { return 0; }

    VDubModuleInstance* module() const { return module_; }
    FilterInstance* instance() const { return instance_; }
    int32_t instanceNumber() const { return instanceNumber_; }

protected:
    friend class FxComObject<BaseUI, IFxEffect, IFxSequence, IFxCapability>;
    ~BaseUI() override;

    const EffectSettings& settings() const { return module_->descriptor.settings; }
    uint8_t* filterData() const;
    int32_t filterDataSize() const;
    // The filter's paramProc before the parameter set is built: its flags, or 1 without one.
    void paramProcStep(const wchar_t* flagsLine, const wchar_t* unsetLine, bool checkBothBitmaps);
    // The "Logfile" parameter (id 999) and its reading.
    static void addLogLevelParameter(IFxParamSet* set, IFxParamFactory* factory);
    void readLogLevel(IFxParamSet* set, bool onlyRaise);
    void logReadParams(const wchar_t* line);

    FilterInstance* instance_ = nullptr;
    int32_t instanceNumber_ = 0;
    VDubModuleInstance* module_;
};

// Opaque mapping: the whole private data block as "FILTERDATA", and the filter's own dialog.
class CustomUI : public FxComExtend<BaseUI, IFxDialog1, IFxDialog2> {
public:
    using FxComExtend::FxComExtend;
    void* findInterface(const FxGuid& iid) override;

    int32_t FXCALL AllocateParameterSet(IFxParamSet* set, IFxParamFactory* factory) override;
    int32_t FXCALL ReadParams(IFxParamSet* set, bool highRes) override;

    // True when the user confirmed the dialog and the new data went into the parameter set.
    bool ShowFilterDialog(IFxParamSet* set, IFxWindowSource* window);
    // The block that keeps the filter's current settings (effects_params_ui.cpp).
    std::vector<uint8_t> settingsBlock(int n, std::string& script);
    // The project's block (`whole`: every byte, else through the descriptor's window) into the filter.
    void applyBlock(const void* value, uint32_t size, bool whole);
    FxBool FXCALL ShowFilterDialog(IFxParamSet* set, void*, void*, IFxWindowSource* window) override {
        return ShowFilterDialog(set, window) ? 1 : 0;
    }
    FxBool FXCALL ShowFilterDialog(IFxParamSet* set, void*, IFxWindowSource* window) override {
        return ShowFilterDialog(set, window) ? 1 : 0;
    }
};

// Typed mapping: one host parameter per descriptor mapping, by its host type.
class StudioUI : public BaseUI {
public:
    using BaseUI::BaseUI;
    int32_t FXCALL AllocateParameterSet(IFxParamSet* set, IFxParamFactory* factory) override;
    int32_t FXCALL ReadParams(IFxParamSet* set, bool highRes) override;
};

// Typed mapping with every parameter a host double.
class LiquidUI : public BaseUI {
public:
    using BaseUI::BaseUI;
    int32_t FXCALL AllocateParameterSet(IFxParamSet* set, IFxParamFactory* factory) override;
    int32_t FXCALL ReadParams(IFxParamSet* set, bool highRes) override;
};

// The effect object for a registry record by its variant, with a count of 0; null for a variant
// outside the three known ones.
IFxEffect* createEffectFor(VDubModuleInstance* module);

// The bodies of the two host exports (the exports run discovery first).
int32_t registerBridgeEffects(IFxRegistrar* registrar, IFxEffectDescriptor* descriptor);
IFxEffect* createBridgeEffect(const FxGuid* effect);
