/*
 * Runs an effect plug-in the way an editor would. TestHost owns the host-wide scope with the
 * registrar and descriptor, registers a library's effects, resolves an effect by GUID, name or
 * position, and wraps a created effect in a HostedEffect. HostedEffect owns a scope of per-effect
 * objects, writes parameter values, sets timing and drives each frame through ProcessBegin,
 * Process and ProcessEnd in a fresh frame scope that endFrame closes. Host references are given
 * back before each scope closes, so the audit sees only what the plug-in still holds.
 */
#include "host/test_host.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "foundation/com_object.h"
#include "foundation/guid.h"
#include "host/utf8.h"

// ---------------------------------------------------------------------------------------------
// Timing

int64_t RunTiming::ticksPerSecond() const { return rateDen > 1 ? rateNum : kTicksPerFrame * rateNum; }
// With a denominator above 1, a frame lasts rateDen ticks and a second lasts rateNum ticks;
// otherwise a frame is kTicksPerFrame ticks. For example, rateNum 30000 with rateDen 1001 gives
// frames of 1001 ticks at 30000 ticks per second.
int64_t RunTiming::ticksPerFrame() const { return rateDen > 1 ? rateDen : kTicksPerFrame; }

FxTimeRecord RunTiming::at(int64_t frameNumber) const {
    // The frame's start in ticks, then the two rates; frame 10 at 1001 ticks per frame starts at
    // tick 10010.
    return {frameNumber * ticksPerFrame(), ticksPerSecond(), ticksPerFrame()};
}

// ---------------------------------------------------------------------------------------------
// TestHost

TestHost::TestHost() : scope_(std::make_unique<HostScope>(ledger_, "host")) {
    registrar_ = scope_->make<HostRegistrar>();
    // Gives the object a count of 1 that belongs to the host, so a plug-in Release never matched
    // by an AddRef drops below the host's share and is noted.
    registrar_->hostAddRef();
    descriptor_ = scope_->make<HostDescriptor>();
    descriptor_->hostAddRef();
}

TestHost::~TestHost() {
    // The host's references go back before close, so the close audit counts only references the
    // plug-in still holds.
    registrar_->hostRelease();
    descriptor_->hostRelease();
    scope_->close();
}

int32_t TestHost::registerEffects(const PluginLibrary& plugin) {
    // Cleared first, so the list reflects only this registration.
    registrar_->registered.clear();
    if (!plugin.registerEffects()) return kFxFailed;
    return plugin.registerEffects()(registrar_, descriptor_);
}

const std::vector<RegisteredEffect>& TestHost::effects() const { return registrar_->registered; }

bool TestHost::findEffect(const std::string& key, FxGuid& guid, std::string& error) const {
    const auto& list = effects();
    // A key that starts with a brace is treated only as a GUID and is never matched against names
    // or positions.
    if (!key.empty() && key[0] == '{') {
        FxGuid wanted;
        if (!parseGuid(key, wanted)) {
            error = "not a GUID: " + key;
            return false;
        }
        for (const auto& e : list)
            if (e.hasGuid && e.guid == wanted) {
                guid = wanted;
                return true;
            }
        error = "unknown effect: no registered effect has the GUID " + key;
        return false;
    }
    for (const auto& e : list)
        if (toUtf8(e.name) == key) {
            guid = e.guid;
            return true;
        }
    // Positions are tried after names, so an effect named "2" wins over position 2. At most 9
    // digits keeps stoul in range; "3" picks the fourth effect.
    if (!key.empty() && key.find_first_not_of("0123456789") == std::string::npos && key.size() < 10) {
        size_t index = size_t(std::stoul(key));
        if (index < list.size()) {
            guid = list[index].guid;
            return true;
        }
    }
    error = "unknown effect: " + key + " (neither a registered name nor a position below " +
            std::to_string(list.size()) + ")";
    return false;
}

