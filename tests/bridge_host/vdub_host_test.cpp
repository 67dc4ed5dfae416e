// Host services towards filter modules: the callback table, bitmap arithmetic and fill, the
// preview object and the processor-feature word.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/guarded_call.h"
#include "bridge/module_registry.h"
#include "bridge/vdub_host.h"

namespace {

// ---- addFilter ------------------------------------------------------------------------------

int VDCALL someInit(FilterActivation*, const FilterFunctions*) { return 0; }

// The record's filterModule.next points back at the record itself. addFilter returns null for a
// FilterModule without that link, as the orphan case below shows, so any test registering through
// addFilter must set next the same way.
struct AddFilterFixture : testing::Test {
    VDubModuleInstance record;
    FilterDefinition def{};
    void SetUp() override {
        record.filterModule.next = reinterpret_cast<FilterModule*>(&record);
        def.name = "First";
        def.desc = "First filter";
        def.inst_data_size = 84;
        def.initProc = someInit;
        // Procedure fields from the 72nd byte on set, so a short copy shows: those of version 8, the
        // last of version 14 and the first of a later version.
        def.stringProc2 = reinterpret_cast<FilterStringProc2>(0x1111);
        def.serializeProc = reinterpret_cast<FilterAnyProc>(0x2222);
        def.deserializeProc = reinterpret_cast<FilterAnyProc>(0x3333);
        def.copyProc = reinterpret_cast<FilterCopyProc>(0x4444);
        def.eventProc = reinterpret_cast<FilterAnyProc>(0x5555);
        def.accelRunProc = reinterpret_cast<FilterAnyProc>(0x6666);
    }
    // Passes the length as a module would declare it, and addFilter copies no more of d than that.
    FilterDefinition* add(FilterDefinition* d, int length) {
        return filterFunctions()->addFilter(&record.filterModule, d, length);
    }
};

TEST_F(AddFilterFixture, StoresAnOwnedCopyAndReturnsIt) {
    std::string name = "Mutable";
    def.name = name.c_str();
    // Full length, so the fields past version 8 (copyProc among them) are copied too.
    FilterDefinition* stored = add(&def, sizeof def);
    // The returned pointer is the record's own definition, not the module's, so later reads must
    // go through it.
    ASSERT_EQ(stored, &record.definition.def);
    name[0] = 'X';  // the module's text may change or go away
    // The record keeps its own copy of the text, and stored->name reads from that copy, so both
    // still show the text as it was when added.
    EXPECT_EQ(record.definition.name, "Mutable");
    EXPECT_STREQ(stored->name, "Mutable");
    EXPECT_EQ(record.definition.desc, "First filter");
    EXPECT_EQ(stored->inst_data_size, 84);
    EXPECT_EQ(stored->initProc, someInit);
    EXPECT_EQ(stored->copyProc, def.copyProc);
}

TEST_F(AddFilterFixture, LengthIsClampedToTheDefinition) {
    // In the 32-bit build these lengths are 72, 76, 104 (version 14), 128 and 240 bytes.
    const int full = int(sizeof(FilterDefinition));
    struct {
        int length;
        size_t nonNullTail;  // how many of the six procedure fields above survive
    } const cases[] = {{int(offsetof(FilterDefinition, stringProc2)), 0},
                       {int(offsetof(FilterDefinition, serializeProc)), 1},
                       {int(offsetof(FilterDefinition, accelRunProc)), 5},
                       {full, 6},
                       {full + 112, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // The buffer holds at least a whole definition of 0xAB bytes, with def copied over its
        // start. For lengths below full, the bytes past the length still hold def's procedures, so
        // only a clamped copy can leave them null. In the last case 112 bytes of 0xAB follow, and
        // none of them may reach the stored definition.
        std::vector<uint8_t> longer(size_t(std::max(c.length, full)), 0xAB);  // a longer definition
        std::memcpy(longer.data(), &def, sizeof def);
        // The fixture's record persists through the loop. The first iteration fills
        // record.definition, and each later one fills a fresh record from laterFilters whose
        // fields past the length start null.
        const FilterDefinition& s = *add(reinterpret_cast<FilterDefinition*>(longer.data()), c.length);
        const void* tail[] = {reinterpret_cast<void*>(s.stringProc2),     reinterpret_cast<void*>(s.serializeProc),
                              reinterpret_cast<void*>(s.deserializeProc), reinterpret_cast<void*>(s.copyProc),
                              reinterpret_cast<void*>(s.eventProc),       reinterpret_cast<void*>(s.accelRunProc)};
        // Field i must be non-null exactly when i is below nonNullTail; for example, length
        // offsetof(serializeProc) keeps stringProc2 alone.
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(tail[i] != nullptr, i < c.nonNullTail) << i;
        EXPECT_EQ(s.initProc, someInit);
        EXPECT_STREQ(s.name, "First");
    }
}

// Each call registers one more filter: the first fills the module's record, each later one a record
// of its own kept by the first, at a stable address the module may keep.
TEST_F(AddFilterFixture, EveryCallRegistersAFilterOfItsOwn) {
    FilterDefinition* first = add(&def, sizeof def);
    FilterDefinition second{};
    second.name = "Second";
    second.desc = nullptr;
    second.inst_data_size = 12;
    FilterDefinition* secondStored = add(&second, sizeof second);
    FilterDefinition* empty = add(nullptr, 88);  // a null definition or a length of 0 or less: an empty one
    // A negative length counts as none: a record is registered but gets nothing from def, so its
    // inst_data_size stays 0.
    FilterDefinition* cut = add(&def, -5);
    EXPECT_EQ(first, &record.definition.def);
    // The count includes the first filter: one in the record and three in laterFilters, in call
    // order.
    EXPECT_EQ(record.filtersRegistered, 4);
    ASSERT_EQ(record.laterFilters.size(), 3u);
    EXPECT_EQ(secondStored, &record.laterFilters[0]->definition.def);
    EXPECT_EQ(empty, &record.laterFilters[1]->definition.def);
    EXPECT_EQ(cut, &record.laterFilters[2]->definition.def);

    EXPECT_EQ(record.definition.name, "First");
    EXPECT_EQ(record.definition.def.inst_data_size, 84);
    const VDubModuleInstance& later = *record.laterFilters[0];
    EXPECT_EQ(later.definition.name, "Second");
    // A null desc becomes an empty string in the record, while the stored definition keeps desc
    // null.
    EXPECT_EQ(later.definition.desc, "");
    EXPECT_EQ(later.definition.def.desc, nullptr);
    EXPECT_EQ(later.definition.def.inst_data_size, 12);
    // A later filter takes nothing from the first: second had no initProc, so none is stored.
    EXPECT_EQ(later.definition.def.initProc, nullptr);
    // Every later record shares the first record's module handle.
    EXPECT_EQ(later.filterModule.hInstModule, record.filterModule.hInstModule);
    // Later records keep no list of their own; all of them hang off the first.
    EXPECT_TRUE(later.laterFilters.empty());
    EXPECT_EQ(record.laterFilters[1]->definition.name, "");
    EXPECT_EQ(record.laterFilters[2]->definition.def.inst_data_size, 0);

    // Refusals register nothing.
    EXPECT_EQ(filterFunctions()->addFilter(nullptr, &def, sizeof def), nullptr);
    FilterModule orphan{};
    // A FilterModule whose next was never set leads to no record, so it is refused like a null
    // one.
    EXPECT_EQ(filterFunctions()->addFilter(&orphan, &def, sizeof def), nullptr);
    EXPECT_EQ(record.filtersRegistered, 4);
}

// ---- other callbacks ------------------------------------------------------------------------

TEST(FilterFunctionsTable, VersionInfoNeverWritesBeyondTheBuffer) {
    const std::string full = kHostVersionText;
    ASSERT_NE(full.find("release"), std::string::npos);
    ASSERT_NE(full.find('1'), std::string::npos);
    for (int len : {0, 1, 5, int(full.size()), int(full.size()) + 1, 200}) {
        SCOPED_TRACE(len);
        // Eight '#' guard bytes past len reveal any write beyond the declared length.
        std::vector<char> buffer(size_t(len) + 8, '#');
        EXPECT_EQ(filterFunctions()->getHostVersionInfo(buffer.data(), len), 1);
        // There is room for len - 1 characters plus the terminator: len 5 gives four characters,
        // len size + 1 the whole text, and len 0 nothing at all.
        const size_t written = len > 0 ? std::min(full.size(), size_t(len) - 1) : 0;
        if (len > 0) {
            EXPECT_EQ(std::string(buffer.data()), full.substr(0, written));
        }
        // Every byte from index len on stays '#', including the guard bytes.
        for (size_t i = size_t(std::max(len, 0)); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#') << i;
        if (len == 0) {
            EXPECT_EQ(buffer[0], '#');
        }
    }
    // A null buffer is tolerated and still answers 1.
    EXPECT_EQ(filterFunctions()->getHostVersionInfo(nullptr, 10), 1);
}

// Outside a guarded call (a module's own thread, its entry point run by another host) the error
// callbacks return to the filter.
TEST(FilterFunctionsTable, ErrorCallbacksOutsideAGuardedCallReturn) {
    // The test thread must not be inside a guarded call, or the callbacks below would end it
    // instead of returning.
    ASSERT_FALSE(insideGuard());
    int after = 0;
    filterFunctions()->Except("bad %d %s", 1, "x");
    filterFunctions()->Except(nullptr);
    filterFunctions()->ExceptOutOfMemory();
    filterFunctions()->removeFilter(nullptr);
    // Reaching this assignment proves that each call, removeFilter with null among them, returned.
    after = 1;
    EXPECT_EQ(after, 1);
}

// Inside one they end the filter's procedure with the message: nothing after the call runs.
TEST(FilterFunctionsTable, ErrorCallbacksEndTheGuardedProcedure) {
    struct Case {
        const char* what;
        // The lambdas capture nothing, so each converts to a plain function pointer.
        void (*call)();
        const char* text;
    } const cases[] = {
        {"Except",
         [] { filterFunctions()->Except("%s doesn't support this filter! (needs %d, has %d)", "Korvex", 12, 8); },
         "Korvex doesn't support this filter! (needs 12, has 8)"},
        {"Except without a format", [] { filterFunctions()->Except(nullptr); }, ""},
        {"ExceptOutOfMemory", [] { filterFunctions()->ExceptOutOfMemory(); }, "out of memory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int reached = 0;
        GuardOutcome outcome;
        // guardedCall answers false when the procedure was ended by a fault or refusal, and fills
        // outcome with the details.
        EXPECT_FALSE(guardedCall(outcome, [&] {
            EXPECT_TRUE(insideGuard());
            c.call();
            reached = 1;
        }));
        // Still 0: the callback never returned into the procedure.
        EXPECT_EQ(reached, 0);
        EXPECT_TRUE(outcome.faulted);
        EXPECT_EQ(outcome.code, kFilterRefusal);
        // The text is the message formatted from the filter's format and arguments; a null format
        // gives an empty text.
        EXPECT_EQ(outcome.text, c.text);
        // The guard is left on the way out, so the next case starts outside one again.
        EXPECT_FALSE(insideGuard());
    }
}

// The message formatFilterText writes into a buffer of `size` characters.
std::string formattedInto(size_t size, const char* format, ...) {
    // The buffer is prefilled with '#', so formatFilterText itself must terminate the text for
    // strlen and the returned count to stop inside the buffer.
    std::vector<char> out(size, '#');
    va_list args;
    va_start(args, format);
    const size_t n = formatFilterText(out.data(), out.size(), format, args);
    va_end(args);
    // The return value is the number of characters written, not counting the terminator.
    EXPECT_EQ(n, std::strlen(out.data()));
    return out.data();
}
template <class... Args>
std::string formatted(const char* format, Args... args) {
    // One more than kFilterMessageMax, so the bound, not the buffer, limits the text.
    return formattedInto(kFilterMessageMax + 1, format, args...);
}

// The filter's message as printf writes it, bounded, and never written through.
TEST(FilterFunctionsTable, FilterMessagesAreExpandedWithinBounds) {
    // A sentinel: any %n that wrote through its pointer would change it.
    int written = 77;
    EXPECT_EQ(formatted("frame %d of %s: %5.1f%%", 12, "clip", 99.5), "frame 12 of clip:  99.5%");
    // %n takes its argument and writes nothing, so %s still receives "after".
    EXPECT_EQ(formatted("%n%s", &written, "after"), "after");
    // Length modifiers on %n change nothing: both pointers are skipped and %d gets 4.
    EXPECT_EQ(formatted("a%hhn|%ln b%d", &written, &written, 4), "a| b4");
    EXPECT_EQ(formatted("a%*n b%d", 3, &written, 4), "a") << "a %n with a width ends the text";
    EXPECT_EQ(written, 77) << "%n wrote through its argument";
    // A format ending in an unfinished conversion keeps only the text before it.
    EXPECT_EQ(formatted("cut %"), "cut ");
    EXPECT_EQ(formatted("cut %l"), "cut ");
    // A literal of 2000 characters is cut to kFilterMessageMax, and so is an argument expanded
    // past it.
    EXPECT_EQ(formatted(std::string(2000, 'x').c_str()), std::string(kFilterMessageMax, 'x'));
    EXPECT_EQ(formatted("%s", std::string(1000, 'y').c_str()), std::string(kFilterMessageMax, 'y'));
    // A format longer than the bound is cut before the first conversion that does not fit whole.
    const std::string longFormat = std::string(kFilterFormatMax - 1, 'z') + "%d!";
    // With kFilterFormatMax - 1 characters before %d, the conversion does not fit whole, so
    // nothing from it on is kept, even though the buffer has 4096 characters.
    EXPECT_EQ(formattedInto(4096, longFormat.c_str(), 5), std::string(kFilterFormatMax - 1, 'z'));
    // A buffer of one character holds only the terminator.
    EXPECT_EQ(formattedInto(1, "%s", "x"), "");
    char tiny[1] = {'#'};
    // The formats given with it have no conversions, so this empty va_list is never read.
    va_list none{};
    // Size 0 writes nothing, not even a terminator.
    EXPECT_EQ(formatFilterText(tiny, 0, "x", none), 0u);
    EXPECT_EQ(tiny[0], '#');
    EXPECT_EQ(formatFilterText(nullptr, 10, "x", none), 0u);
}

TEST(FilterFunctionsTable, FeatureQueriesFollowTheEnabledWord) {
    // The word is process-wide. It is saved here and restored at the end so later tests see it
    // unchanged.
    const uint32_t saved = enabledCpuFeatures();
    // EnableCpuFeatures returns the word now in force.
    EXPECT_EQ(EnableCpuFeatures(kCpuHasCpuid | kCpuHasFpu), kCpuHasCpuid | kCpuHasFpu);
    EXPECT_TRUE(filterFunctions()->isFPUEnabled());
    EXPECT_FALSE(filterFunctions()->isMMXEnabled());
    // The call replaces the word rather than adding to it, so the FPU bit set before is gone.
    EnableCpuFeatures(kCpuHasMmx | kCpuHasSse2);
    EXPECT_FALSE(filterFunctions()->isFPUEnabled());
    EXPECT_TRUE(filterFunctions()->isMMXEnabled());
    // getCPUFlags answers the whole word as a long.
    EXPECT_EQ(filterFunctions()->getCPUFlags(), long(kCpuHasMmx | kCpuHasSse2));
    EnableCpuFeatures(saved);
}

TEST(FilterFunctionsTable, InitVTablesHandsOutTheBitmapTable) {
    FilterVTbls tables{};
    filterFunctions()->InitVTables(&tables);
    VDubBitmap bitmap;
    // The first pointer-sized field of a VDubBitmap object is compared with the value InitVTables
    // stored.
    EXPECT_EQ(tables.pvtblVBitmap, *reinterpret_cast<void**>(&bitmap));
    // A null table pointer is tolerated.
    filterFunctions()->InitVTables(nullptr);
}

// ---- processor features ---------------------------------------------------------------------

bool sseRuns() { return true; }
// Reports SSE as not runnable, for the rows without system support.
bool sseFails() { return false; }

TEST(CpuFeatures, WordFromTheIdentificationReport) {
    // Neighbouring rows differ in one input, so their expected words can be compared. Without the
    // identification instruction every bit is ignored and the word is 0. Extended level 0x80000000
    // is too low for the bits that level 0x80000001 turns into 0xCB, which leaves 0x03. The SSE3,
    // SSSE3 and SSE4.1 bits give 0x73B alongside SSE2, but only 0x1B without it.
    struct Case {
        const char* what;
        CpuidReport report;
        bool (*probe)();
        uint32_t expected;
    } const cases[] = {
        {"no identification instruction", {false, 5, ~0u, 0x80000008u, ~0u}, sseRuns, 0},
        {"level 0 only", {true, 0, ~0u, 0, 0}, sseRuns, 0x03},
        {"MMX", {true, 1, 1u << 23, 0, 0}, sseRuns, 0x07},
        {"SSE and SSE2", {true, 1, (1u << 25) | (1u << 26), 0, 0}, sseRuns, 0x3B},
        {"SSE without system support", {true, 1, (1u << 23) | (1u << 25) | (1u << 26), 0, 0}, sseFails, 0x0F},
        {"extended bits", {true, 1, 0, 0x80000001u, (1u << 31) | (1u << 30) | (1u << 22)}, sseRuns, 0xCB},
        {"extended level too low", {true, 1, 0, 0x80000000u, ~0u}, sseRuns, 0x03},
        {"SSE3, SSSE3 and SSE4.1", {true, 1, (1u << 25) | (1u << 26), 0, 0, 1u | (1u << 9) | (1u << 19)}, sseRuns,
         0x73B},
        {"their bits without SSE2", {true, 1, 1u << 25, 0, 0, 1u | (1u << 9) | (1u << 19)}, sseRuns, 0x1B},
        {"SSE4.1 without system support", {true, 1, (1u << 25) | (1u << 26), 0, 0, 1u << 19}, sseFails, 0x0B},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The probe is passed in so rows can show what a failing system check removes: the same
        // SSE and SSE2 bits give 0x3B when it runs and 0x0B with SSE4.1 when it fails.
        EXPECT_EQ(cpuFeaturesFrom(c.report, c.probe), c.expected);
    }
}

TEST(CpuFeatures, ThisMachineHasTheBasics) {
#if defined(__i386__) || defined(__x86_64__)
    const uint32_t f = DetectCpuFeatures();
    // The test expects the two lowest bits on any x86 machine that runs it.
    EXPECT_EQ(f & 0x03u, 0x03u);
    EXPECT_EQ(f & kCpuHasSse2, uint32_t(kCpuHasSse2)) << "the build itself relies on SSE2";
#endif
}

// ---- bitmap ---------------------------------------------------------------------------------

TEST(Bitmap, AlignmentFigures) {
    // Row bytes are w × depth / 8 rounded up, pitch rounds them up to 4 or 8, modulo is the
    // padding, and size is pitch × h. For example, 3 pixels of 24 bits are 9 bytes, giving pitch
    // 12, modulo 3 and size 24, or pitch 16, modulo 7 and size 32 when aligned to 8. 5 pixels of 1
    // bit take one byte, padded to 4.
    struct Case {
        int32_t w, h, depth;
        bool to8;
        int32_t pitch, modulo, size;
    } const cases[] = {
        {3, 2, 24, false, 12, 3, 24}, {3, 2, 24, true, 16, 7, 32}, {10, 5, 32, false, 40, 0, 200},
        {1, 1, 8, false, 4, 3, 4},    {1, 1, 8, true, 8, 7, 8},    {5, 3, 1, false, 4, 3, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.depth << (c.to8 ? " to8" : " to4"));
        VDubBitmap b;
        b.w = c.w, b.h = c.h, b.depth = c.depth;
        c.to8 ? b.AlignTo8() : b.AlignTo4();
        EXPECT_EQ(b.pitch, c.pitch);
        EXPECT_EQ(b.modulo, c.modulo);
        EXPECT_EQ(b.size, c.size);
    }
}

TEST(Bitmap, BothInitForms) {
    // A 40-byte header followed by 16 bytes of palette, with biSize left 0.
    alignas(4) uint8_t header[40 + 16] = {};
    auto* h = reinterpret_cast<VDBitmapInfoHeader*>(header);
    h->biWidth = 3, h->biHeight = 2, h->biBitCount = 24;
    uint8_t pixels[64];
    VDubBitmap b;
    b.offset = 9;
    // init returns the bitmap itself.
    EXPECT_EQ(&b.init(pixels, h), &b);
    EXPECT_EQ(b.data, pixels);
    // The palette starts right after the 40-byte header.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(b.palette), header + 40);
    EXPECT_EQ(b.w, 3);
    EXPECT_EQ(b.h, 2);
    EXPECT_EQ(b.depth, 24);
    // Pitch is 12 because the header form aligns rows to 4.
    EXPECT_EQ(b.pitch, 12);
    // Both forms reset offset, which is set to 9 before each.
    EXPECT_EQ(b.offset, 0);

    b.offset = 9;
    EXPECT_EQ(&b.init(pixels, 3, 2, 24), &b);
    EXPECT_EQ(b.palette, nullptr);
    // The form with explicit sizes aligns to 8: 9 bytes become 16, with 7 of padding.
    EXPECT_EQ(b.pitch, 16);
    EXPECT_EQ(b.modulo, 7);
    EXPECT_EQ(b.offset, 0);
}

TEST(Bitmap, HeadersTellPaddedRowsAsWiderPictures) {
    VDubBitmap b;
    // Pitch 48 holds 12 pixels of 32 bits, though only 10 are used.
    b.w = 10, b.h = 4, b.depth = 32, b.pitch = 48;
    VDBitmapInfoHeader h;
    // The header is filled with 0x5A so every field checked below must have been written.
    std::memset(&h, 0x5A, sizeof h);
    b.MakeBitmapHeader(&h);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 32);
    EXPECT_EQ(h.biCompression, 0u);
    // MakeBitmapHeader describes padding as extra width: 48 / 4 gives 12 pixels, and size is 48 ×
    // 4 rows = 192.
    EXPECT_EQ(h.biWidth, 12);
    EXPECT_EQ(h.biHeight, 4);
    EXPECT_EQ(h.biSizeImage, 192u);
    EXPECT_EQ(h.biXPelsPerMeter, 0);
    EXPECT_EQ(h.biYPelsPerMeter, 0);
    EXPECT_EQ(h.biClrUsed, 0u);
    EXPECT_EQ(h.biClrImportant, 0u);

    b.MakeBitmapHeaderNoPadding(&h);
    // Without padding the width stays 10 and size is 40 × 4 = 160.
    EXPECT_EQ(h.biWidth, 10);
    EXPECT_EQ(h.biSizeImage, 160u);

    b.pitch = 40;  // unpadded
    b.MakeBitmapHeader(&h);
    EXPECT_EQ(h.biWidth, 10);
    EXPECT_EQ(h.biSizeImage, 160u);

    b.depth = 0;  // no division by zero
    b.MakeBitmapHeader(&h);
    // A null header is tolerated.
    b.MakeBitmapHeader(nullptr);
}

// Owns one uint32_t per pixel and a bitmap over them aligned to 4. At 32-bit depth the pitch is
// therefore w × 4 with no padding, which at() relies on.
struct Canvas {
    int32_t w, h;
    std::vector<uint32_t> pixels;
    VDubBitmap bitmap;
    Canvas(int32_t width, int32_t height, int32_t depth = 32) : w(width), h(height), pixels(size_t(width * height), 0) {
        bitmap.init(pixels.data(), width, height, depth);
        bitmap.AlignTo4();
    }
    // Pixel at column x of line y counted from the top (rows are stored bottom-up).
    uint32_t at(int32_t x, int32_t y) const { return pixels[size_t((h - y - 1) * w + x)]; }
    // Counts over all pixels, padding included.
    int count(uint32_t c) const { return int(std::count(pixels.begin(), pixels.end(), c)); }
};

TEST(Bitmap, RectFillClipsAndAddressesLinesFromTheTop) {
    // An extent of -1 means the whole width or height from the origin, then clipped. From -10,-10
    // that covers columns -10..89 and lines -10..39, so 0..89 and 0..39 are filled. A rectangle
    // wholly outside, of zero extent or of extent -2 returns false and fills nothing.
    struct Case {
        int32_t x, y, dx, dy;
        bool result;
        int32_t x0, y0, x1, y1;  // filled columns x0..x1-1 of lines y0..y1-1
    } const cases[] = {
        {-10, -10, -1, -1, true, 0, 0, 90, 40},  {0, 0, -1, -1, true, 0, 0, 100, 50},
        {95, 45, 20, 20, true, 95, 45, 100, 50}, {2, 3, 4, 5, true, 2, 3, 6, 8},
        {100, 0, 5, 5, false, 0, 0, 0, 0},       {0, 0, 0, 5, false, 0, 0, 0, 0},
        {-5, 0, 5, 5, false, 0, 0, 0, 0},        {0, 0, -2, 5, false, 0, 0, 0, 0},
        {0, -60, 10, 20, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.dx << "," << c.dy);
        // A fresh canvas for each case, so counts cover only this fill.
        Canvas canvas(100, 50);
        EXPECT_EQ(canvas.bitmap.RectFill(c.x, c.y, c.dx, c.dy, 0xFF123456u), c.result);
        // The count must equal the exact area, so a spill outside the rectangle would raise it.
        EXPECT_EQ(canvas.count(0xFF123456u), (c.x1 - c.x0) * (c.y1 - c.y0));
        if (c.result) {
            // The corners are addressed with y counted from the top, so a fill placed from the
            // bottom would miss them.
            EXPECT_EQ(canvas.at(c.x0, c.y0), 0xFF123456u);
            EXPECT_EQ(canvas.at(c.x1 - 1, c.y1 - 1), 0xFF123456u);
        }
    }
}

TEST(Bitmap, RectFillLeavesOtherDepthsUntouched) {
    Canvas canvas(10, 10, 24);
    // Only 32-bit depth is filled; a 24-bit bitmap is refused and left all zero.
    EXPECT_FALSE(canvas.bitmap.RectFill(0, 0, -1, -1, 0xFFFFFFFFu));
    EXPECT_EQ(canvas.count(0), 100);
}

TEST(Bitmap, RefusedOperationsReturnFalseAndTouchNothing) {
    Canvas dst(4, 4), src(4, 4);
    // The source is all 7, so any copy into dst would show.
    src.bitmap.RectFill(0, 0, -1, -1, 7);
    const VBitmap& d = dst.bitmap;
    const VBitmap* s = &src.bitmap;
    uint8_t table8[256] = {};
    Pixel32 table32[256] = {};
    long histogram[256] = {};
    // These three are called for their effect only; after them and the refusals below, dst must
    // still be all zero.
    d.BitBlt(0, 0, s, 0, 0, 4, 4);
    d.BitBltDither(0, 0, s, 0, 0, 4, 4, true);
    d.BitBlt565(0, 0, s, 0, 0, 4, 4);
    EXPECT_FALSE(d.BitBltXlat1(0, 0, s, 0, 0, 4, 4, table8));
    EXPECT_FALSE(d.BitBltXlat3(0, 0, s, 0, 0, 4, 4, table32));
    EXPECT_FALSE(d.StretchBltNearestFast(0, 0, 4, 4, s, 0, 0, 4, 4));
    EXPECT_FALSE(d.StretchBltBilinearFast(0, 0, 4, 4, s, 0, 0, 4, 4));
    EXPECT_FALSE(d.Histogram(0, 0, 4, 4, histogram, 0));
    EXPECT_FALSE(d.BitBltFromYUY2(0, 0, s, 0, 0, 4, 4));
    EXPECT_FALSE(d.BitBltFromI420(0, 0, s, 0, 0, 4, 4));
    EXPECT_EQ(dst.count(0), 16);
}

// ---- preview --------------------------------------------------------------------------------

struct PreviewJournal {
    std::vector<std::string> texts;
    std::vector<bool> shown;
};
// The text-setter lambda captures nothing, so it reaches the journal through this pointer.
PreviewJournal* gJournal = nullptr;

void VDCALL buttonCallback(bool shown, void* data) { static_cast<PreviewJournal*>(data)->shown.push_back(shown); }

TEST(Preview, ToggleTwiceSwitchesTextAndTellsTheCallback) {
    PreviewJournal journal;
    gJournal = &journal;
    FilterPreview::setButtonTextSetter([](VDHwnd, const char* text) { gJournal->texts.push_back(text); });
    FilterPreview preview;
    int button = 0, parent = 0;
    // Any address serves as the button handle, since the setter only records text.
    preview.InitButton(&button);
    preview.SetButtonCallback(buttonCallback, &journal);
    // Preview is enabled before any toggle.
    EXPECT_TRUE(preview.isPreviewEnabled());
    // Showing sets the text that offers hiding and tells the callback true; hiding does the
    // reverse.
    preview.Toggle(&parent);
    EXPECT_TRUE(preview.shown());
    preview.Toggle(&parent);
    EXPECT_FALSE(preview.shown());
    EXPECT_EQ(journal.texts, (std::vector<std::string>{"Hide preview", "Show preview"}));
    EXPECT_EQ(journal.shown, (std::vector<bool>{true, false}));

    // Asking for the state it already has changes nothing.
    preview.Display(&parent, false);
    EXPECT_EQ(journal.texts.size(), 2u);
    EXPECT_EQ(journal.shown.size(), 2u);
    // Clears the process-wide setter and pointer so later tests do not write into this journal.
    FilterPreview::setButtonTextSetter(nullptr);
    gJournal = nullptr;
}

TEST(Preview, StateOutlivesADialogAndWorksWithoutButtonOrCallback) {
    // Each call returns the same object.
    FilterPreview* preview = vdubFilterPreview();
    EXPECT_EQ(preview, vdubFilterPreview());
    int parent = 0;
    preview->Display(&parent, true);  // no button, no callback
    EXPECT_TRUE(vdubFilterPreview()->shown());
    // Close keeps the shown state, so the next dialog resumes it.
    preview->Close();
    EXPECT_TRUE(vdubFilterPreview()->shown()) << "the next dialog finds the preview shown";
    preview->Display(&parent, false);
    EXPECT_FALSE(preview->shown());
    // Here sampling answers false and 0 frames, and both RedoFrame and a null sample callback are
    // accepted.
    EXPECT_FALSE(preview->SampleCurrentFrame());
    EXPECT_EQ(preview->SampleFrames(), 0);
    preview->RedoFrame();
    preview->SetSampleCallback(nullptr, nullptr);
}

}  // namespace
