// Filter.vdf loaded as a host loads it: its entry points, the definition it registers, and its run
// procedure on host bitmaps, which must give the portable renderer's picture.
#include <windows.h>

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bridge/vdub_filter_interface.h"
#include "film_test_support.h"
#include "oldfilm/renderer.h"
#include "tests/support/plain_vbitmap.h"
#include "tests/support/win_child.h"

namespace {

// A host-side bitmap: the filter reads only the fields, never the virtual operations.
class TestBitmap : public PlainVBitmap {
public:
    TestBitmap(Picture& p, int depthBits = 32) {
        data = p.data();
        depth = depthBits;
        w = p.width;
        h = p.height;
        pitch = static_cast<PixOffset>(p.pitchBytes());
        modulo = pitch - 4 * w;
        size = pitch * h;
    }
};

// The host side of registration: records what the module tells it.
struct Registrar {
    static inline FilterDefinition stored{};
    static inline FilterModule* module = nullptr;
    static inline int length = 0;
    static inline bool refuse = false;
    static inline FilterDefinition* removed = nullptr;

    static FilterDefinition* VDCALL addFilter(FilterModule* fm, FilterDefinition* fd, int len) {
        module = fm;
        length = len;
        if (refuse) return nullptr;
        stored = *fd;
        return &stored;
    }
    static void VDCALL removeFilter(FilterDefinition* fd) { removed = fd; }
};

FilterFunctions hostFunctions() {
    FilterFunctions ff{};
    ff.addFilter = &Registrar::addFilter;
    ff.removeFilter = &Registrar::removeFilter;
    return ff;
}

// Threads of this process now.
int threadCount() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int n = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++n;
    CloseHandle(snapshot);
    return n;
}

int processors() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return static_cast<int>(info.dwNumberOfProcessors);
}

// `frames` frames of a clip through a run procedure on a new thread (its generator starts at 1).
std::vector<Picture> runFrames(FilterRunProc run, FilterActivation fa, OldFilmSettings& record, int w, int h,
                               int frames) {
    std::vector<Picture> out;
    const FilterFunctions ff{};
    std::thread([&] {
        Picture dst(w, h, 4, 0x77000000u);
        for (int f = 0; f < frames; ++f) {
            Picture src = makeClipFrame(w, h, f);
            TestBitmap srcBitmap(src), dstBitmap(dst);
            fa.filter_data = &record;
            fa.src = &srcBitmap;
            fa.dst = &dstBitmap;
            EXPECT_EQ(run(&fa, &ff), 0);
            out.push_back(dst);
        }
    }).join();
    return out;
}

// The same frames from the portable renderer on one thread.
std::vector<Picture> coreFrames(OldFilmSettings& record, int w, int h, int frames) {
    std::vector<Picture> out;
    std::thread([&] {
        OldFilmState state;
        Picture dst(w, h, 4, 0x77000000u);
        for (int f = 0; f < frames; ++f) {
            Picture src = makeClipFrame(w, h, f);
            renderOldFilm(state, src.data(), src.pitchBytes(), dst.data(), dst.pitchBytes(), w, h, record);
            out.push_back(dst);
        }
    }).join();
    return out;
}

// A copy of Filter.vdf under another name, loaded as a module of its own (with its own module-wide
// state) and registered; its definition is the one the host keeps. Unloaded and deleted at the end.
struct ModuleCopy {
    std::wstring path;
    HMODULE library = nullptr;
    FilterDefinition definition{};

    explicit ModuleCopy(const wchar_t* name) : path(testProgramDir() + name) {
        if (!CopyFileW((testProgramDir() + L"Filter.vdf").c_str(), path.c_str(), FALSE)) return;
        library = LoadLibraryW(path.c_str());
        if (library == nullptr) return;
        auto init = reinterpret_cast<FilterModuleInitProc>(
            reinterpret_cast<void*>(GetProcAddress(library, "VirtualdubFilterModuleInit2")));
        FilterFunctions ff = hostFunctions();
        FilterModule fm{};
        int version = 0, compatible = 0;
        if (init != nullptr && init(&fm, &ff, version, compatible) == 0) definition = Registrar::stored;
    }
    ~ModuleCopy() {
        if (library != nullptr) FreeLibrary(library);
        DeleteFileW(path.c_str());
    }
    // Gives the module back to the system now (it stays loaded while its worker holds it).
    void unload() {
        FreeLibrary(library);
        library = nullptr;
    }
    bool loaded() const { return GetModuleHandleW(path.c_str()) != nullptr; }
};

