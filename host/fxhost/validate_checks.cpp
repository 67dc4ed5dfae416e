// The checks of `fxhost validate`. Each runs in a child process of its own (see cmd_validate.cpp):
// it loads the plug-in afresh, drives it as the editor would, and fails by throwing CheckFailure with
// one line saying what went wrong; a crash ends only that child.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "foundation/diagnostic_channel.h"
#include "foundation/guid.h"
#include "host/fxhost/plugin_account.h"
#include "host/fxhost/validate.h"
#include "host/utf8.h"

// --- what the checks share (validate.h) ---------------------------------------------------------

[[noreturn]] void fail(const std::string& message) { throw CheckFailure(message); }
// The caller builds the message before the call, even when the condition holds; on failure it
// becomes the CheckFailure text via fail.
void require(bool condition, const std::string& message) {
    if (!condition) fail(message);
}

std::string guidText(const FxGuid& g) { return formatGuidA(g); }

// The library is loaded, its effects are registered once, and every registered effect must carry a
// GUID. The GUIDs keep the host's registration order, which checkRegisterTwice relies on when it
// compares by index.
std::unique_ptr<Loaded> load(const std::string& path) {
    auto loaded = std::make_unique<Loaded>();
    std::string error;
    loaded->plugin = PluginLibrary::load(path, error);
    // A library that does not load fails with the loader's own error text.
    if (!loaded->plugin) fail(error);
    int32_t status = loaded->host.registerEffects(*loaded->plugin);
    require(status == kFxOk, "registerEffects returned status " + std::to_string(status));
    for (const RegisteredEffect& e : loaded->host.effects()) {
        require(e.hasGuid, "effect \"" + toUtf8(e.name) + "\" was registered without a GUID");
        loaded->guids.push_back(e.guid);
    }
    // Every check loops over the GUIDs, so an empty registration is refused here rather than
    // passing each check with nothing done.
    require(!loaded->guids.empty(), "registerEffects registered no effect");
    return loaded;
}

// Steps run in a fixed order: create, Initialize, then AllocateParameterSet. The first to fail
// throws with the GUID in front. The effect has no timing and no sequence started; callers add
// those where they need them.
std::unique_ptr<HostedEffect> start(Loaded& l, const FxGuid& guid) {
    std::string error;
    auto effect = l.host.createEffect(*l.plugin, guid, error);
    require(effect != nullptr, guidText(guid) + ": " + error);
    int32_t status = effect->initialize();
    require(status == kFxOk, guidText(guid) + ": Initialize returned status " + std::to_string(status));
    status = effect->allocateParameterSet();
    require(status == kFxOk, guidText(guid) + ": AllocateParameterSet returned status " + std::to_string(status));
    return effect;
}

void requireCleanReferences(TestHost& host) {
    auto problems = host.referenceProblems();
    // Both arguments are evaluated before the call, so front() is taken only when the list is not
    // empty. Only the first problem is reported.
    require(problems.empty(), problems.empty() ? "" : problems.front());
}

// Only the picture bytes of each row (width times bytes per pixel) are written. Any pitch padding
// keeps whatever makeImage left there, and renderChecked still compares it.
void fillPattern(HostImage& image, int32_t seed) {
    const ImageSpec& s = image.spec();
    int32_t bytes = s.bitDepth / 8;
    for (int32_t y = 0; y < s.height; ++y) {
        uint8_t* row = image.pictureRow(y);
        // The byte value wraps modulo 256. For example, x 1, y 2 and seed 0 give 7 + 26 = 33.
        // Different seeds give different frames.
        for (int32_t x = 0; x < s.width * bytes; ++x) row[x] = uint8_t(x * 7 + y * 13 + seed);
    }
}

// Gives text such as "64x48 (32 bits, pitch …, top origin)". The pitch shown is effectivePitch, so
// a packed spec with pitch 0 still shows a real row length.
std::string sizeText(const ImageSpec& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height) + " (" + std::to_string(s.bitDepth) +
           " bits, pitch " + std::to_string(s.effectivePitch()) + ", " + (s.origin == kTopLeft ? "top" : "bottom") +
           " origin)";
}

