// Effect objects: interfaces, life cycle and the frame pipeline of BaseUI.
#include "bridge/effects.h"

#include <cstring>
#include <new>

#include "bridge/bridge_log.h"
#include "bridge/effects_context.h"
#include "bridge/effects_render_dump.h"
#include "bridge/effects_transfer.h"
#include "foundation/effect_glue.h"
#include "foundation/host_time.h"

namespace {

constexpr const wchar_t* kStars = L"**************************************";

BridgeLog& out() { return bridgeLog(); }

ImageShape shapeOf(IFxImage* image) {
    ImageShape s;
    s.buffer = image->GetBuffer();
    s.width = image->GetWidth();
    s.height = image->GetHeight();
    s.pitch = image->GetPitch();
    s.depth = image->GetBitDepth();
    return s;
}

bool separateMode(const FilterContext& c) { return (c.paramFlags & 0x1) != 0; }

// Describes one host buffer to the filter; the numbers are computed without overflow whatever the
// host reports (a frame with unusable images is passed through and never reaches the filter).
void describe(VFBitmap& b, void* data, const ImageShape& shape, int32_t pitch) {
    b.data = data;
    b.w = shape.width;
    b.h = shape.height;
    b.depth = shape.depth;
    b.pitch = pitch;
    b.modulo = PixOffset(int64_t(pitch) - int64_t(shape.width) * shape.depth / 8);
    b.size = PixOffset(int64_t(pitch) * shape.height);  // wraps in a 32-bit build: such a frame is passed through
    b.offset = 0;
    b.hdc = nullptr;
}

}  // namespace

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
        std::memcpy(data.get(), d.initialData.get(), size_t(d.initialDataSize < dataSize ? d.initialDataSize : dataSize));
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
    if (iid == IID_FxBase || iid == IID_FxEffect) return fxAs<IFxEffect>(this);
    if (iid == IID_FxSequence) return fxAs<IFxSequence>(this);
    if (iid == IID_FxDialog1) return fxAs<IFxDialog1>(this);
    if (iid == IID_FxDialog2) return fxAs<IFxDialog2>(this);
    if (iid == IID_FxCapability) return fxAs<IFxCapability>(this);
    return nullptr;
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
    out().Write(instanceNumber_, L"Initialize");

    if (settings().OneInstance == 0 || !module_->instanceActive || !module_->sharedContext) {
        auto* context = new FilterContext(module_);
        context->users = 1;
        context_ = context;
        activation_ = context->activation;
        module_->sharedContext = context;
        module_->sharedActivation = context->activation;
        module_->instanceActive = true;
        const FilterDefinition& def = context->definition();
        if (def.initProc) {
            out().Write(instanceNumber_, L"VDF-InitProc_B");
            out().DumpData(instanceNumber_, context->data.get(), context->dataSize);
            int r = 0;
            // A filter whose initProc did not return is not initialised: no deinitProc is due.
            if (callFilter(*context, instanceNumber_, [&] { r = def.initProc(activation_, filterFunctions()); },
                           L"InitProc")) {
                out().Write(instanceNumber_, L"VDF-InitProc_E: %d", r);
                context->filterInitialised = true;
                module_->filterInitialised = true;
            }
            out().DumpData(instanceNumber_, context->data.get(), context->dataSize);
        }
    } else {
        context_ = module_->sharedContext;
        activation_ = module_->sharedActivation;
        ++context_->users;
    }
    return kFxOk;
}

namespace {
// endProc of a started filter. The filter counts as ended whether or not endProc returned.
void endStartedFilter(FilterContext& c, int number) {
    const FilterDefinition& def = c.definition();
    if (!c.sequenceStarted || !def.endProc) return;
    callFilter(c, number, [&] { def.endProc(c.activation, filterFunctions()); }, L"VDF-EndProc-E:F=%d - W=%d",
               c.stateInfo.lCurrentSourceFrame, c.srcBitmap.w);
    c.sequenceStarted = false;
    out().Write(number, L"VDF-EndProc:F=%d - W=%d", c.stateInfo.lCurrentSourceFrame, c.srcBitmap.w);
}
}  // namespace

