#pragma once
// The test host: loads an editor plug-in and drives it as the editor does.
//
//   std::string error;
//   auto plugin = PluginLibrary::load("Orlenta.fex", error);       // or PluginLibrary::fromFunctions(...)
//   TestHost host;
//   host.registerEffects(*plugin);                                 // host.effects(): what was registered
//   FxGuid guid; host.findEffect("Orlenta", guid, error);          // GUID text, exact name or index
//   auto effect = host.createEffect(*plugin, guid, error);
//   effect->initialize(); effect->allocateParameterSet();
//   effect->setValue(3, "1", error);                               // or setLong/setBool/...
//   HostImage* source = host.makeImage({.width = 64, .height = 32});
//   effect->setTiming({25, 1, 0, 10});                             // rate, first frame, frame count
//   effect->startSequence();
//   FrameResult r = effect->renderFrame(source, 0);                // r.output: the output image
//   effect->endSequence();
//   effect.reset();                                                // releases the effect, audits
//   EXPECT_EQ(host.referenceReport(), "");                         // leaks and over-releases
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/host_interface.h"
#include "host/host_objects.h"
#include "host/ref_ledger.h"

// A plug-in library with its two exports.
class PluginLibrary {
public:
    // Loads the library at `path` (UTF-8). Null with a one-line `error` when the file is missing, is
    // not a library, or lacks "_registerEffects@8" or "_createEffect@4".
    static std::unique_ptr<PluginLibrary> load(const std::string& path, std::string& error);
    // A plug-in linked into the calling program.
    static std::unique_ptr<PluginLibrary> fromFunctions(FxRegisterEffectsFn registerEffects,
                                                        FxCreateEffectFn createEffect);
    ~PluginLibrary();  // unloads a loaded library
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    FxRegisterEffectsFn registerEffects() const { return register_; }
    FxCreateEffectFn createEffect() const { return create_; }
    const std::string& path() const { return path_; }

private:
    PluginLibrary() = default;
#ifdef _WIN32
    void* module_ = nullptr;  // HMODULE of a loaded library; only the Windows build loads libraries
#endif
    FxRegisterEffectsFn register_ = nullptr;
    FxCreateEffectFn create_ = nullptr;
    std::string path_;
};

// Frame timing of a run. Frame k of the run is numbered firstFrame + k. The editor's time base: for
// a rate NUM/1, 1000 ticks per frame and 1000 × NUM ticks per second; for NUM/DEN with DEN > 1, NUM
// ticks per second and DEN ticks per frame.
struct RunTiming {
    int32_t rateNum = 25;
    int32_t rateDen = 1;
    int64_t firstFrame = 0;
    int64_t frameCount = 1;

    int64_t ticksPerSecond() const;
    int64_t ticksPerFrame() const;
    FxTimeRecord at(int64_t frameNumber) const;  // the time of a frame number
};

struct FrameResult {
    int32_t beginStatus = kFxOk;
    int32_t processStatus = kFxOk;
    int32_t endStatus = kFxOk;
    bool ok = false;              // all three calls made and returned 0, and an output image exists
    std::string error;            // one line when !ok
    HostImage* output = nullptr;  // the output's image, alive until the next frame or endFrame()
    double processMs = 0;         // how long the Process call took, in milliseconds
};

class HostedEffect;

class TestHost {
public:
    TestHost();
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // Calls the plug-in's registerEffects with this host's registrar and descriptor; returns its status.
    int32_t registerEffects(const PluginLibrary& plugin);
    const std::vector<RegisteredEffect>& effects() const;
    HostRegistrar& registrar() { return *registrar_; }
    HostDescriptor& descriptor() { return *descriptor_; }

    // EFFECT as fxhost takes it: a GUID in braces, an exact effect name, or a position in effects().
    bool findEffect(const std::string& key, FxGuid& guid, std::string& error) const;