// One frame of `spec` through the effect; the source must come back untouched, padding included.
void renderChecked(Loaded& l, HostedEffect& effect, const ImageSpec& spec, int64_t frame) {
    // The snapshot covers memorySize, padding included. A plug-in writing anywhere into its
    // source, even between rows, fails the comparison after the render.
    HostImage* source = l.host.makeImage(spec);
    require(source != nullptr, "the host cannot make an image of " + sizeText(spec));
    fillPattern(*source, int32_t(frame));
    std::vector<uint8_t> before(source->buffer(), source->buffer() + source->memorySize());
    FrameResult r = effect.renderFrame(source, frame);
    require(r.ok, sizeText(spec) + ", frame " + std::to_string(frame) + ": " + r.error);
    // The output is inspected before endFrame is called.
    const ImageSpec& o = r.output->spec();
    require(o.width == spec.width && o.height == spec.height,
            sizeText(spec) + ": the output is " + std::to_string(o.width) + "x" + std::to_string(o.height));
    require(std::equal(before.begin(), before.end(), source->buffer()), sizeText(spec) + ": the source was written to");
    effect.endFrame();
}

// Builds an ImageSpec for the checks. Only 32-bit specs get kARGB32; other depths keep ImageSpec's
// default colour space.
ImageSpec specOf(int32_t width, int32_t height, int32_t pad, int32_t origin, int32_t bits) {
    ImageSpec s;
    s.width = width;
    s.height = height;
    s.bitDepth = bits;
    s.colorSpace = bits == 32 ? kARGB32 : s.colorSpace;
    s.origin = origin;
    // Pad 0 leaves pitch 0 (packed). Otherwise the row bytes are rounded up to a multiple of 4 and
    // pad is added: 15 pixels at 32 bits give 60 + 28 = 88, and 33 pixels at 24 bits give 99,
    // rounded to 100.
    s.pitch = pad ? (width * bits / 8 + 3) / 4 * 4 + pad : 0;
    return s;
}