BaseUI::~BaseUI() {
    FilterContext* c = context_;
    if (!c) return;
    out().Write(instanceNumber_, L"Destructor");
    --effectsState().liveInstanceCount;
    // A shared state is ended and deinitialised only by the last effect that uses it.
    if (--c->users > 0) return;

    const FilterDefinition& def = c->definition();
    if (c->sequenceStarted && def.endProc) {
        out().Write(instanceNumber_, L"VDF-EndProc");
        out().DumpData(instanceNumber_, c->data.get(), c->dataSize);
        callFilter(*c, instanceNumber_, [&] { def.endProc(c->activation, filterFunctions()); },
                   L"VDF-EndProc-E:F=%d - W=%d", c->stateInfo.lCurrentSourceFrame, c->srcBitmap.w);
        c->sequenceStarted = false;
    }
    if (def.deinitProc && c->filterInitialised) {
        out().Write(instanceNumber_, L"DeInitProc");
        if (callFilter(*c, instanceNumber_, [&] { def.deinitProc(c->activation, filterFunctions()); }, L"DeInitProc"))
            c->filterInitialised = false;
    }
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
    out().Write(instanceNumber_, L"BaseUI-RTFX_StartSequence:Filter: %ls", module_->descriptorPath.c_str());
    return kFxOk;
}

int32_t BaseUI::EndSequence(void*, void*) {
    out().Write(instanceNumber_, L"EndSequence");
    if (!context_) return kFxOk;
    context_->events.highResSequence = false;
    endStartedFilter(*context_, instanceNumber_);
    return kFxOk;
}

// ---------------------------------------------------------------------------------------------
// Frames

int32_t BaseUI::ProcessBegin(IFxImageRef** output, const FxInputList* inputs, IFxParamSet*, IFxRenderSettings*,
                             IFxImageAllocator* allocator) {
    out().Write(instanceNumber_, kStars);
    out().Write(instanceNumber_, L"ProcessBegin");
    out().Write(instanceNumber_, kStars);
    const int32_t status = createOutputLikeSource(output, inputs, allocator);
    if (status == kFxOk && *output) (*output)->GetImage();  // asked once; the answer is not used
    return status;
}

int32_t BaseUI::ProcessEnd(IFxImageRef*, const FxInputList*, IFxParamSet*, IFxRenderSettings*, void*) {
    out().Write(instanceNumber_, kStars);
    out().Write(instanceNumber_, L"ProcessEnd");
    out().Write(instanceNumber_, kStars);
    return kFxOk;
}

