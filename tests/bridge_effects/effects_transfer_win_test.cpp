// Image transfer on real host images: bitmaps over the host's buffers, write-back and pass-through.
#include <string>

#include "tests/bridge_effects/effects_fixture.h"

namespace {

using Transfer = BridgeTest;

// Source pixel at (x, line): alpha from the line, colour from the position.
uint32_t sourcePixel(int32_t x, int32_t line) { return (uint32_t(0x40 + line) << 24) | uint32_t(x * 16 + line); }
// The colour is the complement of the source's, and the alpha is 0. An output alpha of 0 therefore
// shows the filter's own pixel, while the source's alpha shows it was carried.
uint32_t filtered(int32_t x, int32_t line) { return ~sourcePixel(x, line) & 0x00FFFFFFu; }

// Pixels are addressed by picture line and x, whatever the image's origin.
void paint(HostImage* image) {
    for (int32_t line = 0; line < image->spec().height; ++line)
        for (int32_t x = 0; x < image->spec().width; ++x) image->setPixel(x, line, sourcePixel(x, line));
}

// At pitches 2880 (exactly 720 * 4) and 3072, the run must see the host's own buffers. The modulo
// is the padding per row (0, then 192), and the size is pitch * 5 rows.
TEST_F(Transfer, BitmapsDescribeTheHostBuffers) {
    CallTrace trace("probe_custom");
    auto e = make("probe_custom");
    for (int32_t pitch : {2880, 3072}) {
        HostImage* source = image(720, 5, pitch);
        HostImage* destination = image(720, 5, pitch);
        process(*e, source, destination, 1);
        const ProbeCall* run = trace.last("run");
        ASSERT_TRUE(run);
        EXPECT_EQ(run->srcData, source->buffer());
        EXPECT_EQ(run->dstData, destination->buffer()) << "separate mode writes the destination buffer";
        EXPECT_EQ(run->srcPitch, pitch);
        EXPECT_EQ(run->srcModulo, pitch - 2880);
        EXPECT_EQ(run->srcSize, pitch * 5);
        EXPECT_EQ(run->srcW, 720);
        EXPECT_EQ(run->srcH, 5);
    }
}

// The four origin pairs include two where the rows must be turned over; height 3 adds a middle
// line that stays in place.
TEST_F(Transfer, SeparateModeCarriesTheSourceAlphaOnBothOrigins) {
    struct Case {
        int32_t srcOrigin, dstOrigin, height;
    };
    for (Case c : {Case{kTopLeft, kTopLeft, 4}, Case{kBottomLeft, kBottomLeft, 3}, Case{kTopLeft, kBottomLeft, 3},
                   Case{kBottomLeft, kTopLeft, 4}}) {
        auto e = make("probe_custom");
        HostImage* source = image(6, c.height, 0, c.srcOrigin);
        HostImage* destination = image(6, c.height, 0, c.dstOrigin);
        paint(source);
        process(*e, source, destination, 1);
        // Whatever the origins, every picture line holds the filter's picture with the source's alpha.
        for (int32_t line = 0; line < c.height; ++line)
            for (int32_t x = 0; x < 6; ++x)
                ASSERT_EQ(destination->pixel(x, line), (sourcePixel(x, line) & 0xFF000000u) | filtered(x, line))
                    << "origins " << c.srcOrigin << "/" << c.dstOrigin << " height " << c.height << " at " << x << ","
                    << line;
        // Nothing is committed to the destination here, unlike the in-place mode below, where one
        // commit is expected.
        EXPECT_EQ(destination->commits, 0);
    }
}

// With BottomLineFirst the filter reads the picture bottom line first on both origins: a top-left
// source is turned for it (with the host's row spacing), and its result lands the right way up.
TEST_F(Transfer, BottomLineFirstGivesTheFilterThePictureBottomLineFirstOnBothOrigins) {
    struct Case {
        int32_t srcOrigin, dstOrigin, height;
    };
    // One module filters separately and one in place; pitch 40 is 24 bytes of pixels plus 16 of
    // padding, hence modulo 16.
    for (const char* module : {"probe_upright", "probe_upright_inplace"}) {
        const bool inPlace = std::string(module) == "probe_upright_inplace";
        for (Case c : {Case{kTopLeft, kTopLeft, 4}, Case{kBottomLeft, kBottomLeft, 3}, Case{kTopLeft, kBottomLeft, 3},
                       Case{kBottomLeft, kTopLeft, 4}}) {
            SCOPED_TRACE(testing::Message() << module << ", origins " << c.srcOrigin << "/" << c.dstOrigin);
            CallTrace trace(module);
            auto e = make(module);
            HostImage* source = image(6, c.height, 40, c.srcOrigin);
            HostImage* destination = image(6, c.height, 40, c.dstOrigin);
            paint(source);
            process(*e, source, destination, 1);
            const ProbeCall* run = trace.last("run");
            ASSERT_TRUE(run);
            // The first pixel the filter reads must be the bottom picture line, sourcePixel(0,
            // height - 1).
            EXPECT_EQ(run->srcFirstPixel, sourcePixel(0, c.height - 1)) << "the bottom line first";
            // The run reads the host's source buffer directly only for a bottom-left source; a
            // top-left source reaches the filter as a turned copy.
            EXPECT_EQ(run->srcData == source->buffer(), c.srcOrigin == kBottomLeft) << "turned only where needed";
            EXPECT_EQ(run->srcPitch, 40);
            EXPECT_EQ(run->srcModulo, 16);
            for (int32_t line = 0; line < c.height; ++line)
                for (int32_t x = 0; x < 6; ++x) {
                    // In place, the filter writes over the source and the probe writes alpha 0, so
                    // no source alpha is left to carry; in separate mode the source's alpha is
                    // carried.
                    const uint32_t alpha = inPlace ? 0 : sourcePixel(x, line) & 0xFF000000u;
                    ASSERT_EQ(destination->pixel(x, line), alpha | filtered(x, line)) << x << "," << line;
                    if (inPlace) {
                        ASSERT_EQ(source->pixel(x, line), filtered(x, line)) << "in place: " << x << "," << line;
                    }
                }
        }
    }
}

// A module whose descriptor says it gives its output the source's alpha itself keeps its picture as it
// wrote it (the probe writes alpha 0, where the bridge's carrying would show); when the origins differ
// the bridge turns the picture over with the source's alpha, as for any module.
TEST_F(Transfer, ModuleThatWritesTheSourceAlphaKeepsItsOutput) {
    struct Case {
        int32_t srcOrigin, dstOrigin;
        bool carried;
    };
    // carried is true exactly where the origins differ, since only the turning over adds the
    // source's alpha.
    for (Case c : {Case{kTopLeft, kTopLeft, false}, Case{kBottomLeft, kBottomLeft, false},
                   Case{kTopLeft, kBottomLeft, true}, Case{kBottomLeft, kTopLeft, true}}) {
        auto e = make("probe_alpha");
        HostImage* source = image(6, 3, 0, c.srcOrigin);
        HostImage* destination = image(6, 3, 0, c.dstOrigin);
        paint(source);
        process(*e, source, destination, 1);
        for (int32_t line = 0; line < 3; ++line)
            for (int32_t x = 0; x < 6; ++x)
                ASSERT_EQ(destination->pixel(x, line),
                          (c.carried ? sourcePixel(x, line) & 0xFF000000u : 0u) | filtered(x, line))
                    << "origins " << c.srcOrigin << "/" << c.dstOrigin << " at " << x << "," << line;
    }
}

// The run's destination bitmap is the source buffer, so the source itself ends up filtered. The
// host then copies it to the destination, seen as one kFxCopyPixels copy on the source and one
// commit on the destination.
TEST_F(Transfer, InPlaceModeFiltersTheSourceAndTheHostCopiesIt) {
    CallTrace trace("probe_inplace");
    auto e = make("probe_inplace");
    HostImage* source = image(5, 3);
    HostImage* destination = image(5, 3);
    paint(source);
    process(*e, source, destination, 1);
    EXPECT_EQ(trace.last("run")->dstData, source->buffer());
    EXPECT_EQ(source->pixel(2, 1), filtered(2, 1)) << "the source holds the filtered picture";
    EXPECT_EQ(destination->pixel(2, 1), filtered(2, 1));
    EXPECT_EQ(source->copyModes, std::vector<int32_t>{kFxCopyPixels});
    EXPECT_EQ(destination->commits, 1);
}

// The destination pitch 3072 is wider than the source's 2880. The filter is given 2880 for both
// bitmaps, yet each output line must land at the destination's spacing. x = 0, 1, 359 and 719
// cover both ends and the middle of a row.
TEST_F(Transfer, ForceSameSrcDstSizeSpreadsRowsToTheDestinationPitch) {
    CallTrace trace("probe_force");
    auto e = make("probe_force");
    HostImage* source = image(720, 4, 2880);
    HostImage* destination = image(720, 4, 3072);
    paint(source);
    process(*e, source, destination, 1);
    const ProbeCall* run = trace.last("run");
    ASSERT_TRUE(run);
    EXPECT_EQ(run->srcPitch, 2880);
    EXPECT_EQ(run->dstPitch, 2880) << "the filter sees the source pitch for both bitmaps";
    for (int32_t line = 0; line < 4; ++line)
        for (int32_t x : {0, 1, 359, 719})
            ASSERT_EQ(destination->pixel(x, line), (sourcePixel(x, line) & 0xFF000000u) | filtered(x, line))
                << x << "," << line;
}

// Both cases are shapes checkTransfer refuses (24-bit depth, and a wider source pitch under
// force). The filter gets no call, and the source is copied to the destination unchanged.
TEST_F(Transfer, FramesTheLoopsCannotTakeArePassedThroughUnfiltered) {
    struct Case {
        const char* name;
        const char* module;
        int32_t srcPitch, dstPitch, depth;
    };
    const Case cases[] = {
        {"24-bit images", "probe_custom", 0, 0, 24},
        {"source pitch wider than the destination's with ForceSameSrcDstSize", "probe_force", 3072, 2880, 32},
    };
    for (const Case& c : cases) {
        CallTrace trace(c.module);
        auto e = make(c.module);
        // Empties the trace of the calls made while creating the effect, so the empty comparison
        // below covers only this process call.
        trace.take();
        HostImage* source = image(720, 3, c.srcPitch, kTopLeft, c.depth);
        HostImage* destination = image(720, 3, c.dstPitch, kTopLeft, c.depth);
        // With the whole source filled with 0x5A, any destination byte shows whether the copy
        // reached it; byte pitch * 2 + 5 lies in row 2.
        std::fill(source->buffer(), source->buffer() + source->memorySize(), uint8_t(0x5A));
        process(*e, source, destination, 1);
        EXPECT_EQ(trace.take(), "") << c.name;
        EXPECT_EQ(source->copyModes, std::vector<int32_t>{kFxCopyPixels}) << c.name;
        EXPECT_EQ(destination->buffer()[destination->pitch() * 2 + 5], 0x5A) << c.name;
    }
}

// With only a source given, ProcessBegin must make an output with the source's width and pitch,
// asking the allocator exactly once with the arguments recorded here.
TEST_F(Transfer, ProcessBeginMakesAnOutputShapedLikeTheSource) {
    auto e = make("probe_custom");
    HostImage* source = image(10, 7, 64, kBottomLeft);
    FrameResult r = e->renderFrame(source, 0);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.output->spec().width, 10);
    EXPECT_EQ(r.output->spec().pitch, 64);
    ASSERT_EQ(e->allocator().calls.size(), 1u);
    EXPECT_EQ(e->allocator().calls[0].a, 512);
    EXPECT_EQ(e->allocator().calls[0].b, 64);
}