namespace {

// --- the checks -------------------------------------------------------------------------------

std::string checkExports(const std::string& path) {
    // Success rests only on PluginLibrary::load returning a library. The note names the two
    // exports as the check reports them.
    std::string error;
    auto plugin = PluginLibrary::load(path, error);
    require(plugin != nullptr, error);
    return "\"_registerEffects@8\" and \"_createEffect@4\" found";
}

// What the plug-in says of the modules and descriptors it hosts, in its diagnostic log (the parent
// switched it on for this child): a descriptor that cannot be read fails, notes pass.
std::string checkSetup(const std::string& path) {
    // The plug-in is loaded and registered first, so its diagnostic log holds what registration
    // wrote. An unset variable is read as "".
    auto l = load(path);
    const char* log = std::getenv(kDiagnosticLogVariable);
    const PluginAccount account = pluginAccountIn(log ? log : "");
    // Joins lines with " | ", so {"a", "b"} gives "a | b".
    auto joined = [](const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += (text.empty() ? "" : " | ") + line;
        return text;
    };
    const size_t errors = account.descriptorErrors.size();
    // The plural follows the count: one error gives "1 descriptor error: …", two give "2
    // descriptor errors: …".
    if (errors)
        fail(std::to_string(errors) + " descriptor error" + (errors > 1 ? "s" : "") + ": " +
             joined(account.descriptorErrors));
    if (!account.notes.empty()) return "note: " + joined(account.notes);
    return std::to_string(l->guids.size()) + " effect(s); nothing to note";
}

// GUIDs are compared pairwise first. Then the host's list is copied by value, because the second
// registerEffects may change the list that effects() returns.
std::string checkRegisterTwice(const std::string& path) {
    auto l = load(path);
    size_t n = l->guids.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            require(!(l->guids[i] == l->guids[j]), "two effects share the GUID " + guidText(l->guids[i]));
    const std::vector<RegisteredEffect> first = l->host.effects();
    int32_t status = l->host.registerEffects(*l->plugin);
    require(status == kFxOk, "the second registerEffects returned status " + std::to_string(status));
    const auto& second = l->host.effects();
    require(second.size() == n, "the second registerEffects registered " + std::to_string(second.size()) +
                                    " effect(s), the first " + std::to_string(n));
    // Effects are compared by position, so the second registration must give the same effects in
    // the same order, not just the same set.
    for (size_t i = 0; i < n; ++i)
        require(first[i].guid == second[i].guid && first[i].name == second[i].name,
                "the second registerEffects described effect " + std::to_string(i) + " differently");
    return std::to_string(n) + " effect(s), the same both times";
}

std::string checkCreate(const std::string& path) {
    auto l = load(path);
    for (const FxGuid& g : l->guids) {
        // createEffect is called directly, without the host's wrapper, so the counts seen are the
        // plug-in's alone. A new object must report 0, and AddRef/Release must take it to 1 and
        // back to 0.
        IFxEffect* e = l->plugin->createEffect()(&g);
        require(e != nullptr, "createEffect(" + guidText(g) + ") returned null");
        require(e->GetRefCount() == 0,
                "a new effect starts with a count of " + std::to_string(e->GetRefCount()) + ", not 0");
        require(e->AddRef() == 1, "AddRef of a new effect did not return 1");
        require(e->Release() == 0, "the last Release did not return 0");
    }
    // A fixed GUID that the checks use as one the plug-in did not register.
    FxGuid unknown{0x0BADF00D, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
    // An unknown GUID may be refused or answered with a working effect (a plug-in with one effect
    // may make it whatever is asked), but not with a broken object.
    IFxEffect* e = l->plugin->createEffect()(&unknown);
    // After its last Release, e is used at the return only as a flag for the note; it is never
    // dereferenced again.
    if (e) {
        require(e->GetRefCount() == 0 && e->AddRef() == 1 && e->Release() == 0,
                "createEffect of an unknown GUID returned an object whose count is not 0, 1, 0");
    }
    return std::to_string(l->guids.size()) + " effect(s) created; unknown GUID " +
           (e ? "answered with an effect" : "refused");
}

std::string checkQueryInterface(const std::string& path) {
    // Each effect is AddRef'd once so its count is 1. A successful QueryInterface must raise it to
    // 2, and releasing the returned interface brings it back to 1 before the next identifier.
    static const FxGuid known[] = {IID_FxBase,      IID_FxEffect,      IID_FxSequence,    IID_FxCapability,
                                   IID_FxDialog1,   IID_FxDialog2,     IID_FxHostInfo,    IID_FxDescriptorOptions,
                                   IID_FxParameter, IID_FxDoubleRange, IID_FxDoubleValue, IID_FxOpaqueValue,
                                   IID_FxEnumList,  IID_FxEnumValue,   IID_FxBoolValue,   IID_FxLongRange,
                                   IID_FxLongValue, IID_FxOutputAlloc, IID_FxImageFormat};
    static const FxGuid unknown{0x0BADF00D, 0xAAAA, 0xBBBB, {9, 8, 7, 6, 5, 4, 3, 2}};
    auto l = load(path);
    size_t answered = 0;
    for (const FxGuid& g : l->guids) {
        IFxEffect* e = l->plugin->createEffect()(&g);
        require(e != nullptr, "createEffect(" + guidText(g) + ") returned null");
        e->AddRef();
        for (const FxGuid& iid : known) {
            // A non-null starting value, so a refusal that does not clear the out pointer is
            // caught.
            void* out = reinterpret_cast<void*>(uintptr_t(1));
            int32_t status = e->QueryInterface(&iid, &out);
            if (status == kFxOk) {
                require(out != nullptr, guidText(iid) + ": status 0 with a null interface");
                require(e->GetRefCount() == 2,
                        guidText(iid) + ": a successful QueryInterface did not add one reference");
                static_cast<IFxUnknown*>(out)->Release();
                ++answered;
            } else {
                require(out == nullptr, guidText(iid) + ": a refused QueryInterface left its out pointer set");
                require(e->GetRefCount() == 1, guidText(iid) + ": a refused QueryInterface changed the count");
            }
            // Refusing other known interfaces is allowed, but every effect must answer for its own
            // effect interface.
            if (iid == IID_FxEffect) require(status == kFxOk, "QueryInterface for the effect interface was refused");
        }
        void* out = reinterpret_cast<void*>(uintptr_t(1));
        int32_t status = e->QueryInterface(&unknown, &out);
        // The unknown identifier must be refused and must leave out null. The count must then
        // still be 1 and drop to 0 on the last Release.
        require(status != kFxOk && out == nullptr,
                "QueryInterface for an unknown identifier answered with status " + std::to_string(status));
        require(e->GetRefCount() == 1, "the reference count is " + std::to_string(e->GetRefCount()) + ", not 1");
        require(e->Release() == 0, "the last Release did not return 0");
    }
    return std::to_string(answered) + " known interface(s) answered; unknown identifier refused";
}

std::string checkReferences(const std::string& path) {
    auto l = load(path);
    for (const FxGuid& g : l->guids) {
        auto effect = start(*l, g);
        IFxEffect* e = effect->effect();
        uint32_t base = e->GetRefCount();
        // The count starts from whatever the host wrapper already holds. With base 1, AddRef must
        // return 2, 3, 4 and Release 3, 2, 1.
        for (int i = 1; i <= 3; ++i) require(e->AddRef() == base + uint32_t(i), "AddRef did not count up by one");
        for (int i = 2; i >= 0; --i) require(e->Release() == base + uint32_t(i), "Release did not count down by one");
        RunTiming timing;
        timing.frameCount = 3;
        effect->setTiming(timing);
        effect->startSequence();
        for (int64_t k = 0; k < 3; ++k) renderChecked(*l, *effect, specOf(64, 48), k);
        effect->endSequence();
        // Destroying the wrapper must give back every reference the effect took on host objects
        // during the three frames.
        effect.reset();
        requireCleanReferences(l->host);
    }
    return "counts balanced; every host reference given back";
}

// Does not use start, so each effect is released right after Initialize, with no parameter set.
std::string checkInitialize(const std::string& path) {
    auto l = load(path);
    for (const FxGuid& g : l->guids) {
        std::string error;
        auto effect = l->host.createEffect(*l->plugin, g, error);
        require(effect != nullptr, error);
        int32_t status = effect->initialize();
        require(status == kFxOk, guidText(g) + ": Initialize returned status " + std::to_string(status));
        effect.reset();  // released without a parameter set or a frame
        requireCleanReferences(l->host);
    }
    return "0 for every effect; released right after";
}

// Parameter ids must be unique within each effect. A second instance then tries
// AllocateParameterSet with a null factory.
std::string checkParameterSet(const std::string& path) {
    auto l = load(path);
    size_t parameters = 0;
    for (const FxGuid& g : l->guids) {
        auto effect = start(*l, g);
        const auto& list = effect->paramSet().parameters();
        parameters += list.size();
        for (size_t i = 0; i < list.size(); ++i)
            for (size_t j = i + 1; j < list.size(); ++j)
                require(list[i]->id != list[j]->id,
                        guidText(g) + ": two parameters with id " + std::to_string(list[i]->id));
        effect.reset();
        // Without a factory the plug-in can make no parameter: it must refuse or make none, not crash.
        std::string error;
        effect = l->host.createEffect(*l->plugin, g, error);
        require(effect != nullptr, error);
        // The statuses of Initialize and of the null-factory call are ignored. Only a crash or a
        // leaked host reference fails this part.
        effect->initialize();
        effect->effect()->AllocateParameterSet(&effect->paramSet(), nullptr);
        effect.reset();
        requireCleanReferences(l->host);
    }
    return std::to_string(parameters) + " parameter(s) with a factory; no factory handled";
}

std::string checkEmptyInputs(const std::string& path) {
    auto l = load(path);
    std::string statuses;
    for (const FxGuid& g : l->guids) {
        auto effect = start(*l, g);
        // An empty inputs list; r.ok is not required. Only ProcessBegin's status is recorded, one
        // per effect, for the note.
        FrameResult r = effect->renderFrame(std::vector<HostImage*>{}, 0);
        statuses += (statuses.empty() ? "" : ", ") + std::to_string(r.beginStatus);
        effect.reset();
        requireCleanReferences(l->host);
    }
    return "ProcessBegin answered " + statuses;
}

std::string checkSizes(const std::string& path) {
    // The sizes run from a single pixel to full HD, and 360/361 straddle the 360-pixel preview
    // width that session.h names. Each size is tried with two pads and two origins: 24 frames per
    // effect.
    static const int32_t sizes[][2] = {{1, 1}, {15, 15}, {16, 9}, {360, 288}, {361, 288}, {1920, 1080}};
    auto l = load(path);
    int frames = 0;
    for (const FxGuid& g : l->guids) {
        auto effect = start(*l, g);
        RunTiming timing;
        timing.frameCount = 100;
        effect->setTiming(timing);
        effect->startSequence();
        // frames keeps counting across effects, so the second effect's frame numbers start at 24,
        // and the note's total is 24 times the effect count.
        for (const auto& s : sizes)
            for (int32_t pad : {0, 28})
                for (int32_t origin : {kTopLeft, kBottomLeft})
                    renderChecked(*l, *effect, specOf(s[0], s[1], pad, origin), frames++);
        effect->endSequence();
        effect.reset();
        requireCleanReferences(l->host);
    }
    return std::to_string(frames) + " frames: 6 sizes, packed and padded pitches, both origins";
}

std::string check24Bit(const std::string& path) {
    auto l = load(path);
    std::string outcome;
    for (const FxGuid& g : l->guids) {
        auto effect = start(*l, g);
        // 33 pixels at 24 bits make 99-byte rows, not a multiple of 4. Refusing is allowed, but
        // the source must come back unchanged either way.
        ImageSpec spec = specOf(33, 17, 0, kTopLeft, 24);
        HostImage* source = l->host.makeImage(spec);
        require(source != nullptr, "the host cannot make a 24-bit image");
        fillPattern(*source, 5);
        std::vector<uint8_t> before(source->buffer(), source->buffer() + source->memorySize());
        FrameResult r = effect->renderFrame(source, 0);
        require(std::equal(before.begin(), before.end(), source->buffer()), "the 24-bit source was written to");
        outcome += std::string(outcome.empty() ? "" : ", ") + (r.ok ? "processed" : "refused (" + r.error + ")");
        effect.reset();
        requireCleanReferences(l->host);
    }
    return "no crash: " + outcome;
}

std::string checkParameterValues(const std::string& path) {
    auto l = load(path);
    int frames = 0;
    for (const FxGuid& g : l->guids) {
        auto effect = start(*l, g);
        RunTiming timing;
        timing.frameCount = 1000;
        effect->setTiming(timing);
        for (HostParameter* p : effect->paramSet().parameters()) {
            HostValue& v = *p->current;
            // The parameter's current value is changed in place, and all three fields are saved.
            // After the parameter's frames they are put back, so each later parameter is tried
            // with the others at their defaults.
            const int32_t savedInteger = v.integer;
            const double savedReal = v.real;
            const std::vector<uint8_t> savedBytes = v.bytes;
            std::vector<double> values;
            switch (p->kind) {
                case kFxParamDouble: {
                    const auto& r = p->doubleRange;
                    // Both ends, the middle, one past each end, and two far values.
                    values = {r.minimum, r.maximum, (r.minimum + r.maximum) / 2, r.minimum - 1, r.maximum + 1,
                              -1e6,      1e6};
                    break;
                }
                case kFxParamLong: {
                    const auto& r = p->longRange;
                    // The midpoint is min/2 + max/2, so min + max cannot overflow: -2147483648 and
                    // 2147483647 give -1073741824 + 1073741823 = -1.
                    values = {double(r.minimum),
                              double(r.maximum),
                              double(r.minimum / 2 + r.maximum / 2),
                              double(r.minimum) - 1,
                              double(r.maximum) + 1,
                              -1e6,
                              1e6};
                    break;
                }
                // For enums: the first and last entries, one before the first, one past the last
                // (entryCount), and a far value. Bools get 0, 1 and two values outside them.
                case kFxParamEnum: values = {0, double(p->entryCount - 1), -1, double(p->entryCount), 1e6}; break;
                case kFxParamBool: values = {0, 1, 2, -1}; break;
                default: break;
            }
            for (double value : values) {
                // Integers are clamped before the cast so that maximum + 1 or ±1e6 cannot exceed
                // int32: 2147483648.0 becomes 2147483647.
                if (p->kind == kFxParamDouble) v.real = value;
                else v.integer = int32_t(std::clamp(value, -2147483648.0, 2147483647.0));
                renderChecked(*l, *effect, specOf(48, 32), frames++);
            }
            if (p->kind == kFxParamOpaque) {
                size_t declared = savedBytes.size();
                // Opaque blocks are tried at sizes 0, 1, declared − 1 (2 when nothing is
                // declared), declared, and declared + 16. A declared size of 8 gives 0, 1, 7, 8,
                // 24.
                for (size_t size : {size_t(0), size_t(1), declared > 0 ? declared - 1 : 2, declared, declared + 16}) {
                    v.bytes.assign(size, 0);
                    for (size_t i = 0; i < size; ++i) v.bytes[i] = uint8_t(i * 37 + 11);
                    // The first pointer-sized bytes of a filter's block may be a pointer it owns: keep them null.
                    std::fill(v.bytes.begin(), v.bytes.begin() + std::min(size, sizeof(void*)), 0);
                    renderChecked(*l, *effect, specOf(48, 32), frames++);
                }
            }
            v.integer = savedInteger;
            v.real = savedReal;
            v.bytes = savedBytes;
        }
        effect.reset();
        requireCleanReferences(l->host);
    }
    return std::to_string(frames) + " frames with values at, inside and outside the ranges";
}

std::string checkInstances(const std::string& path) {
    auto l = load(path);
    std::vector<std::unique_ptr<HostedEffect>> effects;
    // Three instances per effect are all started before any frame. Every round then passes one
    // frame through each instance in turn.
    for (const FxGuid& g : l->guids)
        for (int i = 0; i < 3; ++i) {
            effects.push_back(start(*l, g));
            RunTiming timing;
            timing.frameCount = 4;
            effects.back()->setTiming(timing);
            effects.back()->startSequence();
        }
    // The width grows by one each round (40 to 43), so frame sizes change within one sequence
    // while the other instances run between them.
    for (int64_t k = 0; k < 4; ++k)
        for (auto& e : effects) renderChecked(*l, *e, specOf(40 + int32_t(k), 30), k);
    for (auto& e : effects) e->endSequence();
    size_t n = effects.size();
    effects.clear();
    requireCleanReferences(l->host);
    return std::to_string(n) + " instances alive at once, frames interleaved";
}

std::string checkThreads(const std::string& path) {
    constexpr int kThreads = 4, kFrames = 12;
    // One host per thread (the test host is not shared between threads); the plug-in is shared.
    std::vector<std::unique_ptr<Loaded>> hosts;
    for (int t = 0; t < kThreads; ++t) hosts.push_back(load(path));
    std::vector<std::string> errors(kThreads);
    std::vector<std::thread> threads;
    // Each thread writes only its own slot of errors and uses only its own Loaded. The vectors are
    // not resized once the threads start.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            try {
                Loaded& l = *hosts[t];
                for (const FxGuid& g : l.guids) {
                    auto effect = start(l, g);
                    RunTiming timing;
                    timing.frameCount = kFrames;
                    effect->setTiming(timing);
                    for (int64_t k = 0; k < kFrames; ++k) renderChecked(l, *effect, specOf(320, 240), k);
                }
            } catch (const std::exception& e) {
                // Exceptions are caught inside the thread: one escaping a std::thread function
                // calls std::terminate. Its text is reported after the join.
                errors[t] = e.what();
            }
        });
    // All threads end before the results and the hosts' references are examined.
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) require(errors[t].empty(), "thread " + std::to_string(t) + ": " + errors[t]);
    for (auto& l : hosts) requireCleanReferences(l->host);
    return std::to_string(kThreads) + " threads, one instance of each effect each";
}

}  // namespace