namespace {

// The filter's two bitmaps over the host's buffers, and the clip rectangle.
void fillBitmaps(FilterContext& c, IFxImage* source, const ImageShape& s, const ImageShape& d, int number) {
    const bool separate = separateMode(c);
    int32_t dstPitch = separate ? d.pitch : s.pitch;  // in place, the filter's output is the source buffer
    if (c.module->descriptor.settings.ForceSameSrcDstSize != 0) {
        dstPitch = s.pitch;
        out().Write(number, L"Process: *** ForceSameSrcDstSize: SRC-picth=%d - DST-pitch=%d", s.pitch, d.pitch);
    }
    describe(c.srcBitmap, const_cast<void*>(s.buffer), s, s.pitch);
    describe(c.dstBitmap, separate ? const_cast<void*>(d.buffer) : source->GetBuffer(), d, dstPitch);
    FilterActivation& fa = *c.activation;
    fa.x1 = 0;
    fa.y1 = 0;
    fa.x2 = uint32_t(s.width);
    fa.y2 = uint32_t(s.height);
}

BitmapFormat formatOf(const VFBitmap& b) { return BitmapFormat{b.w, b.h, b.depth, b.pitch}; }
FilterFormat currentFormat(const FilterContext& c) { return FilterFormat{formatOf(c.srcBitmap), formatOf(c.dstBitmap)}; }

// The filter's result into the destination image, with the source's alpha.
void writeBack(FilterContext& c, IFxImage* source, IFxImage* destination, const ImageShape& s, const ImageShape& d,
               int number) {
    if (!separateMode(c)) {
        source->CopyTo(destination, kFxCopyPixels);
        destination->Commit();
        return;
    }
    auto* dst = static_cast<uint8_t*>(const_cast<void*>(d.buffer));
    const auto* src = static_cast<const uint8_t*>(s.buffer);
    if (c.dstBitmap.pitch != d.pitch) {
        const int dstBitmapPitch = int(c.dstBitmap.pitch);
        out().Write(number, L"Process: *** ForceSameSrcDstSize-Copy: VDUB-pitch=%d - DST-pitch=%d", dstBitmapPitch,
                    d.pitch);
        out().Write(number, L"Process: *** ForceSameSrcDstSize-Copy-01: VDUB-pitch=%d - DST-pitch=%d", dstBitmapPitch,
                    d.pitch);
        spreadRows(dst, dstBitmapPitch, d.pitch, d.width, d.height);
    }
    if (source->GetOrigin() == destination->GetOrigin())
        carrySourceAlpha(src, s.pitch, dst, d.pitch, s.width, s.height);
    else
        flipWithSourceAlpha(src, s.pitch, dst, d.pitch, s.width, s.height);
}

void passThrough(IFxImage* source, IFxImage* destination) { source->CopyTo(destination, kFxCopyPixels); }

// The frame-timing record.
void fillTiming(FilterContext& c, IFxParamSet* set, int32_t frame, int number) {
    FilterStateInfo& si = c.stateInfo;
    si.lCurrentFrame = si.lCurrentSourceFrame = frame;
    HostTime elapsed;
    if (set) elapsed = HostTime::from(set->GetCurrentTime()).minus(HostTime::from(set->GetStartTime()));
    si.lSourceFrameMS = si.lDestFrameMS = elapsed.frameTime();
    si.lMicrosecsPerFrame = si.lMicrosecsPerSrcFrame = elapsed.frameDurationMicros();
    c.activation->pfsi = &si;
    out().Write(number, L"Process: %d - %d", si.lCurrentSourceFrame, c.srcBitmap.w);
}

// deinitProc then initProc. False when initProc did not return.
bool reinitialiseFilter(FilterContext& c, int n) {
    const FilterDefinition& def = c.definition();
    if (def.deinitProc) {
        out().Write(n, L"DeInitProc");
        callFilter(c, n, [&] { def.deinitProc(c.activation, filterFunctions()); }, L"DeInitProc");
    }
    if (def.initProc) {
        out().Write(n, L"VDF-InitProc_B");
        out().DumpData(n, c.data.get(), c.dataSize);
        int r = 0;
        if (!callFilter(c, n, [&] { r = def.initProc(c.activation, filterFunctions()); }, L"InitProc")) return false;
        out().Write(n, L"VDF-InitProc_E: %d", r);
        out().DumpData(n, c.data.get(), c.dataSize);
    }
    return true;
}

// startProc. The filter counts as started only when it returned (then, whatever its result, its
// endProc is due); false when it did not return.
bool startFilter(FilterContext& c, int n) {
    const FilterDefinition& def = c.definition();
    if (!def.startProc) return true;
    const FilterStateInfo& si = c.stateInfo;
    out().Write(n, L"VDF-StartProc_B:FC=%d - FS:%d - W=%d", si.lCurrentFrame, si.lCurrentSourceFrame, c.srcBitmap.w);
    out().DumpData(n, c.data.get(), c.dataSize);
    int r = 0;
    if (!callFilter(c, n, [&] { r = def.startProc(c.activation, filterFunctions()); }, L"VDF-StartProc-E:F=%d - W=%d",
                    si.lCurrentSourceFrame, c.srcBitmap.w))
        return false;
    c.sequenceStarted = true;
    c.startedFormat = currentFormat(c);
    out().Write(n, L"VDF-StartProc_E:Result= %d - F=%d - W=%d", r, si.lCurrentSourceFrame, c.srcBitmap.w);
    out().DumpData(n, c.data.get(), c.dataSize);
    return true;
}

// runProc. False when it did not return.
bool runFilter(FilterContext& c, int n, const FilterDefinition& def) {
    const int32_t f = c.stateInfo.lCurrentSourceFrame;
    int r = 0;
    if (!callFilter(c, n, [&] { r = def.runProc(c.activation, filterFunctions()); }, L"VDF-RunProc-E:F=%d - W=%d", f,
                    c.srcBitmap.w))
        return false;
    out().Write(n, L"VDF-RunProc-E:F=%d - W=%d - R=%d ", f, c.srcBitmap.w, r);
    return true;
}

// A started filter sized its buffers for the format it was started with: a frame of another format
// ends it and starts it again, with paramProc in between as when the parameters were built. False
// when paramProc or startProc did not return.
bool restartForFormat(FilterContext& c, int n, IFxImage* source, const ImageShape& s, const ImageShape& d) {
    const FilterFormat now = currentFormat(c);
    out().Write(n, L"VDF-Restart: frame format %dx%d pitch %d depth %d, started with %dx%d pitch %d depth %d",
                now.src.w, now.src.h, int(now.src.pitch), now.src.depth, c.startedFormat.src.w, c.startedFormat.src.h,
                int(c.startedFormat.src.pitch), c.startedFormat.src.depth);
    endStartedFilter(c, n);
    if (c.definition().paramProc) {
        if (!callParamProc(c, n)) return false;
        fillBitmaps(c, source, s, d, n);  // paramProc may have changed the bitmaps and the buffer mode
    }
    return startFilter(c, n);
}

}  // namespace

