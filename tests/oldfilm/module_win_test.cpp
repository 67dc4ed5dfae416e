// Filter.vdf loaded as a host loads it: its entry points, the definition it registers, and its run
// procedure on host bitmaps, which must give the portable renderer's picture.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "bridge/vdub_filter_interface.h"
#include "film_test_support.h"
#include "oldfilm/renderer.h"
#include "tests/support/plain_vbitmap.h"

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

struct FilterModuleLibrary : ::testing::Test {
    static inline HMODULE library = nullptr;
    static inline FilterModuleInitProc init = nullptr;
    static inline FilterModuleDeinitProc deinit = nullptr;

    static void SetUpTestSuite() {
        wchar_t path[MAX_PATH];
        const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring dir(path, n);
        dir.resize(dir.find_last_of(L"\\/") + 1);
        library = LoadLibraryW((dir + L"Filter.vdf").c_str());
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

}  // namespace
