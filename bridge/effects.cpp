// Effect objects: interfaces and the life cycle of BaseUI (the frames are in effects_pipeline.cpp).
#include "bridge/effects.h"

#include <cstring>
#include <new>

#include "bridge/bridge_log.h"
#include "bridge/filter_instance.h"

// A function-local static, built on first call; every effect in the process shares this one state.
EffectsState& effectsState() {
    static EffectsState state;
    return state;
}

// ---------------------------------------------------------------------------------------------
// Interfaces

void* BaseUI::findInterface(const FxGuid& iid) {
    // The base and effect identifiers both give the IFxEffect view; an unknown identifier gives
    // null.
    if (iid == IID_FxBase || iid == IID_FxEffect) return fxAs<IFxEffect>(this);
    if (iid == IID_FxSequence) return fxAs<IFxSequence>(this);
    if (iid == IID_FxCapability) return fxAs<IFxCapability>(this);
    return nullptr;
}

void* CustomUI::findInterface(const FxGuid& iid) {
    if (iid == IID_FxDialog1) return fxAs<IFxDialog1>(this);
    if (iid == IID_FxDialog2) return fxAs<IFxDialog2>(this);
    // CustomUI answers its two dialog identifiers itself and leaves every other identifier to
    // BaseUI's table.
    return BaseUI::findInterface(iid);
}

// A null capability gives 0, and so does any capability other than CAP_FxSupported.
FxBool BaseUI::Supports(const FxGuid* capability) { return capability && *capability == CAP_FxSupported ? 1 : 0; }

int32_t BaseUI::AllocateParameterSet(IFxParamSet*, IFxParamFactory*) { return kFxOk; }

// Before Initialize has set instance_, these give null and 0.
uint8_t* BaseUI::filterData() const { return instance_ ? instance_->data() : nullptr; }
int32_t BaseUI::filterDataSize() const { return instance_ ? instance_->dataSize() : 0; }

// ---------------------------------------------------------------------------------------------
// Life cycle

int32_t BaseUI::Initialize() {
    if (instance_) return kFxOk;  // a second Initialize keeps the instance it has
    EffectsState& state = effectsState();
    // The number is the live count after the increment, so numbers can repeat: with effects 1 and
    // 2 alive, destroying one drops the count to 1, and the next Initialize gets 2 again.
    instanceNumber_ = ++state.liveInstanceCount;
    bridgeLog().Write(instanceNumber_, L"Initialize");

    // operator[] inserts a null entry for a module not yet seen; through the reference, the else
    // branch records the new instance in the map.
    FilterInstance*& shared = state.sharedInstances[module_];
    // Without OneInstance, each Initialize makes a new instance and overwrites the entry. Only a
    // newly made instance receives the Initialise event.
    if (settings().OneInstance != 0 && shared) {
        instance_ = shared;
    } else {
        instance_ = new FilterInstance(*module_);
        shared = instance_;
        instance_->handle(FilterEvent::Initialise, instanceNumber_);
    }
    instance_->join();
    return kFxOk;
}

BaseUI::~BaseUI() {
    // An effect that never ran Initialize never counted itself in liveInstanceCount, so it leaves
    // the count alone.
    if (!instance_) return;
    bridgeLog().Write(instanceNumber_, L"Destructor");
    EffectsState& state = effectsState();
    --state.liveInstanceCount;
    // A shared instance is ended and deinitialised only by the last effect that uses it.
    if (!instance_->leave(instanceNumber_)) return;
    auto shared = state.sharedInstances.find(module_);
    // The entry is erased only while it still names this instance, because without OneInstance a
    // later effect may have replaced it.
    if (shared != state.sharedInstances.end() && shared->second == instance_) state.sharedInstances.erase(shared);
    delete instance_;
}

int32_t BaseUI::StartSequence(void*, void*) {
    if (!instance_) return kFxOk;
    // Only a flag is set here; nothing is sent to the filter at this point.
    instance_->events().sequenceStartPending = true;
    bridgeLog().Write(instanceNumber_, L"BaseUI-RTFX_StartSequence:Filter: %ls", module_->descriptorPath.c_str());
    return kFxOk;
}

int32_t BaseUI::EndSequence(void*, void*) {
    // The log line is written before the null check, so an uninitialised effect logs it with
    // number 0.
    bridgeLog().Write(instanceNumber_, L"EndSequence");
    if (!instance_) return kFxOk;
    instance_->events().highResSequence = false;
    instance_->handle(FilterEvent::EndSequence, instanceNumber_);
    return kFxOk;
}