    // Calls createEffect(guid) and takes the host's reference. Null with `error` when the plug-in
    // returns null.
    std::unique_ptr<HostedEffect> createEffect(const PluginLibrary& plugin, const FxGuid& guid, std::string& error);

    // An image owned by the host until the host ends; null when the image description is not valid.
    HostImage* makeImage(const ImageSpec& spec);

    // Reference problems so far, one per line: host references a plug-in took and did not give back
    // (objects whose life has ended, and the host's own images now), and references released once
    // too often. Empty when all is well.
    std::string referenceReport();
    std::vector<std::string> referenceProblems();

    RefLedger& ledger() { return ledger_; }
    HostScope& scope() { return *scope_; }

private:
    RefLedger ledger_;
    std::unique_ptr<HostScope> scope_;
    HostRegistrar* registrar_;
    HostDescriptor* descriptor_;
};

// One effect instance with its own parameter set, render settings and allocator.
class HostedEffect {
public:
    HostedEffect(TestHost& host, IFxEffect* effect, const FxGuid& guid);
    // Retires the last frame, releases the host's references to the effect, then to the parameter
    // set and its parameters, and audits them all.
    ~HostedEffect();
    HostedEffect(const HostedEffect&) = delete;
    HostedEffect& operator=(const HostedEffect&) = delete;

    IFxEffect* effect() { return effect_; }
    const FxGuid& guid() const { return guid_; }
    int32_t initialize();
    int32_t allocateParameterSet();  // with this instance's parameter set and factory

    HostParamSet& paramSet() { return *paramSet_; }
    HostParamFactory& factory() { return *factory_; }
    HostRenderSettings& renderSettings() { return *settings_; }
    HostAllocator& allocator() { return *allocator_; }
    HostWindowSource& windowSource() { return *window_; }

    // Values as the editor's user sets them. False with `error` for an unknown id or a value that
    // does not fit the parameter's kind. setValue parses text by kind: Bool 0/1/true/false, Long
    // and Enum integers, Double numbers.
    bool setValue(int32_t id, const std::string& text, std::string& error);
    bool setBool(int32_t id, bool value, std::string& error);
    bool setLong(int32_t id, int32_t value, std::string& error);
    bool setDouble(int32_t id, double value, std::string& error);
    bool setEnum(int32_t id, int32_t value, std::string& error);
    bool setOpaque(int32_t id, const std::vector<uint8_t>& bytes, std::string& error);

    // Sets the parameter set's start time (0) and duration (the whole run) and the time base.
    void setTiming(const RunTiming& timing);
    const RunTiming& timing() const { return timing_; }

    // Through the effect's sequence interface; kFxNoInterface when it has none.
    int32_t startSequence();
    int32_t endSequence();

    // One frame: sets the times of frame `frameNumber`, calls ProcessBegin with `inputs` (a null
    // entry is an input without an image) and this instance's allocator, then Process and ProcessEnd
    // on the output it made. A failing ProcessBegin, or one that gives no output, ends the frame there.
    FrameResult renderFrame(const std::vector<HostImage*>& inputs, int64_t frameNumber);
    FrameResult renderFrame(HostImage* source, int64_t frameNumber) {
        return renderFrame(std::vector<HostImage*>{source}, frameNumber);
    }
    // Gives back the last frame's references and audits its objects (renderFrame does it for the
    // previous frame).
    void endFrame();

private:
    TestHost& host_;
    IFxEffect* effect_;
    FxGuid guid_;
    RunTiming timing_;
    std::unique_ptr<HostScope> scope_;
    std::unique_ptr<HostScope> frameScope_;
    HostParamSet* paramSet_;
    HostParamFactory* factory_;
    HostRenderSettings* settings_;
    HostAllocator* allocator_;
    HostWindowSource* window_;
    IFxImageRef* frameOutput_ = nullptr;  // the output handed over by ProcessBegin, with its reference
    std::vector<HostImageRef*> frameInputs_;
};