struct FilterModuleLibrary : ::testing::Test {
    static inline HMODULE library = nullptr;
    static inline FilterModuleInitProc init = nullptr;
    static inline FilterModuleDeinitProc deinit = nullptr;

    static void SetUpTestSuite() {
        library = LoadLibraryW((testProgramDir() + L"Filter.vdf").c_str());
        if (library == nullptr) return;
        init = reinterpret_cast<FilterModuleInitProc>(
            reinterpret_cast<void*>(GetProcAddress(library, "VirtualdubFilterModuleInit2")));
        deinit = reinterpret_cast<FilterModuleDeinitProc>(
            reinterpret_cast<void*>(GetProcAddress(library, "VirtualdubFilterModuleDeinit")));
    }
    void SetUp() override {
        ASSERT_NE(library, nullptr) << "Filter.vdf beside the test";
        ASSERT_NE(init, nullptr);
        ASSERT_NE(deinit, nullptr);
    }
};

TEST_F(FilterModuleLibrary, RefusedRegistrationReturns1AndLeavesTheVersions) {
    FilterFunctions ff = hostFunctions();
    FilterModule fm{};
    Registrar::refuse = true;
    int version = -7, compatible = -7;
    EXPECT_EQ(init(&fm, &ff, version, compatible), 1);
    EXPECT_EQ(version, -7);
    EXPECT_EQ(compatible, -7);
    Registrar::refuse = false;
}

TEST_F(FilterModuleLibrary, RegistersTheOldCinemaFilter) {
    FilterFunctions ff = hostFunctions();
    FilterModule fm{};
    int version = 0, compatible = 0;
    ASSERT_EQ(init(&fm, &ff, version, compatible), 0);
    EXPECT_EQ(version, 8);
    EXPECT_EQ(compatible, 4);
    EXPECT_EQ(Registrar::module, &fm);
    EXPECT_EQ(Registrar::length, static_cast<int>(sizeof(FilterDefinition)));

    const FilterDefinition& fd = Registrar::stored;
    EXPECT_STREQ(fd.name, "Quarrelwood Old cinema ");
    EXPECT_STREQ(fd.desc, "Transformation color cinema into old cinema. You can use your personal settings.");
    EXPECT_STREQ(fd.maker, "Quarrelwood Video Group");
    EXPECT_EQ(fd.inst_data_size, 84);
    EXPECT_NE(fd.initProc, nullptr);
    EXPECT_NE(fd.runProc, nullptr);
    EXPECT_NE(fd.startProc, nullptr);
    EXPECT_NE(fd.endProc, nullptr);
    EXPECT_NE(fd.configProc, nullptr);
    EXPECT_EQ(fd.deinitProc, nullptr);
    EXPECT_EQ(fd.paramProc, nullptr);
    EXPECT_EQ(fd.stringProc, nullptr);
    EXPECT_EQ(fd.script_obj, nullptr);
    EXPECT_EQ(fd.fssProc, nullptr);
    EXPECT_EQ(fd.stringProc2, nullptr);
    EXPECT_EQ(fd.serializeProc, nullptr);
    EXPECT_EQ(fd.deserializeProc, nullptr);
    EXPECT_EQ(fd.copyProc, nullptr);
    EXPECT_EQ(fd.next, nullptr);
    EXPECT_EQ(fd.prev, nullptr);
    EXPECT_EQ(fd.module, nullptr);
    EXPECT_EQ(fd.private_data, nullptr);

    // The procedures around the run procedure do nothing, to the record above all.
    OldFilmSettings record{};
    std::memset(&record, 0x3C, sizeof record);
    const OldFilmSettings before = record;
    FilterActivation fa{};
    fa.filter_data = &record;
    EXPECT_EQ(fd.initProc(&fa, &ff), 0);
    EXPECT_EQ(fd.startProc(&fa, &ff), 0);
    EXPECT_EQ(fd.endProc(&fa, &ff), 0);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);

    deinit(&fm, &ff);
    EXPECT_EQ(Registrar::removed, &Registrar::stored);
}