int32_t BaseUI::Process(IFxImageRef* output, const FxInputList* inputs, IFxParamSet* set, IFxRenderSettings* settings,
                        void*) {
    out().Write(instanceNumber_, L"Process");
    IFxImage* source = firstInputImage(inputs);
    IFxImage* destination = output ? output->GetImage() : nullptr;
    if (!source || !destination) return kFxOk;
    if (!context_) {  // never initialised: nothing to run
        passThrough(source, destination);
        return kFxOk;
    }
    FilterContext& c = *context_;
    const FilterDefinition& def = c.definition();
    const int n = instanceNumber_;

    const ImageShape s = shapeOf(source);
    const ImageShape d = shapeOf(destination);
    const int32_t frame = settings ? settings->GetCurrentFrm() : 0;
    const FrameDecision decision = decideFrame(c.events, this->settings(), s.width, frame);
    const TransferCheck check = checkTransfer(s, d, this->settings().ForceSameSrcDstSize != 0);
    if (decision.sequenceBegins) c.faultLogged = false;

    fillBitmaps(c, source, s, d, n);
    fillTiming(c, set, frame, n);

    // A procedure of the filter that does not return ends the filter's work on this frame: the frame
    // is passed through, and the next one goes on as usual.
    bool filtered = decision.run && check == TransferCheck::Ok;
    if (filtered && decision.doInit) filtered = reinitialiseFilter(c, n);
    if (filtered && decision.doRead) ReadParams(set, decision.highRes);
    if (filtered && c.sequenceStarted && currentFormat(c) != c.startedFormat) {
        filtered = restartForFormat(c, n, source, s, d);
    } else if (filtered && decision.doStart) {
        endStartedFilter(c, n);
        filtered = startFilter(c, n);
    }
    if (filtered && def.runProc) {
        if (effectsState().bridgeLogLevel > 2) dumpBridgeRenderSettings(source, destination, set, settings, *module_);
        out().Write(n,
                    L"RTFX-Process-VD-RunProc-B:Frame=%d - src.w=%d - src.h=%d - src.p=%d - dts.w=%d - dst.h=%d - "
                    L"dst.p=%d - Colorspace=%d - Field=%d - Scale: %d",
                    c.stateInfo.lCurrentSourceFrame, c.srcBitmap.w, c.srcBitmap.h, int(c.srcBitmap.pitch),
                    c.dstBitmap.w, c.dstBitmap.h, int(c.dstBitmap.pitch), source->GetColorSpace(),
                    settings ? settings->GetCurrentField() : 0, settings ? settings->GetScaleFactor() : 0);
        out().DumpData(n, c.data.get(), c.dataSize);
        filtered = runFilter(c, n, def);
    }
    if (filtered)
        writeBack(c, source, destination, s, d, n);
    else
        passThrough(source, destination);
    out().Write(n, kStars);
    return kFxOk;
}
