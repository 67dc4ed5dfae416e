#pragma once
// The bridge's effects run inside the test program: the bridge's code is linked in, a folder is laid
// out with copies of the probe filter module and their descriptors, and discovery runs on it once
// per process. Effects are then created and driven through the test host.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/effects.h"
#include "host/test_host.h"
#include "tests/bridge_effects/probe_journal.h"

// The probe copies in the folder, by file name without extension; each has a descriptor of the same
// name among the fixtures and an effect GUID {B7E1A000-0000-4000-8000-0000000000NN}.
struct ProbeModule {
    const char* name;
    int guidNumber;
};
inline constexpr ProbeModule kProbeModules[] = {
    {"probe_custom", 1},
    {"probe_inplace", 2},
    {"probe_highres", 3},
    {"probe_nopreview", 4},
    {"probe_startfrm", 5},
    {"probe_initscn", 6},
    {"probe_single", 7},
    {"probe_force", 8},
    {"probe_window", 9},
    {"probe_studio", 10},
    {"probe_liquid", 11},
    {"bare", 12},
    // Init data that raises in initProc, or in paramProc, from the start; a copy for the
    // floating-point tests (a module's changed floating-point state is reported once).
    {"probe_initfault", 13},
    {"probe_paramfault", 14},
    {"probe_fpu", 15},
    // BottomLineFirst, writing a separate output and in place.
    {"probe_upright", 16},
    {"probe_upright_inplace", 17},
    // A descriptor that says the module gives its output the source's alpha itself.
    {"probe_alpha", 18},
};

FxGuid probeGuid(int number);
const std::wstring& effectsFolder();
// Lays out the folder and runs discovery (once per process).
void prepareBridgeFolder();
// The bridge's diagnostic log in the folder. A test program that reads it points KORVEX_LOG there
// before the bridge first logs (the log is silent otherwise); takeBridgeLog gives what the bridge
// wrote since the last call.
std::wstring bridgeLogPath();
std::string takeBridgeLog();
// The journal of the probe copy `name` as loaded by discovery.
ProbeJournal* journalOf(const char* name);
PluginLibrary& bridgePlugin();

// Reads the calls a probe copy recorded since the last read: "init start run end deinit ...".
class CallTrace {
public:
    explicit CallTrace(const char* module) : journal_(journalOf(module)), mark_(journal_ ? journal_->count : 0) {}
    std::string take();
    const ProbeCall* last(const char* proc) const;  // the latest call of that procedure, or null
    ProbeJournal* journal() const { return journal_; }

private:
    ProbeJournal* journal_;
    int mark_;
};

// A host with the bridge registered, and helpers to make effects.
class BridgeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { prepareBridgeFolder(); }
    void TearDown() override { EXPECT_EQ(host.referenceReport(), ""); }

    std::unique_ptr<HostedEffect> make(const char* module, bool allocate = true);
    HostImage* image(int32_t width, int32_t height, int32_t pitch = 0, int32_t origin = kTopLeft, int32_t depth = 32);
    // One frame through Process with chosen source and destination images (no ProcessBegin), as the
    // host would after making the output.
    int32_t process(HostedEffect& effect, HostImage* source, HostImage* destination, int32_t frame);
    std::vector<uint8_t> probeData(uint32_t behaviour, uint32_t paramFlags, int32_t configResult = 0);

    TestHost host;
    std::string error;
};