std::unique_ptr<HostedEffect> TestHost::createEffect(const PluginLibrary& plugin, const FxGuid& guid,
                                                     std::string& error) {
    if (!plugin.createEffect()) {
        error = "the plug-in has no createEffect";
        return nullptr;
    }
    IFxEffect* effect = plugin.createEffect()(&guid);
    if (!effect) {
        error = "the plug-in made no effect for " + formatGuidA(guid);
        return nullptr;
    }
    // The reference added here is the one HostedEffect's destructor releases.
    effect->AddRef();
    return std::make_unique<HostedEffect>(*this, effect, guid);
}

HostImage* TestHost::makeImage(const ImageSpec& spec) {
    // An invalid spec gives null, and no object is made.
    if (!spec.valid()) return nullptr;
    HostImage* image = scope_->make<HostImage>(spec);
    // The host's own reference is not counted as extra, so an image the plug-in does not hold
    // passes the audit.
    image->hostAddRef();
    return image;
}

std::vector<std::string> TestHost::referenceProblems() {
    // Problems already noted (over-releases and leaks from closed scopes) come first, then the
    // extra references of objects still in the host scope.
    std::vector<std::string> lines = ledger_.problems();
    for (auto& line : scope_->audit()) lines.push_back(std::move(line));
    return lines;
}

std::string TestHost::referenceReport() {
    std::string text;
    for (const auto& line : referenceProblems()) text += line + "\n";
    return text;
}

// ---------------------------------------------------------------------------------------------
// HostedEffect

HostedEffect::HostedEffect(TestHost& host, IFxEffect* effect, const FxGuid& guid)
    : host_(host),
      effect_(effect),
      guid_(guid),
      scope_(std::make_unique<HostScope>(host.ledger(), "effect " + formatGuidA(guid))) {
    paramSet_ = scope_->make<HostParamSet>();
    factory_ = scope_->make<HostParamFactory>();
    settings_ = scope_->make<HostRenderSettings>();
    allocator_ = scope_->make<HostAllocator>();
    window_ = scope_->make<HostWindowSource>();
    for (TrackedObject* o : std::initializer_list<TrackedObject*>{paramSet_, factory_, settings_, allocator_, window_})
        o->hostAddRef();
    // Applies the default timing, so the parameter set and render settings hold valid times before
    // any frame.
    setTiming(timing_);
}

HostedEffect::~HostedEffect() {
    // A pending frame is closed first, then the effect is released, then the parameters and the
    // host's references go back, and the scope closes last, so its audit sees only what the
    // plug-in kept after its own release.
    endFrame();
    effect_->Release();
    paramSet_->releaseAll();
    for (TrackedObject* o : std::initializer_list<TrackedObject*>{paramSet_, factory_, settings_, allocator_, window_})
        o->hostRelease();
    scope_->close();
}

int32_t HostedEffect::initialize() { return effect_->Initialize(); }

int32_t HostedEffect::allocateParameterSet() { return effect_->AllocateParameterSet(paramSet_, factory_); }

