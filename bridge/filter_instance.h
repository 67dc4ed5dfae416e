#pragma once
// One hosted instance of a filter: everything the filter has of it (its activation, data block,
// bitmaps over the editor's buffers, frame-timing record), its life as explicit stages, every rule
// of when one of its procedures is due, and the guarded calls with their log lines.
//
// The effect object (effects.h) owns one (or shares one, with OneInstance) and the frame pipeline
// (effects_pipeline.cpp) asks it what to do; nothing else calls a filter procedure of an instance.
//
// Life, as the transition table in filter_instance.cpp has it (stage x event -> calls -> stage):
//
//   stage \ event         Initialise  Reinitialise   Start        Restart*          EndSequence,   Release
//                                                                                   OpenDialog
//   Created               init        init           start        -                 -              -
//   Initialised           -           deinit init    start        -                 -              deinit
//   Started               -           deinit init    end start    end param start   end            end deinit
//   StartedUninitialised  init        init           end start    end param start   end            end
//   Released              -           -              -            -                 -              -
//
//   * Restart: a frame of another format; RestartForModule: another instance of the module was
//     started at another format since. Both call paramProc between, as before every start of a
//     render, since modules size what they keep in paramProc as well as in startProc. Filters built
//     for version 12 or later (paramBeforeStart) get paramProc before every Start too.
//
// A call moves the stage: init that returns Created -> Initialised (StartedUninitialised -> Started);
// deinit, whatever it does, Initialised -> Created (Started -> StartedUninitialised); start that
// returns -> Started (or StartedUninitialised); end, whatever it does, back. An init, param or start
// that does not return ends the event there. A procedure the filter does not declare is not called
// and counts as returned; without a startProc the filter is never started.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bridge/aligned_rows.h"
#include "bridge/effects_policy.h"
#include "bridge/effects_transfer.h"
#include "bridge/filter_format.h"
#include "bridge/filter_frame_fields.h"
#include "bridge/module_call.h"
#include "bridge/module_registry.h"
#include "bridge/module_state.h"
#include "bridge/vdub_host.h"
#include "foundation/host_interface.h"

// The bit of paramProc's result by which a filter says it writes its picture into a separate
// output buffer (the destination), rather than into the source in place.
inline constexpr uint32_t kWritesSeparateOutput = 0x1;

enum class FilterStage : uint8_t {
    Created,               // initProc has not returned: nothing is due at release
    Initialised,           // initProc returned (or the filter has none): deinitProc is due
    Started,               // startProc returned, for the format kept with it: endProc is due
    StartedUninitialised,  // started though initProc never returned: endProc is due, deinitProc not
    Released,              // released: no procedure of the instance is called again
};

enum class FilterEvent : uint8_t {
    Initialise,        // the effect is initialised
    Reinitialise,      // a policy asks for deinitProc and initProc
    Start,             // a policy asks for a start, or the filter is to run unstarted
    Restart,           // the frame's format is not the one the filter was started with
    RestartForModule,  // another instance of the module was started at another format since
    EndSequence,       // the editor ends the sequence
    OpenDialog,        // the filter's dialog opens: the filter is stopped while it is configured
    Release,           // the last effect that uses the instance is released
};

// The procedures a lifecycle event may call, in the order the table names them.
enum class FilterProc : uint8_t { Init, Deinit, Param, Start, End };

// Which of a filter's parameters reached its data last: never, or for a frame of which resolution.
enum class ParamsRead : uint8_t { Never, LowRes, HighRes };

// The frame's two host images, their shapes and origins as the host reports them.
struct FrameImages {
    IFxImage* source;
    IFxImage* destination;
    ImageShape sourceShape;
    ImageShape destinationShape;
    int32_t sourceOrigin;
    int32_t destinationOrigin;
};

class FilterInstance {
public:
    explicit FilterInstance(const VDubModuleInstance& filter);
    ~FilterInstance() = default;
    FilterInstance(const FilterInstance&) = delete;
    FilterInstance& operator=(const FilterInstance&) = delete;

