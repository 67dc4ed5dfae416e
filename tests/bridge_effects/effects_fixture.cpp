/*
 * Runs the bridge inside the test program and drives its effects. prepareBridgeFolder copies the
 * probe binaries and their descriptors into a temp folder for this process and runs discovery on
 * it once. make turns a module name into its GUID through kProbeModules, then creates and
 * initialises the effect and can allocate its parameter set. takeBridgeLog and CallTrace each keep
 * a read position, so every call returns only what is new since the last one.
 */
#include "tests/bridge_effects/effects_fixture.h"

#include <cstdio>
#include <cstring>

#include "bridge/discovery.h"
#include "tests/support/win_child.h"

namespace {

// Widens byte by byte, so only ASCII names come through unchanged.
std::wstring widen(const char* s) { return std::wstring(s, s + std::strlen(s)); }

// Adapters that let PluginLibrary reach the linked-in bridge the same way it reaches a loaded
// plugin's entry points.
int32_t FXCALL registerInProcess(IFxRegistrar* r, IFxEffectDescriptor* d) { return registerBridgeEffects(r, d); }
IFxEffect* FXCALL createInProcess(const FxGuid* g) { return createBridgeEffect(g); }

}  // namespace

// Only the last byte varies: number 12 gives {B7E1A000-0000-4000-8000-00000000000C}.
FxGuid probeGuid(int number) {
    return FxGuid{0xB7E1A000, 0x0000, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, uint8_t(number)}};
}

const std::wstring& effectsFolder() {
    // Built once; the process id keeps test programs running at the same time out of each other's
    // folder.
    static const std::wstring folder = [] {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        return std::wstring(temp) + L"fx_effects_" + std::to_wstring(GetCurrentProcessId());
    }();
    return folder;
}

void prepareBridgeFolder() {
    // Every call after the first returns at once, so later suites reuse the same copies and
    // discovery.
    static bool done = false;
    if (done) return;
    done = true;
    const std::wstring from = testProgramDir();
    const std::wstring to = effectsFolder();
    CreateDirectoryW(to.c_str(), nullptr);
    for (const ProbeModule& m : kProbeModules) {
        const std::wstring name = widen(m.name);
        // Each name except "bare" is a copy of the same probe.vdf, told apart only by its file
        // name and its descriptor.
        const std::wstring binary = name == L"bare" ? L"probe_bare.vdf" : L"probe.vdf";
        CopyFileW((from + binary).c_str(), (to + L"\\" + name + L".vdf").c_str(), FALSE);
        CopyFileW((from + L"effects_fixtures\\" + name + L".XML").c_str(), (to + L"\\" + name + L".XML").c_str(),
                  FALSE);
    }
    runDiscovery(GetModuleHandleW(nullptr), to + L"\\Korvex.fex");
}

std::wstring bridgeLogPath() { return effectsFolder() + L"\\bridge_log.txt"; }

std::string takeBridgeLog() {
    // Shared by all callers. If 100 bytes were logged and then 40 more, the second call skips 100
    // and returns the 40. A missing file returns empty text and leaves the offset where it was.
    static long read = 0;
    std::string text;
    FILE* f = _wfopen(bridgeLogPath().c_str(), L"rb");
    if (!f) return text;
    std::fseek(f, read, SEEK_SET);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    read += long(text.size());
    return text;
}

ProbeJournal* journalOf(const char* name) {
    const std::wstring path = effectsFolder() + L"\\" + widen(name) + L".vdf";
    // Finds the copy only if discovery already loaded it; this does not load it.
    HMODULE module = GetModuleHandleW(path.c_str());
    if (!module) return nullptr;
    auto fn = reinterpret_cast<ProbeJournalFn>(reinterpret_cast<void*>(GetProcAddress(module, "probeJournal")));
    return fn ? fn() : nullptr;
}

PluginLibrary& bridgePlugin() {
    static std::unique_ptr<PluginLibrary> plugin = PluginLibrary::fromFunctions(registerInProcess, createInProcess);
    return *plugin;
}

std::string CallTrace::take() {
    std::string s;
    // The marker text makes a trace comparison fail visibly instead of matching an empty
    // expectation.
    if (!journal_) return "(no journal)";
    // Moving mark_ forward here is what limits the next take to later calls.
    for (; mark_ < journal_->count; ++mark_) {
        if (!s.empty()) s += ' ';
        s += journal_->calls[mark_].proc;
    }
    return s;
}

const ProbeCall* CallTrace::last(const char* proc) const {
    if (!journal_) return nullptr;
    // Searching backwards makes the latest matching record win.
    for (int i = journal_->count - 1; i >= 0; --i)
        if (std::strcmp(journal_->calls[i].proc, proc) == 0) return &journal_->calls[i];
    return nullptr;
}

std::unique_ptr<HostedEffect> BridgeTest::make(const char* module, bool allocate) {
    int number = 0;
    // An unknown name leaves 0, a number that no entry in kProbeModules uses.
    for (const ProbeModule& m : kProbeModules)
        if (std::strcmp(m.name, module) == 0) number = m.guidNumber;
    auto effect = host.createEffect(bridgePlugin(), probeGuid(number), error);
    EXPECT_TRUE(effect) << error;
    if (!effect) return effect;
    EXPECT_EQ(effect->initialize(), kFxOk);
    if (allocate) {
        EXPECT_EQ(effect->allocateParameterSet(), kFxOk);
    }
    return effect;
}

HostImage* BridgeTest::image(int32_t width, int32_t height, int32_t pitch, int32_t origin, int32_t depth) {
    ImageSpec spec;
    spec.width = width;
    spec.height = height;
    spec.pitch = pitch;
    spec.origin = origin;
    spec.bitDepth = depth;
    // Any depth other than 32 is described as RGB24.
    if (depth != 32) spec.colorSpace = kRGB24;
    HostImage* i = host.makeImage(spec);
    EXPECT_NE(i, nullptr);
    return i;
}

int32_t BridgeTest::process(HostedEffect& effect, HostImage* source, HostImage* destination, int32_t frame) {
    HostImageRef* in = host.scope().make<HostImageRef>(source);
    HostImageRef* out = host.scope().make<HostImageRef>(destination);
    in->hostAddRef();
    out->hostAddRef();
    IFxImageRef* refs[1] = {in};
    FxInputList list{refs, refs + 1, refs + 1};
    effect.renderSettings().state.currentFrame = frame;
    // The frame is set both as the render state's frame and as the time from the effect's timing,
    // so the two agree.
    effect.paramSet().currentTime = effect.timing().at(frame);
    return effect.effect()->Process(out, &list, &effect.paramSet(), &effect.renderSettings(), nullptr);
}

std::vector<uint8_t> BridgeTest::probeData(uint32_t behaviour, uint32_t paramFlags, int32_t configResult) {
    ProbeData d{};
    d.behaviour = behaviour;
    d.paramFlags = paramFlags;
    d.configResult = configResult;
    std::vector<uint8_t> bytes(sizeof d);
    std::memcpy(bytes.data(), &d, sizeof d);
    return bytes;
}