TEST_F(Transfer, ProcessBeginRefusesInputsWithoutAnImage) {
    auto e = make("probe_custom");
    EXPECT_EQ(e->renderFrame(std::vector<HostImage*>{nullptr}, 0).beginStatus, kFxNoSourceImage);
    EXPECT_EQ(e->renderFrame(std::vector<HostImage*>{}, 0).beginStatus, kFxNoSourceImage);
    // A nonzero failStatus makes the allocator fail, and ProcessBegin must return that status
    // unchanged; it is reset to 0 so later renders succeed.
    e->allocator().failStatus = 77;
    EXPECT_EQ(e->renderFrame(image(4, 4), 0).beginStatus, 77);
    e->allocator().failStatus = 0;
    // A list whose end lies before its first element is empty as well: nothing is read from it.
    HostImageRef* ref = host.scope().make<HostImageRef>(image(4, 4));
    ref->hostAddRef();
    IFxImageRef* refs[2] = {nullptr, ref};
    // The list's first pointer is refs + 1 and its second is refs, before it. The live image at
    // refs[1] must still go unread, and the call is refused like an empty list.
    FxInputList backwards{refs + 1, refs, refs + 2};
    IFxImageRef* out = nullptr;
    EXPECT_EQ(e->effect()->ProcessBegin(&out, &backwards, &e->paramSet(), &e->renderSettings(), &e->allocator()),
              kFxNoSourceImage);
    // On refusal no output image is handed back.
    EXPECT_EQ(out, nullptr);
}

}  // namespace