// The module's run procedure on host bitmaps gives the portable renderer's pictures, frame after
// frame (held frames included), with its own generator starting at 1 on a new thread.
TEST_F(FilterModuleLibrary, RunProcedureGivesThePortableRenderersPictures) {
    FilterFunctions ff = hostFunctions();
    FilterModule fm{};
    int version = 0, compatible = 0;
    ASSERT_EQ(init(&fm, &ff, version, compatible), 0);
    const FilterRunProc run = Registrar::stored.runProc;
    ASSERT_NE(run, nullptr);

    const int w = 64, h = 48, frames = 5;
    OldFilmSettings moduleRecord = presetSettings(2);  // half frame rate: new and held frames
    OldFilmSettings coreRecord = moduleRecord;
    std::vector<Picture> fromModule, fromCore;
    std::thread([&] {
        Picture dst(w, h, 4, 0x77000000u);
        for (int f = 0; f < frames; ++f) {
            Picture src = makeClipFrame(w, h, f);
            TestBitmap srcBitmap(src), dstBitmap(dst);
            FilterActivation fa{};
            fa.filter_data = &moduleRecord;
            fa.src = &srcBitmap;
            fa.dst = &dstBitmap;
            EXPECT_EQ(run(&fa, &ff), 0);
            fromModule.push_back(dst);
        }
    }).join();

    OldFilmState state;
    filmRandomState() = 1;
    Picture dst(w, h, 4, 0x77000000u);
    for (int f = 0; f < frames; ++f) {
        Picture src = makeClipFrame(w, h, f);
        renderOldFilm(state, src.data(), src.pitchBytes(), dst.data(), dst.pitchBytes(), w, h, coreRecord);
        fromCore.push_back(dst);
    }
    ASSERT_EQ(fromModule.size(), fromCore.size());
    for (int f = 0; f < frames; ++f) EXPECT_EQ(fromModule[f].pixels, fromCore[f].pixels) << "frame " << f;
    EXPECT_EQ(moduleRecord.frameCounter, coreRecord.frameCounter);

    // Bitmaps it cannot take are left alone.
    Picture src = makeClipFrame(w, h, 0);
    Picture untouched(w, h, 0, 0x12345678u);
    TestBitmap srcBitmap(src), notRgb32(untouched, 24), narrowPitch(untouched);
    narrowPitch.pitch = 4 * w - 4;
    FilterActivation fa{};
    fa.filter_data = &moduleRecord;
    fa.src = &srcBitmap;
    for (TestBitmap* bad : {&notRgb32, &narrowPitch}) {
        fa.dst = bad;
        EXPECT_EQ(run(&fa, &ff), 0);
    }
    fa.dst = nullptr;
    EXPECT_EQ(run(&fa, &ff), 0);
    fa.dst = &srcBitmap;
    fa.filter_data = nullptr;
    EXPECT_EQ(run(&fa, &ff), 0);
    for (uint32_t v : untouched.pixels) ASSERT_EQ(v, 0x12345678u);
    deinit(&fm, &ff);
}

// A started instance renders the lower half of each frame on the module's worker: the pictures are
// the portable renderer's on one thread. The worker runs from startProc to endProc.
TEST_F(FilterModuleLibrary, StartedInstanceRendersOnTwoThreadsWithTheSamePictures) {
    const int extra = processors() > 1 ? 1 : 0;  // one processor: the caller's thread does it all
    for (int preset : {1, 2}) {
        SCOPED_TRACE("preset " + std::to_string(preset));
        ModuleCopy copy(preset == 1 ? L"FilterTwoThreads1.vdf" : L"FilterTwoThreads2.vdf");
        const FilterDefinition& fd = copy.definition;
        ASSERT_NE(fd.runProc, nullptr);
        const FilterFunctions ff{};
        OldFilmSettings moduleRecord = presetSettings(preset), coreRecord = moduleRecord;
        FilterActivation fa{};
        fa.filter_data = &moduleRecord;
        const int before = threadCount();
        ASSERT_EQ(fd.startProc(&fa, &ff), 0);
        EXPECT_EQ(threadCount(), before + extra);
        const std::vector<Picture> got = runFrames(fd.runProc, fa, moduleRecord, 203, 117, 5);
        const std::vector<Picture> want = coreFrames(coreRecord, 203, 117, 5);
        ASSERT_EQ(got.size(), want.size());
        for (size_t f = 0; f < got.size(); ++f) EXPECT_EQ(got[f].pixels, want[f].pixels) << "frame " << f;
        EXPECT_EQ(moduleRecord.frameCounter, coreRecord.frameCounter);
        ASSERT_EQ(fd.endProc(&fa, &ff), 0);
        EXPECT_EQ(threadCount(), before);
    }
}