    const VDubModuleInstance& filter() const { return *filter_; }
    const FilterDefinition& definition() const { return filter_->definition.def; }
    FilterStage stage() const { return stage_; }
    bool started() const { return stage_ == FilterStage::Started || stage_ == FilterStage::StartedUninitialised; }

    // ---- life: every event goes through the transition table. `n` is the effect's instance
    // number, which the log lines carry. False when a call the event needed did not return.
    bool handle(FilterEvent event, int n);

    // Effects that use this instance (more than one with OneInstance). leave() gives true for the
    // last one, after the instance was released.
    void join() { ++users_; }
    bool leave(int n);

    // ---- the editor's events between frames, kept for the next frame's decision
    PipelineEvents& events() { return events_; }

    // ---- one frame
    // Describes the host's buffers and the frame's times to the filter (bitmaps, clip rectangle,
    // timing record); a frame that begins a sequence reports the sequence's first fault again.
    void describeFrame(const FrameDecision& d, const FrameImages& f, IFxParamSet* set, int32_t frame, int n);
    // Everything due before runProc for a frame the filter is to run on, in the order the filter
    // expects it: the source turned bottom line first when the descriptor asks for it, the
    // re-initialisation, the parameter copy (`readParams`, the effect's), the (re)start. False when
    // there is no memory for the turn or a procedure did not return: the frame is then passed
    // through.
    template <class ReadParams>
    bool prepareRun(const FrameDecision& d, bool typedParams, int n, ReadParams&& readParams) {
        if (!turnSourceIfAsked(frame_)) return false;
        if (d.doInit && !handle(FilterEvent::Reinitialise, n)) return false;
        if (d.doRead || paramsDue(d.highRes, typedParams)) {
            readParams();
            paramsRead_ = d.highRes ? ParamsRead::HighRes : ParamsRead::LowRes;
        }
        return startIfDue(d.doStart, n) && !refused();
    }
    // runProc (when the filter has one); its result is logged. False when it did not return.
    bool run(int n);
    // paramProc asked for what the editor's frames cannot give (filter_frame_fields.h): the frames
    // pass through until a later paramProc asks for what they can.
    bool refused() const { return refusal_ != FilterRefusal::None; }
    FilterRefusal refusal() const { return refusal_; }

    // ---- what the frame pipeline reads back
    bool writesSeparateOutput() const { return (paramFlags_ & kWritesSeparateOutput) != 0; }
    bool sourceTurned() const { return sourceTurned_; }
    uint8_t* turnedSource() { return turnedSource_.data(); }
    const VFBitmap& sourceBitmap() const { return srcBitmap_; }
    const VFBitmap& destinationBitmap() const { return dstBitmap_; }
    const FilterStateInfo& timing() const { return stateInfo_; }
    uint32_t paramFlags() const { return paramFlags_; }
    FilterActivation* activation() { return &activation_; }

    // ---- the filter's data
    uint8_t* data() const { return data_.get(); }
    int32_t dataSize() const { return dataSize_; }

    // ---- the filter's settings in its own persistent form (filter_settings.cpp)
    // The filter writes its settings as a script call (fssProc) and names functions to restore them.
    bool savesSettingsAsScript() const;
    // The call that restores the filter's current settings; false when the filter writes none.
    bool saveSettings(std::string& text, int n);
    // Calls the function that `text` names with its arguments, unless these are the settings the
    // filter has since it last saved or restored them. A call that does not parse, names no function
    // of the filter or whose arguments do not fit is refused on one fault line, and the filter keeps
    // its settings. False when refused or the function did not return.
    bool restoreSettings(const std::string& text, int n);

    // paramProc with a stand-in source of the editor's kind, before any frame; what it refuses.
    FilterRefusal probeStandInFrame(int n);