const std::vector<ValidateCheck>& validateChecks() {
    // Built once on the first call. Only the threads check sets needsConcurrentCalls.
    static const std::vector<ValidateCheck> checks = {
        {"exports", "the library loads and has both exports", checkExports, false},
        {"setup", "what the plug-in says of the filter modules and descriptors it hosts", checkSetup, false},
        {"register-twice", "registerEffects twice: status 0, the same effects, distinct GUIDs", checkRegisterTwice,
         false},
        {"create", "createEffect for every registered GUID and for an unknown one", checkCreate, false},
        {"query-interface", "QueryInterface for every known and an unknown identifier", checkQueryInterface, false},
        {"references", "AddRef and Release balanced, no host reference kept", checkReferences, false},
        {"initialize", "Initialize", checkInitialize, false},
        {"parameter-set", "AllocateParameterSet with and without a factory", checkParameterSet, false},
        {"empty-inputs", "ProcessBegin with an empty inputs list", checkEmptyInputs, false},
        {"sizes", "Process on 1x1 to 1920x1080, padded pitches, both origins", checkSizes, false},
        {"24-bit", "Process on a 24-bit image", check24Bit, false},
        {"parameter-values", "parameter values at, inside and outside their ranges", checkParameterValues, false},
        {"instances", "several instances at once", checkInstances, false},
        {"threads", "several threads at once", checkThreads, true},
        {"session", "clips of three sizes, previews between frames, two instances, both origins", checkSession, false},
    };
    return checks;
}
