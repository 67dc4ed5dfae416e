// A filter instance's life: the transition table, the guarded calls into the filter's procedures
// with their log lines, and the rules of when a procedure is due.
#include "bridge/filter_instance.h"

#include <cstring>

#include "bridge/bridge_log.h"
#include "bridge/module_call.h"

namespace {

using P = FilterProc;

bool declares(const FilterDefinition& def, FilterProc proc) {
    switch (proc) {
        case P::Init: return def.initProc != nullptr;
        case P::Deinit: return def.deinitProc != nullptr;
        case P::Param: return def.paramProc != nullptr;
        case P::Start: return def.startProc != nullptr;
        case P::End: return def.endProc != nullptr;
    }
    return false;
}

bool initialised(FilterStage s) { return s == FilterStage::Initialised || s == FilterStage::Started; }
bool isStarted(FilterStage s) { return s == FilterStage::Started || s == FilterStage::StartedUninitialised; }
FilterStage stageOf(bool init, bool started) {
    if (started) return init ? FilterStage::Started : FilterStage::StartedUninitialised;
    return init ? FilterStage::Initialised : FilterStage::Created;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The transition table

FilterTransition transitionFor(FilterStage stage, FilterEvent event, bool paramBeforeStart) {
    using E = FilterEvent;
    FilterTransition t{{}, 0};
    auto add = [&](FilterProc p) { t.calls[t.count++] = p; };
    if (stage == FilterStage::Released) return t;
    const bool init = initialised(stage), started = isStarted(stage);
    switch (event) {
        case E::Initialise:
            if (!init) add(P::Init);
            break;
        case E::Reinitialise:
            if (init) add(P::Deinit);
            add(P::Init);
            break;
        case E::Start:
            if (started) add(P::End);
            if (paramBeforeStart) add(P::Param);
            add(P::Start);
            break;
        case E::Restart:
        case E::RestartForModule:
            if (!started) break;
            add(P::End);
            add(P::Param);
            add(P::Start);
            break;
        case E::EndSequence:
        case E::OpenDialog:
            if (started) add(P::End);
            break;
        case E::Release:
            if (started) add(P::End);
            if (init) add(P::Deinit);
            break;
    }
    return t;
}

FilterStage stageAfter(FilterStage stage, FilterProc proc, bool returned, const FilterDefinition& def) {
    const bool init = initialised(stage), started = isStarted(stage);
    switch (proc) {
        case P::Init: return returned ? stageOf(true, started) : stage;
        case P::Deinit: return stageOf(false, started);
        case P::Param: return stage;
        // A filter without a startProc has nothing to end: it is never started.
        case P::Start: return returned && declares(def, P::Start) ? stageOf(init, true) : stage;
        case P::End: return stageOf(init, false);
    }
    return stage;
}

// ---------------------------------------------------------------------------------------------
// The instance

FilterInstance::FilterInstance(const VDubModuleInstance& filter) : filter_(&filter), module_(&moduleState(filter)) {
    activation_.filter = const_cast<FilterDefinition*>(&filter.definition.def);
    activation_.dst = &dstBitmap_;
    activation_.src = &srcBitmap_;
    activation_.last = nullptr;
    activation_.pfsi = &stateInfo_;
    activation_.ifp = vdubFilterPreview();
    sourceFrames_[0] = &srcBitmap_;
    outputFrames_[0] = &dstBitmap_;
    activation_.mpOutputFrames = outputFrames_;
    describePixmaps();
    dataSize_ = definition().inst_data_size > 0 ? definition().inst_data_size : 0;
    data_.reset(new uint8_t[size_t(dataSize_) + 1]());  // never a null block, even for size 0
    const EffectDescriptor& d = filter.descriptor;
    if (d.initialData && d.initialDataSize > 0)
        std::memcpy(data_.get(), d.initialData.get(),
                    size_t(d.initialDataSize < dataSize_ ? d.initialDataSize : dataSize_));
    activation_.filter_data = data_.get();
}

bool FilterInstance::handle(FilterEvent event, int n) {
    const FilterTransition t = transitionFor(stage_, event, paramBeforeStart());
    if (t.count > 0) logEventLine(event, n);
    bool returned = true;
    for (int i = 0; i < t.count && returned; ++i) returned = call(t.calls[i], event, n);
    if (event == FilterEvent::Release) stage_ = FilterStage::Released;
    return returned;
}

bool FilterInstance::leave(int n) {
    if (--users_ > 0) return false;
    handle(FilterEvent::Release, n);
    return true;
}

void FilterInstance::logEventLine(FilterEvent event, int n) const {
    if (event == FilterEvent::Restart) {
        const FilterFormat now{formatOf(srcBitmap_), formatOf(dstBitmap_)};
        bridgeLog().Write(n,
                          L"VDF-Restart: frame format %dx%d pitch %d depth %d, started with %dx%d pitch %d depth %d",
                          now.src.w, now.src.h, int(now.src.pitch), now.src.depth, startedFormat_.src.w,
                          startedFormat_.src.h, int(startedFormat_.src.pitch), startedFormat_.src.depth);
    } else if (event == FilterEvent::RestartForModule) {
        const FilterFormat& latest = module_->latestStart;
        bridgeLog().Write(n,
                          L"VDF-Restart: another instance of the module started with %dx%d pitch %d since this one "
                          L"started with %dx%d pitch %d",
                          latest.src.w, latest.src.h, int(latest.src.pitch), startedFormat_.src.w,
                          startedFormat_.src.h, int(startedFormat_.src.pitch));
    }
}

// One call of an event; false when it did not return and the event ends there. Ends and deinits
// count as done whatever they do.
bool FilterInstance::call(FilterProc proc, FilterEvent event, int n) {
    bool returned = true;
    switch (proc) {
        case P::Init: returned = callInit(n); break;
        case P::Deinit: callDeinit(n); break;
        case P::Param:
            if (!definition().paramProc) return true;
            returned = callParamProc(n) && !refused();
            if (returned) rebindFrame(n);  // paramProc may have changed the bitmaps and the buffer mode
            break;
        case P::Start: returned = callStart(n); break;
        case P::End: callEnd(event, n); break;
    }
    stage_ = stageAfter(stage_, proc, returned, definition());
    if (proc == P::Start && returned && started()) {
        startedFormat_ = FilterFormat{formatOf(srcBitmap_), formatOf(dstBitmap_)};
        startSerial_ = ++module_->starts;
        module_->latestStart = startedFormat_;
    }
    return returned;
}

// ---------------------------------------------------------------------------------------------
// The procedures with their log lines

bool FilterInstance::callInit(int n) {
    const FilterDefinition& def = definition();
    settingsText_.clear();  // the filter's settings are its defaults again
    refusedText_.clear();
    if (!def.initProc) return true;
    bridgeLog().Write(n, L"VDF-InitProc_B");
    bridgeLog().DumpData(n, data_.get(), dataSize_);
    int r = 0;
    const bool returned = guarded(n, [&] { r = def.initProc(&activation_, filterFunctions()); }, L"InitProc");
    if (returned) bridgeLog().Write(n, L"VDF-InitProc_E: %d", r);
    bridgeLog().DumpData(n, data_.get(), dataSize_);
    return returned;
}

void FilterInstance::callDeinit(int n) {
    const FilterDefinition& def = definition();
    if (!def.deinitProc) return;
    bridgeLog().Write(n, L"DeInitProc");
    guarded(n, [&] { def.deinitProc(&activation_, filterFunctions()); }, L"DeInitProc");
}

bool FilterInstance::callStart(int n) {
    const FilterDefinition& def = definition();
    if (!def.startProc) return true;
    bridgeLog().Write(n, L"VDF-StartProc_B:FC=%d - FS:%d - W=%d", stateInfo_.lCurrentFrame,
                      stateInfo_.lCurrentSourceFrame, srcBitmap_.w);
    bridgeLog().DumpData(n, data_.get(), dataSize_);
    int r = 0;
    if (!guarded(n, [&] { r = def.startProc(&activation_, filterFunctions()); }, L"VDF-StartProc-E:F=%d - W=%d",
                 stateInfo_.lCurrentSourceFrame, srcBitmap_.w))
        return false;
    bridgeLog().Write(n, L"VDF-StartProc_E:Result= %d - F=%d - W=%d", r, stateInfo_.lCurrentSourceFrame,
                      srcBitmap_.w);
    bridgeLog().DumpData(n, data_.get(), dataSize_);
    return true;
}

void FilterInstance::callEnd(FilterEvent event, int n) {
    const FilterDefinition& def = definition();
    if (!def.endProc) return;
    const int32_t f = stateInfo_.lCurrentSourceFrame;
    if (event == FilterEvent::Release) {
        bridgeLog().Write(n, L"VDF-EndProc");
        bridgeLog().DumpData(n, data_.get(), dataSize_);
    }
    guarded(n, [&] { def.endProc(&activation_, filterFunctions()); }, L"VDF-EndProc-E:F=%d - W=%d", f, srcBitmap_.w);
    if (event == FilterEvent::OpenDialog) bridgeLog().Write(n, L"VDF-Dlg-EndProc_E:F=%d - W=%d", f, srcBitmap_.w);
    else if (event != FilterEvent::Release) bridgeLog().Write(n, L"VDF-EndProc:F=%d - W=%d", f, srcBitmap_.w);
}

// Without a paramProc, or when it did not return, the filter writes a separate output and the source
// stays untouched. Before the call the destination is described as a copy of the source, as
// filters expect; what the filter answers or leaves in the destination may refuse the host's
// frames (refusal_), which is logged once each time it changes.
bool FilterInstance::callParamProc(int n) {
    const FilterDefinition& def = definition();
    if (srcBitmap_.w > 0) copySourceLayoutToDestination();
    describePixmaps();
    long flags = 1;
    const bool returned =
        !def.paramProc ||
        guarded(n, [&] { flags = def.paramProc(&activation_, filterFunctions()); }, L"VDF-paramProc-E");
    paramFlags_ = returned ? uint32_t(flags) : kWritesSeparateOutput;
    const FilterRefusal refusal = returned ? refusalAfterParam(paramFlags_, srcBitmap_, dstBitmap_) : refusal_;
    if (refusal != refusal_ && refusal != FilterRefusal::None && !probing_)
        bridgeLog().Write(n, L"%lsFilter=\"%ls\" %ls: its frames pass through", kFilterFaultMarkW,
                          filterText(filter_->definition.name).c_str(), refusalText(refusal));
    refusal_ = refusal;
    if (refused()) paramFlags_ = kWritesSeparateOutput;
    return returned;
}

// Filters of version 12 and later set up their dialog (and its preview) from the source shown to
// their paramProc: they get paramProc first, with the last frame's source, or before any frame a
// stand-in of 640 x 480 whose memory is not there.
int FilterInstance::callConfigProc(void* owner, int n) {
    const FilterDefinition& def = definition();
    activation_.filter = const_cast<FilterDefinition*>(&def);
    if (paramBeforeStart() && def.paramProc) {
        if (srcBitmap_.w <= 0 || srcBitmap_.h <= 0) describeStandInSource();
        callParamProc(n);
    }
    activation_.ifp = vdubFilterPreview();
    activation_.ifp2 = activation_.ifp;
    int r = 1;
    if (def.configProc)
        guarded(n, [&] { r = def.configProc(&activation_, filterFunctions(), owner); }, L"VDF-Dialog-E:Filter=%ls",
                filter_->descriptorPath.c_str());
    activation_.ifp2 = nullptr;
    return r;
}

bool FilterInstance::run(int n) {
    const FilterDefinition& def = definition();
    if (!def.runProc) return true;
    const int32_t f = stateInfo_.lCurrentSourceFrame;
    int r = 0;
    if (!alignRowsIfAsked()) return false;
    activation_.mSourceFrameCount = 1;
    activation_.mpSourceFrames = sourceFrames_;
    const bool returned = guarded(n, [&] { r = def.runProc(&activation_, filterFunctions()); },
                                  L"VDF-RunProc-E:F=%d - W=%d", f, srcBitmap_.w);
    activation_.mSourceFrameCount = 0;
    activation_.mpSourceFrames = nullptr;
    giveAlignedRowsBack(returned);
    if (!returned) return false;
    bridgeLog().Write(n, L"VDF-RunProc-E:F=%d - W=%d - R=%d ", f, srcBitmap_.w, r);
    return true;
}

// A filter that asks for aligned rows gets them in padded copies where the editor's buffers do not
// keep the promise: the source (in place, the source is also the output), and a separate output.
bool FilterInstance::alignRowsIfAsked() {
    if ((paramFlags_ & kFilterParamAlignScanlines) == 0) return true;
    const bool inPlace = dstBitmap_.data == srcBitmap_.data;
    if (!rowsAligned(srcBitmap_) && !alignedSource_.take(srcBitmap_, true)) return false;
    if (inPlace) {
        destinationOverSource();
    } else if (!rowsAligned(dstBitmap_) && !alignedDestination_.take(dstBitmap_, false)) {
        alignedSource_.giveBack(srcBitmap_, false);
        return false;
    }
    describePixmaps();
    return true;
}

// In place, the destination is the source's memory, wherever that lies for the run.
void FilterInstance::destinationOverSource() {
    dstBitmap_.data = srcBitmap_.data;
    dstBitmap_.pitch = srcBitmap_.pitch;
    dstBitmap_.modulo = srcBitmap_.modulo;
    dstBitmap_.size = srcBitmap_.size;
}

// After the run: what the filter wrote back into the editor's buffers (when it returned), and the
// bitmaps over them again.
void FilterInstance::giveAlignedRowsBack(bool returned) {
    if (!alignedSource_.holding() && !alignedDestination_.holding()) return;
    const bool inPlace = dstBitmap_.data == srcBitmap_.data;
    alignedDestination_.giveBack(dstBitmap_, returned);
    alignedSource_.giveBack(srcBitmap_, returned && inPlace);
    if (inPlace) {
        destinationOverSource();
    }
    describePixmaps();
}

// ---------------------------------------------------------------------------------------------
// When procedures are due

// The host's parameters are the filter's settings: they reach its data before its first run,
// whichever frame the host begins with, and typed values, which are corrected for the resolution of
// the frame that reads them, are read again for a frame of the other resolution (a preview between
// full frames, a clip of another size), so that no frame runs with values meant for the other.
bool FilterInstance::paramsDue(bool highRes, bool typed) const {
    if (paramsRead_ == ParamsRead::Never) return true;
    return typed && (paramsRead_ == ParamsRead::HighRes) != highRes;
}

// A filter sets up what its runProc needs in startProc (its buffers, tables, a refusal of this
// host), sized for the format it is started with, and often for the whole module rather than the
// instance. Before it runs:
// - a started filter whose bitmaps now have another format is restarted;
// - a started filter whose module was started since by another instance at another format is
//   restarted, so that what the module keeps fits this instance's frames again (instances of one
//   format take turns at no cost);
// - a decided start, or a filter that is to run and is not started (never started, ended, or its
//   last start did not return), is started, whatever the policies say and whichever frame the host
//   begins with.
bool FilterInstance::startIfDue(bool policyStart, int n) {
    if (started()) {
        const FilterFormat now{formatOf(srcBitmap_), formatOf(dstBitmap_)};
        if (now != startedFormat_) return handle(FilterEvent::Restart, n);
        if (module_->starts != startSerial_ && module_->latestStart != startedFormat_)
            return handle(FilterEvent::RestartForModule, n);
    }
    const FilterDefinition& def = definition();
    if (policyStart || (def.runProc && def.startProc && !started())) return handle(FilterEvent::Start, n);
    return true;
}
