// Effect objects: interfaces and the life cycle of BaseUI (the frames are in effects_pipeline.cpp).
#include "bridge/effects.h"

#include <cstring>
#include <new>

#include "bridge/bridge_log.h"
#include "bridge/effects_context.h"

EffectsState& effectsState() {
    static EffectsState state;
    return state;
}

FilterContext::FilterContext(VDubModuleInstance* m) : module(m) {
    activationRecord.filter = &m->definition.def;
    activationRecord.dst = &dstBitmap;
    activationRecord.src = &srcBitmap;
    activationRecord.last = nullptr;
    activationRecord.pfsi = &stateInfo;
    activationRecord.ifp = vdubFilterPreview();
    dataSize = m->definition.def.inst_data_size > 0 ? m->definition.def.inst_data_size : 0;
    data.reset(new uint8_t[size_t(dataSize) + 1]());  // never a null block, even for size 0
    const EffectDescriptor& d = m->descriptor;
    if (d.initialData && d.initialDataSize > 0)
        std::memcpy(data.get(), d.initialData.get(),
                    size_t(d.initialDataSize < dataSize ? d.initialDataSize : dataSize));
    activationRecord.filter_data = data.get();
}

// ---------------------------------------------------------------------------------------------
// Interfaces

void* BaseUI::findInterface(const FxGuid& iid) {
    if (iid == IID_FxBase || iid == IID_FxEffect) return fxAs<IFxEffect>(this);
    if (iid == IID_FxSequence) return fxAs<IFxSequence>(this);
    if (iid == IID_FxCapability) return fxAs<IFxCapability>(this);
    return nullptr;
}

void* CustomUI::findInterface(const FxGuid& iid) {
    if (iid == IID_FxDialog1) return fxAs<IFxDialog1>(this);
    if (iid == IID_FxDialog2) return fxAs<IFxDialog2>(this);
    return BaseUI::findInterface(iid);
}

FxBool BaseUI::Supports(const FxGuid* capability) { return capability && *capability == CAP_FxSupported ? 1 : 0; }

int32_t BaseUI::AllocateParameterSet(IFxParamSet*, IFxParamFactory*) { return kFxOk; }

uint8_t* BaseUI::filterData() const { return context_ ? context_->data.get() : nullptr; }
int32_t BaseUI::filterDataSize() const { return context_ ? context_->dataSize : 0; }

// ---------------------------------------------------------------------------------------------
// Life cycle

int32_t BaseUI::Initialize() {
    if (context_) return kFxOk;  // a second Initialize keeps the state it has
    EffectsState& state = effectsState();
    instanceNumber_ = ++state.liveInstanceCount;
    bridgeLog().Write(instanceNumber_, L"Initialize");

    if (settings().OneInstance == 0 || !module_->instanceActive || !module_->sharedContext) {
        auto* context = new FilterContext(module_);
        context->users = 1;
        context_ = context;
        activation_ = context->activation;
        module_->sharedContext = context;
        module_->sharedActivation = context->activation;
        module_->instanceActive = true;
        // A filter whose initProc did not return is not initialised: no deinitProc is due.
        if (context->definition().initProc && callInitProc(*context, instanceNumber_)) {
            context->filterInitialised = true;
            module_->filterInitialised = true;
        }
    } else {
        context_ = module_->sharedContext;
        activation_ = module_->sharedActivation;
        ++context_->users;
    }
    return kFxOk;
}

BaseUI::~BaseUI() {
    FilterContext* c = context_;
    if (!c) return;
    bridgeLog().Write(instanceNumber_, L"Destructor");
    --effectsState().liveInstanceCount;
    // A shared state is ended and deinitialised only by the last effect that uses it.
    if (--c->users > 0) return;

    if (endProcDue(*c)) {
        bridgeLog().Write(instanceNumber_, L"VDF-EndProc");
        bridgeLog().DumpData(instanceNumber_, c->data.get(), c->dataSize);
        callEndProc(*c, instanceNumber_);
    }
    if (c->definition().deinitProc && c->filterInitialised && callDeinitProc(*c, instanceNumber_))
        c->filterInitialised = false;
    if (module_->sharedContext == c) {
        module_->sharedContext = nullptr;
        module_->sharedActivation = nullptr;
        module_->instanceActive = false;
    }
    delete c;
}

int32_t BaseUI::StartSequence(void*, void*) {
    if (!context_) return kFxOk;
    context_->events.sequenceStartPending = true;
    bridgeLog().Write(instanceNumber_, L"BaseUI-RTFX_StartSequence:Filter: %ls", module_->descriptorPath.c_str());
    return kFxOk;
}

int32_t BaseUI::EndSequence(void*, void*) {
    bridgeLog().Write(instanceNumber_, L"EndSequence");
    if (!context_) return kFxOk;
    context_->events.highResSequence = false;
    endStartedFilter(*context_, instanceNumber_);
    return kFxOk;
}