// The worker runs while any instance is started, and ends with the last one.
TEST_F(FilterModuleLibrary, WorkerEndsWithTheLastStartedInstance) {
    if (processors() < 2) GTEST_SKIP() << "one processor: no worker";
    ModuleCopy copy(L"FilterStartedTwice.vdf");
    const FilterDefinition& fd = copy.definition;
    ASSERT_NE(fd.startProc, nullptr);
    const FilterFunctions ff{};
    OldFilmSettings a = presetSettings(1), b = presetSettings(1);
    FilterActivation fa{}, fb{};
    fa.filter_data = &a;
    fb.filter_data = &b;
    const int before = threadCount();
    fd.startProc(&fa, &ff);
    fd.startProc(&fb, &ff);
    fd.startProc(&fa, &ff);  // started twice, ended once
    EXPECT_EQ(threadCount(), before + 1);
    fd.endProc(&fa, &ff);
    EXPECT_EQ(threadCount(), before + 1);
    fd.endProc(&fb, &ff);
    EXPECT_EQ(threadCount(), before);
    fd.endProc(&fb, &ff);  // ended again: nothing to end
    EXPECT_EQ(threadCount(), before);
}

// A host that never calls endProc: the worker ends by itself once idle, and a module unloaded
// meanwhile stays loaded until then (its code is never unmapped under a running thread).
TEST_F(FilterModuleLibrary, WorkerOfAnInstanceNeverEndedLeavesByItselfAndLetsTheModuleUnload) {
    if (processors() < 2) GTEST_SKIP() << "one processor: no worker";
    ModuleCopy copy(L"FilterNeverEnded.vdf");
    const FilterDefinition& fd = copy.definition;
    ASSERT_NE(fd.runProc, nullptr);
    const FilterFunctions ff{};
    const int before = threadCount();
    OldFilmSettings record = presetSettings(1);
    FilterActivation fa{};
    fa.filter_data = &record;
    fd.startProc(&fa, &ff);
    runFrames(fd.runProc, fa, record, 64, 48, 2);
    EXPECT_EQ(threadCount(), before + 1);
    copy.unload();  // no endProc, no module deinit
    EXPECT_TRUE(copy.loaded()) << "unloaded under its worker";
    // The worker retires after a few idle seconds and takes the module with it.
    for (int i = 0; i < 600 && copy.loaded(); ++i) Sleep(50);
    EXPECT_FALSE(copy.loaded());
    for (int i = 0; i < 100 && threadCount() != before; ++i) Sleep(50);
    EXPECT_EQ(threadCount(), before);
}

// Run as a child by the next test: starts an instance and lets the process end with its worker.
TEST_F(FilterModuleLibrary, DISABLED_ExitWithAStartedInstance) {
    FilterFunctions ff = hostFunctions();
    FilterModule fm{};
    int version = 0, compatible = 0;
    ASSERT_EQ(init(&fm, &ff, version, compatible), 0);
    OldFilmSettings record = presetSettings(1);
    FilterActivation fa{};
    fa.filter_data = &record;
    Registrar::stored.startProc(&fa, &ff);
    runFrames(Registrar::stored.runProc, fa, record, 64, 48, 1);
}

// The process ends, and the module detaches, with a worker still waiting for work: nothing hangs.
TEST_F(FilterModuleLibrary, ProcessEndsWhileTheWorkerWaits) {
    std::wstring command =
        L"\"" + testProgramPath() +
        L"\" --gtest_also_run_disabled_tests --gtest_filter=FilterModuleLibrary.DISABLED_ExitWithAStartedInstance";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = nul;  // the child's test report is not ours
    PROCESS_INFORMATION pi{};
    const BOOL created = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    ASSERT_TRUE(created);
    const DWORD waited = WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 0xFFFFFFFF;
    if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(waited, static_cast<DWORD>(WAIT_OBJECT_0)) << "the child did not end";
    EXPECT_EQ(code, 0u);
}

}  // namespace