namespace {

bool parseInteger(const std::string& text, int32_t& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // Trailing characters, overflow reported through errno and values outside int32 are refused;
    // "12x" and "3000000000" both fail.
    if (errno != 0 || *end != 0 || v < INT32_MIN || v > INT32_MAX) return false;
    out = int32_t(v);
    return true;
}

bool parseReal(const std::string& text, double& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // Also refuses text that strtod reads as infinity or NaN.
    if (errno != 0 || *end != 0 || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace

bool HostedEffect::setValue(int32_t id, const std::string& text, std::string& error) {
    HostParameter* p = paramSet_->find(id);
    if (!p) {
        error = "unknown parameter id " + std::to_string(id);
        return false;
    }
    auto refuse = [&]() {
        error = "value \"" + text + "\" is not a " + p->kindName() + " value for parameter " + std::to_string(id) +
                " (\"" + toUtf8(p->name) + "\")";
        return false;
    };
    switch (p->kind) {
        case kFxParamBool:
            // Only these four exact spellings are accepted.
            if (text == "1" || text == "true") return setBool(id, true, error);
            if (text == "0" || text == "false") return setBool(id, false, error);
            return refuse();
        case kFxParamLong:
        // Long and enum values share the integer slot and are written as parsed.
        case kFxParamEnum: {
            int32_t v;
            if (!parseInteger(text, v)) return refuse();
            p->current->integer = v;
            return true;
        }
        case kFxParamDouble: {
            double v;
            if (!parseReal(text, v)) return refuse();
            p->current->real = v;
            return true;
        }
        // Any other kind is refused here and cannot be set from text.
        default:
            error = "parameter " + std::to_string(id) + " (\"" + toUtf8(p->name) +
                    "\") is Opaque: its bytes come from a file";
            return false;
    }
}

namespace {
HostParameter* expectKind(HostParamSet& set, int32_t id, int32_t kind, std::string& error) {
    HostParameter* p = set.find(id);
    if (!p) {
        error = "unknown parameter id " + std::to_string(id);
        return nullptr;
    }
    if (p->kind != kind) {
        error = "parameter " + std::to_string(id) + " (\"" + toUtf8(p->name) + "\") is " + p->kindName() + ", not " +
                paramKindName(kind);
        return nullptr;
    }
    return p;
}
}  // namespace

bool HostedEffect::setBool(int32_t id, bool value, std::string& error) {
    HostParameter* p = expectKind(*paramSet_, id, kFxParamBool, error);
    if (p) p->current->integer = value ? 1 : 0;
    return p != nullptr;
}

bool HostedEffect::setLong(int32_t id, int32_t value, std::string& error) {
    HostParameter* p = expectKind(*paramSet_, id, kFxParamLong, error);
    if (p) p->current->integer = value;
    return p != nullptr;
}

bool HostedEffect::setDouble(int32_t id, double value, std::string& error) {
    HostParameter* p = expectKind(*paramSet_, id, kFxParamDouble, error);
    if (p) p->current->real = value;
    return p != nullptr;
}

bool HostedEffect::setEnum(int32_t id, int32_t value, std::string& error) {
    HostParameter* p = expectKind(*paramSet_, id, kFxParamEnum, error);
    if (p) p->current->integer = value;
    return p != nullptr;
}

bool HostedEffect::setOpaque(int32_t id, const std::vector<uint8_t>& bytes, std::string& error) {
    HostParameter* p = expectKind(*paramSet_, id, kFxParamOpaque, error);
    if (p) p->current->bytes = bytes;
    return p != nullptr;
}

void HostedEffect::setTiming(const RunTiming& timing) {
    timing_ = timing;
    // The start is frame 0, the duration is the time of frame frameCount and the current time is
    // firstFrame; frameCount 100 at 1001 ticks per frame gives a duration of 100100 ticks.
    paramSet_->startTime = timing.at(0);
    paramSet_->duration = timing.at(timing.frameCount);
    paramSet_->currentTime = timing.at(timing.firstFrame);
    settings_->state.currentTime = settings_->state.timeFieldOne = settings_->state.timeFieldTwo =
        timing.at(timing.firstFrame);
    settings_->state.currentFrame = int32_t(timing.firstFrame);
}

int32_t HostedEffect::startSequence() {
    // An effect without the sequence interface gives kFxNoInterface, and no call is made.
    auto sequence = fxQuery<IFxSequence>(effect_, IID_FxSequence);
    return sequence ? sequence->StartSequence(nullptr, nullptr) : kFxNoInterface;
}

int32_t HostedEffect::endSequence() {
    auto sequence = fxQuery<IFxSequence>(effect_, IID_FxSequence);
    return sequence ? sequence->EndSequence(nullptr, nullptr) : kFxNoInterface;
}

FrameResult HostedEffect::renderFrame(const std::vector<HostImage*>& inputs, int64_t frameNumber) {
    // The previous frame's output and inputs are given back and its scope closed before this
    // frame's objects are made.
    endFrame();
    frameScope_ = std::make_unique<HostScope>(host_.ledger(), "frame " + std::to_string(frameNumber));
    // The allocator is pointed at this frame's scope, and endFrame clears it again.
    allocator_->outputScope = frameScope_.get();

    FxTimeRecord now = timing_.at(frameNumber);
    paramSet_->currentTime = now;
    RenderState& state = settings_->state;
    state.currentTime = state.timeFieldOne = state.timeFieldTwo = now;
    state.currentFrame = int32_t(frameNumber);
    // Bounds and region of interest come from the first input only; with no first input they keep
    // their earlier values.
    if (!inputs.empty() && inputs[0]) {
        state.bounds = {0, 0, inputs[0]->spec().width, inputs[0]->spec().height};
        state.regionOfInterest = state.bounds;
    }

    std::vector<IFxImageRef*> refs;
    for (HostImage* image : inputs) {
        HostImageRef* ref = frameScope_->make<HostImageRef>(image);
        ref->setLabel("input reference " + std::to_string(refs.size()) + " of frame " + std::to_string(frameNumber));
        // The host holds each input reference for the frame, and endFrame gives it back.
        ref->hostAddRef();
        frameInputs_.push_back(ref);
        refs.push_back(ref);
    }
    // Begin, end and end again over refs, which must stay alive through the three calls below.
    FxInputList list{refs.data(), refs.data() + refs.size(), refs.data() + refs.size()};

    FrameResult result;
    IFxImageRef* output = nullptr;
    result.beginStatus = effect_->ProcessBegin(&output, &list, paramSet_, settings_, allocator_);
    // The output is adopted and recorded even when ProcessBegin fails, so endFrame gives it back
    // either way.
    if (output) {
        // The reference that came with the output is now the host's.
        if (HostImageRef* ours = host_.ledger().lookup<HostImageRef>(output)) ours->hostAdopt();
        frameOutput_ = output;
    }
    if (result.beginStatus != kFxOk) {
        result.error = "ProcessBegin returned status " + std::to_string(result.beginStatus);
        return result;
    }
    // Null when the pointer is not in the ledger or its object is not an image reference.
    HostImageRef* ours = host_.ledger().lookup<HostImageRef>(output);
    if (!output) {
        result.error = "ProcessBegin returned no output";
        return result;
    }
    if (!ours || !ours->image) {
        result.error = "ProcessBegin returned an output that the host's allocator did not make";
        return result;
    }
    result.output = ours->image;
    auto processStart = std::chrono::steady_clock::now();
    // Only Process is timed, and ProcessEnd runs whatever Process returned.
    result.processStatus = effect_->Process(output, &list, paramSet_, settings_, nullptr);
    result.processMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - processStart).count();
    result.endStatus = effect_->ProcessEnd(output, &list, paramSet_, settings_, nullptr);
    // A Process failure is reported in place of a ProcessEnd failure; the result is ok only when
    // neither failed.
    if (result.processStatus != kFxOk) result.error = "Process returned status " + std::to_string(result.processStatus);
    else if (result.endStatus != kFxOk) result.error = "ProcessEnd returned status " + std::to_string(result.endStatus);
    result.ok = result.error.empty();
    return result;
}

void HostedEffect::endFrame() {
    if (frameOutput_) {
        // A host-made output gives back the host's share; an output the host did not make is
        // released through its own Release.
        if (HostImageRef* ours = host_.ledger().lookup<HostImageRef>(frameOutput_)) ours->hostRelease();
        else frameOutput_->Release();
        frameOutput_ = nullptr;
    }
    for (HostImageRef* ref : frameInputs_) ref->hostRelease();
    frameInputs_.clear();
    allocator_->outputScope = nullptr;
    // Closing audits the frame's objects and buries any leaks before the scope is freed.
    if (frameScope_) frameScope_->close();
    frameScope_.reset();
}