    // paramProc before the parameter set is built (flags logged by the caller).
    bool callParamProc(int n);
    // The filter's dialog; its result, 1 (cancelled) when it has none or it did not return.
    int callConfigProc(void* owner, int n);

private:
    bool paramsDue(bool highRes, bool typed) const;
    bool startIfDue(bool policyStart, int n);
    bool call(FilterProc proc, FilterEvent event, int n);
    bool callInit(int n);
    void callDeinit(int n);
    bool callStart(int n);
    void callEnd(FilterEvent event, int n);
    void logEventLine(FilterEvent event, int n) const;
    template <class F, class... Args>
    bool guarded(int n, F&& body, const wchar_t* faultLine, Args... args);
    void fillBitmaps(const FrameImages& f, int n);
    bool turnSourceIfAsked(const FrameImages& f);
    void pointAtTurnedSource();
    void rebindFrame(int n);
    void describePixmaps();
    void describeStandInSource();
    void copySourceLayoutToDestination();
    bool alignRowsIfAsked();
    void destinationOverSource();
    void giveAlignedRowsBack(bool returned);
    // Filters built for version 12 of the interface or later describe their destination in
    // paramProc, from the source they are shown: they get paramProc before every start.
    bool paramBeforeStart() const { return filter_->moduleVersion >= 12; }

    const VDubModuleInstance* filter_;
    ModuleState* module_;  // what the filter's module learns while its filters run
    FilterStage stage_ = FilterStage::Created;
    FilterFormat startedFormat_;  // the bitmaps' format when startProc last returned
    uint64_t startSerial_ = 0;    // the module's count of starts at that start
    ParamsRead paramsRead_ = ParamsRead::Never;
    bool faultReported_ = false;  // a fault of this sequence was logged; later ones are not
    int32_t users_ = 0;
    PipelineEvents events_;
    uint32_t paramFlags_ = 0;  // from paramProc; kWritesSeparateOutput and others the bridge ignores
    FilterRefusal refusal_ = FilterRefusal::None;
    bool probing_ = false;  // paramProc with the stand-in frame: the caller reports the refusal
    std::string settingsText_;  // the saved call the filter's settings are, as far as known
    std::string refusedText_;   // the last saved call refused

    FilterStateInfo stateInfo_{};
    VDubBitmap srcBitmap_;
    VDubBitmap dstBitmap_;
    VDPixmap srcPixmap_{}, dstPixmap_{};
    VDPixmapLayout srcLayout_{}, dstLayout_{};
    StreamTiming timing_;
    AlignedRows alignedSource_, alignedDestination_;  // for a run whose filter asks for aligned rows
    VFBitmap* sourceFrames_[1] = {};                   // the frames of a run: the source alone
    VFBitmap* outputFrames_[1] = {};
    FilterActivation activation_{};
    std::unique_ptr<uint8_t[]> data_;  // filter_data: inst_data_size bytes
    int32_t dataSize_ = 0;
    // A descriptor with BottomLineFirst and a source whose origin is the top-left corner: the filter
    // reads (and in place also writes) the source turned bottom line first, in this buffer, which
    // keeps its memory from frame to frame. sourceTurned_: this frame's bitmaps describe it.
    std::vector<uint8_t> turnedSource_;
    bool sourceTurned_ = false;
    FrameImages frame_{};  // the frame described last
};

// The calls that `event` makes in `stage`, in order (the table above); a procedure the filter does
// not declare is skipped when the call comes.
struct FilterTransition {
    FilterProc calls[3];
    int count;
};
// `paramBeforeStart`: the filter gets paramProc before each start (paramBeforeStart()).
FilterTransition transitionFor(FilterStage stage, FilterEvent event, bool paramBeforeStart = false);
// The stage after `proc` in `stage`, as it returned or not (a start without a startProc leaves the
// filter unstarted).
FilterStage stageAfter(FilterStage stage, FilterProc proc, bool returned, const FilterDefinition& def);

// Calls one of the filter's procedures through the guard (module_call.h). When it does not return
// (it faulted, threw, or refused through Except), its error line ("**** ERROR **** " + the
// formatted `faultLine`, the filter's name and its message) is logged the first time in a sequence
// only, so that a filter that faults on every frame writes one line. True when the procedure
// returned.
template <class F, class... Args>
bool FilterInstance::guarded(int n, F&& body, const wchar_t* faultLine, Args... args) {
    GuardOutcome outcome;
    if (callModule(*filter_, outcome, std::forward<F>(body))) return true;
    if (!faultReported_) {
        faultReported_ = true;
        logFilterFault(n, outcome, filter_->definition.name.c_str(), faultLine, args...);
    }
    return false;
}
