// The run procedure: main pass, frame-rate reduction, sparse passes, draw sequence, and the choices
// for frames and values outside the dialog's ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "film_test_support.h"
#include "oldfilm/band_thread.h"
#include "oldfilm/main_pass_kernels.h"
#include "oldfilm/passes.h"
#include "oldfilm/renderer.h"
#include "tests/support/instruction_sets.h"

namespace {

// The main pass written out pixel by pixel, one draw per pixel, as the old-film look is defined;
// every destination pixel takes the alpha of the source pixel at its place.
void referenceMainPass(Picture& src, Picture& dst, const OldFilmSettings& s, int shiftChoice) {
    const int w = src.width, h = src.height, hw = w / 2, hh = h / 2;
    const GrainLevel grain = kGrainLevels[s.grainLevel];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t px = src.at(x, y);
            const int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
            int luma = static_cast<int>(0.3 * r + 0.59 * g + 0.11 * b);
            if (s.lampOn) {
                const int dy = (h - y) - hh, dx = (w - x) - hw;
                const float e = static_cast<float>(static_cast<double>(dy * dy) / static_cast<double>(hh * hh) +
                                                   static_cast<double>(dx * dx) / static_cast<double>(hw * hw));
                if (e >= 1.0f) luma = static_cast<int>(static_cast<float>(luma) / e);
            }
            const uint32_t gv = static_cast<uint32_t>(filmRandom()) % grain.modulus;
            const double yf = static_cast<double>(static_cast<float>(luma));
            const uint32_t rr = (static_cast<uint32_t>(s.tintRed / 255.0 * yf) & grain.mask) | gv;
            const uint32_t gg = (static_cast<uint32_t>(s.tintGreen / 255.0 * yf) & grain.mask) | gv;
            const uint32_t bb = (static_cast<uint32_t>(s.tintBlue / 255.0 * yf) & grain.mask) | gv;
            int ty = y;
            if (s.shiverOn && shiftChoice == 1) ty = y + 1;
            if (s.shiverOn && shiftChoice == 2) ty = y - 1;
            if (ty >= 0 && ty < h) dst.at(x, ty) = solid(rr, gg, bb) | (src.at(x, ty) & 0xFF000000u);
        }
    const int uncovered = !s.shiverOn ? -1 : shiftChoice == 1 ? 0 : shiftChoice == 2 ? h - 1 : -1;
    if (uncovered >= 0)
        for (int x = 0; x < w; ++x)
            dst.at(x, uncovered) = (dst.at(x, uncovered) & 0x00FFFFFFu) | (src.at(x, uncovered) & 0xFF000000u);
}

// The clip frame with an alpha that changes from pixel to pixel, and every third pixel grey (the
// grey pixels are those whose luma needs the definition in double precision).
Picture withAlphaAndGrey(Picture p, int frame = 0) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint32_t v = p.at(x, y);
            const uint32_t alpha = static_cast<uint32_t>(x * 7 + y * 13 + frame * 29) & 0xFF;
            const uint32_t grey = (v >> 16) & 0xFF;
            p.at(x, y) = alpha << 24 | ((x + y) % 3 == 0 ? solid(grey, grey, grey) : v & 0x00FFFFFFu);
        }
    return p;
}

OldFilmSettings mainPassOnly(float r, float g, float b, int grainLevel, bool lamp, bool shiver) {
    OldFilmSettings s{};
    s.tintRed = r;
    s.tintGreen = g;
    s.tintBlue = b;
    s.grainLevel = static_cast<uint8_t>(grainLevel);
    s.lampOn = lamp;
    s.shiverOn = shiver;
    return s;
}

// Renders one frame into a fresh destination with the given generator state; returns the picture.
Picture renderOnce(OldFilmState& state, Picture& src, OldFilmSettings& s, uint32_t randomState = 1,
                   uint32_t fill = 0xAB000000u) {
    Picture dst(src.width, src.height, 3, fill);
    filmRandomState() = randomState;
    renderOldFilm(state, src.data(), src.pitchBytes(), dst.data(), dst.pitchBytes(), src.width, src.height, s);
    return dst;
}

bool samePixels(Picture& a, Picture& b) {
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.at(x, y) != b.at(x, y)) return false;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Main pass

TEST(OldFilmMainPass, GreyPictureIsTheTruncatedLuma) {
    struct Case {
        uint32_t in;
        uint32_t luma;
    };
    const Case cases[] = {{solid(128, 128, 128), 127}, {solid(255, 255, 255), 255}, {solid(1, 1, 1), 0},
                          {solid(2, 2, 2), 1},         {solid(64, 64, 64), 63},     {solid(0, 0, 0), 0},
                          {solid(255, 0, 0), 76},      {solid(0, 255, 0), 150},     {solid(0, 0, 255), 28}};
    for (const Case& c : cases) {
        OldFilmState state;
        Picture src(16, 16, 0, 0x5A000000u | c.in);
        OldFilmSettings s = mainPassOnly(255, 255, 255, 0, false, false);
        Picture dst = renderOnce(state, src, s);
        EXPECT_EQ(dst.at(5, 5), 0x5A000000u | solid(c.luma, c.luma, c.luma)) << std::hex << c.in;
        EXPECT_EQ(dst.at(0, 15) >> 24, 0x5Au) << "bits 24-31 are the source's alpha";
    }
}

TEST(OldFilmMainPass, TintOnWhiteAndOnGrey128) {
    OldFilmState state;
    Picture white(16, 16, 0, solid(255, 255, 255)), grey(16, 16, 0, solid(128, 128, 128));
    OldFilmSettings s = mainPassOnly(247, 223, 181, 0, false, false);
    EXPECT_EQ(renderOnce(state, white, s).at(3, 3), solid(247, 223, 181));
    EXPECT_EQ(renderOnce(state, grey, s).at(3, 3), solid(123, 111, 90));
}

TEST(OldFilmMainPass, GrainLevel1ReplacesTheTwoLowBitsOfEveryChannelWithOneValue) {
    OldFilmState state;
    Picture src(32, 16, 0, solid(255, 255, 255));
    OldFilmSettings s = mainPassOnly(255, 255, 255, 1, false, false);
    Picture dst = renderOnce(state, src, s);
    uint32_t seen = 0;
    filmRandomState() = 1;
    filmRandom();  // the shift choice
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t g = static_cast<uint32_t>(filmRandom()) % 4;
            seen |= 1u << g;
            ASSERT_EQ(dst.at(x, y), solid(252 | g, 252 | g, 252 | g)) << x << "," << y;
        }
    EXPECT_EQ(seen, 0xFu) << "all four grain values occur";
}

TEST(OldFilmMainPass, LampKeepsTheCentreAndHalvesTheCorner) {
    OldFilmState state;
    Picture src(20, 16, 0, solid(255, 255, 255));
    OldFilmSettings s = mainPassOnly(255, 255, 255, 0, true, false);
    Picture dst = renderOnce(state, src, s);
    EXPECT_EQ(dst.at(10, 8), solid(255, 255, 255));
    EXPECT_EQ(dst.at(0, 0), solid(127, 127, 127)) << "e = 2 at (0, 0)";
    EXPECT_EQ(dst.at(10, 1), solid(255, 255, 255)) << "inside the ellipse";
}

TEST(OldFilmMainPass, ShiveringMovesThePictureByOneRow) {
    struct Case {
        int choice;
        int uncoveredRow;
        int offset;  // destination row = source row + offset
    };
    for (Case c : {Case{0, -1, 0}, Case{1, 0, 1}, Case{2, 15, -1}}) {
        OldFilmState state;
        Picture src = makeClipFrame(12, 16, 0);
        OldFilmSettings s = mainPassOnly(255, 255, 255, 0, false, true);
        Picture dst = renderOnce(state, src, s, stateForShiftChoice(c.choice), 0xAB123456u);
        OldFilmSettings flat = mainPassOnly(255, 255, 255, 0, false, false);
        Picture unshifted = renderOnce(state, src, flat);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 12; ++x) {
                if (y == c.uncoveredRow) {
                    ASSERT_EQ(dst.at(x, y), 0xFF123456u) << "the uncovered row keeps its colour, takes the alpha";
                } else {
                    ASSERT_EQ(dst.at(x, y), unshifted.at(x, y - c.offset)) << c.choice << ": " << x << "," << y;
                }
            }
    }
}

// The row kernels of each instruction set, where this processor runs them.
class OldFilmKernels : public KernelTest {};
FX_INSTRUCTION_SET_SUITE(OldFilmKernels);

// The luma, computed in whole numbers where that is exact, is the truncated double sum for every
// colour (tint 255, 255, 255 and no grain show it in all three channels).
TEST_P(OldFilmKernels, LumaOfEveryColourIsTheTruncatedDoubleSum) {
    OldFilmState state;
    const FilmParams flat = readFilmParams(mainPassOnly(255, 255, 255, 0, false, false));
    Picture src(256, 256), dst(256, 256);
    for (uint32_t r = 0; r < 256; ++r) {
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) src.at(b, g) = 0xFF000000u | r << 16 | uint32_t(g) << 8 | uint32_t(b);
        renderMainPass(state, src.image(), dst.image(), flat, 0, nullptr, GetParam());
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                const uint32_t y = static_cast<uint32_t>(0.3 * r + 0.59 * g + 0.11 * b);
                ASSERT_EQ(dst.at(b, g), 0xFF000000u | solid(y, y, y))
                    << "red " << r << ", green " << g << ", blue " << b;
            }
    }
}

// The kernel gives the per-pixel result at every width from 1 to 301 (all the steps of eight and
// sixteen and every tail), for every grain level, with and without the lamp and for every shift, on
// rows at the top, in the middle and at the bottom of the frame; with a tint whose channels are all
// products in whole numbers, and with one whose red has none (147: the kernels take the table).
TEST_P(OldFilmKernels, MatchTheDefinitionAtEveryWidth) {
    const float tints[][3] = {{247, 223.5f, 181.25f}, {147, 255, 0}};
    for (int w = 1; w <= 301; ++w) {
        for (int h : {1, 7}) {
            for (int variant = 0; variant < 12; ++variant) {
                const int grainLevel = variant % 3;
                const bool lamp = variant % 6 >= 3;
                const float* tint = tints[variant / 6];
                if (lamp && (w < 2 || h < 2)) continue;  // no ellipse to fall off from
                OldFilmSettings s = mainPassOnly(tint[0], tint[1], tint[2], grainLevel, lamp, true);
                Picture src = withAlphaAndGrey(makeClipFrame(w, h, variant));
                Picture want(w, h, 0, 0x11111111u), got(w, h, 2, 0x11111111u);
                const int choice = (w + variant) % 3;
                filmRandomState() = 0x7654321u + static_cast<uint32_t>(w * 10 + h);
                referenceMainPass(src, want, s, choice);
                const uint32_t after = filmRandomState();

                OldFilmState state;
                filmRandomState() = 0x7654321u + static_cast<uint32_t>(w * 10 + h);
                renderMainPass(state, src.image(), got.image(), readFilmParams(s), choice, nullptr, GetParam());
                ASSERT_EQ(filmRandomState(), after) << "one draw per pixel";
                ASSERT_TRUE(samePixels(want, got)) << w << "x" << h << " variant " << variant;
            }
        }
    }
}

// The kernels' products give a channel's tinted value of every luma wherever one is found, and one is
// found for the presets' tints; a tint with a luma whose double product falls just below a whole number
// (147: 147 / 255 * 85 gives 48.99...) has none.
TEST(OldFilmMainPass, TintProductsGiveTheTruncatedDoubleProduct) {
    struct Values {
        uint8_t of[256];  // by luma
    };
    auto valuesOf = [](float tint) {
        Values v{};
        for (int luma = 0; luma < 256; ++luma)
            v.of[luma] = static_cast<uint8_t>(static_cast<uint32_t>(static_cast<double>(tint) / 255.0 *
                                                                    static_cast<double>(static_cast<float>(luma))));
        return v;
    };
    for (int quarter = 0; quarter <= 4 * 255; ++quarter) {
        const float tint = static_cast<float>(quarter) / 4.0f;
        const Values values = valuesOf(tint);
        TintProduct product;
        if (!findTintProduct(values.of, product)) continue;
        for (uint32_t luma = 0; luma < 256; ++luma)
            ASSERT_EQ(((luma + product.offset) * product.factor) >> 16, values.of[luma]) << tint << ", luma " << luma;
    }
    struct Case {
        float tint;
        bool product;
    };
    for (const Case c : {Case{255, true}, Case{247, true}, Case{223, true}, Case{181, true}, Case{0, true},
                         Case{147, false}, Case{89.25f, false}}) {
        TintProduct product;
        EXPECT_EQ(findTintProduct(valuesOf(c.tint).of, product), c.product) << c.tint;
    }
}

// The state keeps the pixels of the last tint and grain level: frames that change either, or both,
// or change back, each get the picture of a fresh state.
TEST(OldFilmMainPass, EachFrameTakesItsOwnTintAndGrain) {
    struct Case {
        float r, g, b;
        int grainLevel;
    };
    const Case frames[] = {{247, 223, 181, 1}, {255, 255, 255, 1}, {255, 255, 255, 2}, {147, 255, 0, 2},
                           {247, 223, 181, 1}, {247, 223, 182, 1}, {247, 223, 181, 0}};
    OldFilmState kept;
    Picture src = makeClipFrame(40, 24, 0);
    for (const Case& c : frames) {
        OldFilmSettings s = mainPassOnly(c.r, c.g, c.b, c.grainLevel, false, false);
        OldFilmState fresh;
        Picture want = renderOnce(fresh, src, s), got = renderOnce(kept, src, s);
        EXPECT_TRUE(samePixels(want, got)) << c.r << " " << c.g << " " << c.b << ", grain " << c.grainLevel;
    }
}

// A worker that accepts the work but never gets to run it before the caller is done (a busy machine).
struct NeverScheduledWorker final : BandWorker {
    bool begin(void (*)(void*), void*) override { return true; }
    void finish() override {}  // withdrawn
};

// The lane-parallel grain draws, the whole-number luma, the tint table and the lamp tables give
// exactly the per-pixel result, on one thread, on two, and with a worker that never runs.
TEST(OldFilmMainPass, MatchesThePixelByPixelDefinition) {
    ThreadBandWorker thread;
    NeverScheduledWorker idle;
    const std::pair<BandWorker*, const char*> workers[] = {
        {nullptr, "one thread"}, {&thread, "two threads"}, {&idle, "a worker that never runs"}};
    for (const auto& [worker, what] : workers) {
        SCOPED_TRACE(what);
        for (int w : {1, 2, 3, 7, 8, 9, 17, 33, 301}) {
            for (int h : {1, 2, 5, 16, 203}) {
                for (int variant = 0; variant < 6; ++variant) {
                    const int grainLevel = variant % 3;
                    const bool lamp = variant >= 3;
                    OldFilmSettings s = mainPassOnly(247, 223.5f, 181.25f, grainLevel, lamp, true);
                    if (lamp && (w < 2 || h < 2)) continue;  // no ellipse to fall off from
                    Picture src = makeClipFrame(w, h, variant);
                    Picture want(w, h, 0, 0x11111111u), got(w, h, 2, 0x11111111u);
                    const int choice = (w + h + variant) % 3;
                    filmRandomState() = 0x1234567u + static_cast<uint32_t>(w * 100 + h);
                    referenceMainPass(src, want, s, choice);
                    const uint32_t after = filmRandomState();

                    OldFilmState state;
                    filmRandomState() = 0x1234567u + static_cast<uint32_t>(w * 100 + h);
                    renderMainPass(state, src.image(), got.image(), readFilmParams(s), choice, worker);
                    EXPECT_EQ(filmRandomState(), after) << "one draw per pixel";
                    ASSERT_TRUE(samePixels(want, got)) << w << "x" << h << " variant " << variant;
                }
            }
        }
    }
}

// The worker's band takes its draws from the state handed to it: the worker thread's own generator
// stays where it was, and the calling thread's ends one draw per pixel further.
TEST(OldFilmMainPass, WorkerThreadsOwnGeneratorIsNotUsed) {
    struct FreshThreadWorker final : BandWorker {
        std::thread thread;
        uint32_t workerStateAfter = 0;
        bool begin(void (*work)(void*), void* context) override {
            thread = std::thread([=, this] {
                work(context);
                workerStateAfter = filmRandomState();
            });
            return true;
        }
        void finish() override { thread.join(); }
    } worker;
    OldFilmSettings s = mainPassOnly(255, 255, 255, 2, true, false);
    Picture src = makeClipFrame(40, 30, 0), dst(40, 30);
    OldFilmState state;
    filmRandomState() = 99;
    renderMainPass(state, src.image(), dst.image(), readFilmParams(s), 0, &worker);
    EXPECT_EQ(worker.workerStateAfter, 1u);  // a new thread's generator, untouched
    EXPECT_EQ(drawsBetween(99, filmRandomState()), 40 * 30);
}

// Whole runs of the presets, held frames and artefacts included, are the same on two threads.
TEST(OldFilmMainPass, PresetRunsAreTheSameOnTwoThreads) {
    ThreadBandWorker thread;
    for (int preset : {1, 2, 6, 7}) {
        auto run = [&](BandWorker* worker) {
            OldFilmState state;
            OldFilmSettings settings = presetSettings(preset);
            Picture dst(97, 61, 3, 0);
            std::vector<Picture> frames;
            filmRandomState() = 1;
            for (int frame = 0; frame < 6; ++frame) {
                Picture src = makeClipFrame(97, 61, frame);
                renderOldFilm(state, src.data(), src.pitchBytes(), dst.data(), dst.pitchBytes(), 97, 61, settings,
                              worker);
                frames.push_back(dst);
            }
            return std::make_pair(frames, filmRandomState());
        };
        const auto one = run(nullptr), two = run(&thread);
        EXPECT_EQ(two.second, one.second) << "preset " << preset;
        for (size_t f = 0; f < one.first.size(); ++f)
            EXPECT_EQ(two.first[f].pixels, one.first[f].pixels) << "preset " << preset << ", frame " << f;
    }
}

// ---------------------------------------------------------------------------------------------------
// Frame-rate reduction

TEST(OldFilmFrameRate, PatternsRepeatTheLastNewFrameExactly) {
    struct Case {
        int mode;
        const char* pattern;  // N new, H held, over ten frames
    };
    const Case cases[] = {{1, "NHNHNHNHNH"}, {2, "NHNHHNHNHH"}, {3, "NHHNHHNHHN"}, {0, "NNNNNNNNNN"}};
    for (const Case& c : cases) {
        OldFilmState state;
        OldFilmSettings s = presetSettings(1);
        s.fpsMode = static_cast<uint8_t>(c.mode);
        s.frameCounter = 0;
        filmRandomState() = 1;
        Picture last(40, 30);
        for (int f = 0; f < 10; ++f) {
            Picture src = makeClipFrame(40, 30, f);
            Picture dst(40, 30, 1, 0x55555555u);
            const uint32_t before = filmRandomState();
            renderOldFilm(state, src.data(), src.pitchBytes(), dst.data(), dst.pitchBytes(), 40, 30, s);
            const bool held = c.pattern[f] == 'H';
            if (held) {
                EXPECT_TRUE(samePixels(dst, last)) << "mode " << c.mode << " frame " << f;
                EXPECT_EQ(drawsBetween(before, filmRandomState()), 1) << "a held frame only draws its shift";
            } else {
                EXPECT_FALSE(samePixels(dst, last)) << "mode " << c.mode << " frame " << f;
                last = dst;
            }
        }
        EXPECT_EQ(s.frameCounter, c.mode == 0 ? 0 : 10 % kFpsCycles[c.mode].length);
    }
}

TEST(OldFilmFrameRate, HeldFrameBeforeAnyNewFrameIsRenderedAsNew) {
    Picture src = makeClipFrame(24, 20, 3);
    OldFilmState fresh, reference;
    OldFilmSettings held = presetSettings(2);
    held.frameCounter = 1;  // a held position, with nothing held yet
    OldFilmSettings normal = presetSettings(1);
    Picture a = renderOnce(fresh, src, held);
    Picture b = renderOnce(reference, src, normal);
    EXPECT_TRUE(samePixels(a, b));
    EXPECT_EQ(held.frameCounter, 0);
}

// A run as the film defines the frame-rate reduction: a new frame is rendered as every frame is in
// mode 0, and a held frame takes its shift draw and repeats the last new frame; nothing else happens
// in it. Frames held before the first new one have no defined picture: they are left out (empty).
std::vector<Picture> referenceRun(OldFilmSettings s, int frames, int w, int h) {
    OldFilmState state;
    OldFilmSettings everyFrame = s;
    everyFrame.fpsMode = 0;
    const FpsCycle& cycle = kFpsCycles[s.fpsMode];
    filmRandomState() = 1;
    std::vector<Picture> out;
    Picture last(0, 0);
    for (int f = 0; f < frames; ++f) {
        const int c = s.frameCounter;
        s.frameCounter = (c + 1) % cycle.length;
        if (cycle.newAt[c]) {
            Picture src = makeClipFrame(w, h, f);
            Picture dst(w, h, 0, 0x55555555u);
            renderOldFilm(state, src.data(), src.pitchBytes(), dst.data(), dst.pitchBytes(), w, h, everyFrame);
            last = dst;
        } else {
            filmRandom();
        }
        out.push_back(last);
    }
    return out;
}

TEST(OldFilmFrameRate, RunStartedWithinTheCycleMatchesTheDefinitionFromItsFirstNewFrame) {
    const int w = 40, h = 30, frames = 12;
    for (int mode = 1; mode < kFpsModeCount; ++mode)
        for (int start = 1; start < kFpsCycles[mode].length; ++start) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", counter " << start);
            OldFilmSettings s = presetSettings(1);
            s.lineChance = 100;  // lines start at once: the line table matters from the first frame
            s.fpsMode = static_cast<uint8_t>(mode);
            s.frameCounter = start;
            std::vector<Picture> want = referenceRun(s, frames, w, h);

            OldFilmState state;
            filmRandomState() = 1;
            for (int f = 0; f < frames; ++f) {
                Picture src = makeClipFrame(w, h, f);
                Picture dst(w, h, 0, 0x55555555u);
                renderOldFilm(state, src.data(), src.pitchBytes(), dst.data(), dst.pitchBytes(), w, h, s);
                if (want[f].width == 0) {  // before the first new frame: the film's look, not the fill
                    EXPECT_NE(dst.at(w / 2, h / 2), 0x55555555u) << "frame " << f;
                    continue;
                }
                EXPECT_TRUE(samePixels(dst, want[f])) << "frame " << f;
            }
        }
}

TEST(OldFilmFrameRate, LargerFrameRemakesTheHoldBuffer) {
    OldFilmState state;
    OldFilmSettings s = presetSettings(2);  // half frame rate
    s.lineCount = 0;                        // no line state carried from frame to frame
    Picture small = makeClipFrame(16, 16, 0);
    renderOnce(state, small, s);  // new; holds 16 x 16
    Picture big = makeClipFrame(40, 32, 1);
    Picture first = renderOnce(state, big, s, 77);  // held position, but larger: rendered as new
    OldFilmState fresh;
    OldFilmSettings every = s;
    every.fpsMode = 0;
    Picture asNew = renderOnce(fresh, big, every, 77);
    EXPECT_TRUE(samePixels(first, asNew));
    EXPECT_GE(state.holdBuffer.size(), 40u * 32u);

    Picture second = renderOnce(state, big, s, 99);  // new
    Picture repeat = renderOnce(state, big, s, 5);   // held: the 40 x 32 frame just made
    EXPECT_TRUE(samePixels(repeat, second));
    EXPECT_FALSE(samePixels(first, second));
}

bool sameLines(const OldFilmState& a, const OldFilmState& b) {
    for (int i = 0; i < kLineSlots; ++i) {
        const LineSlot &x = a.lines[i], &y = b.lines[i];
        if (x.life != y.life || x.velocity != y.velocity || x.column != y.column ||
            std::memcmp(x.darkness, y.darkness, sizeof x.darkness) != 0)
            return false;
    }
    return true;
}

// Sessions as an editor plays them through the module: clips of other sizes one after another, or
// two instances (each with its own record) taking turns. A held frame repeats the held picture only
// when it has the frame's width and height; otherwise it shows what a new frame would and the film
// goes on as after a held frame (one draw, lines unmoved). Every frame is checked against that.
TEST(OldFilmFrameRate, HeldFramesKeepEachPicturesShapeThroughSessions) {
    struct Frame {
        int instance, width, height;
    };
    struct Session {
        const char* what;
        std::vector<Frame> frames;
    };
    // 11 frames of the first clip end at a held position of every mode.
    auto clips = [](int w1, int h1, int w2, int h2) {
        std::vector<Frame> f(11, Frame{0, w1, h1});
        f.insert(f.end(), 10, Frame{0, w2, h2});
        return f;
    };
    auto turns = [](int w1, int h1, int w2, int h2) {
        std::vector<Frame> f;
        for (int k = 0; k < 12; ++k) f.push_back(k % 2 == 0 ? Frame{0, w1, h1} : Frame{1, w2, h2});
        return f;
    };
    const Session sessions[] = {
        {"growing", clips(40, 30, 64, 48)},
        {"shrinking", clips(64, 48, 40, 30)},
        {"same pixels, other shape", clips(64, 48, 48, 64)},
        {"two instances of different sizes", turns(64, 48, 32, 24)},
        {"two instances of one size", turns(48, 40, 48, 40)},  // they repeat whichever rendered last
    };
    for (int mode = 1; mode < kFpsModeCount; ++mode)
        for (const Session& session : sessions) {
            SCOPED_TRACE(testing::Message() << session.what << ", mode " << mode);
            OldFilmSettings records[2] = {presetSettings(1), presetSettings(1)};
            for (OldFilmSettings& r : records) {
                r.fpsMode = static_cast<uint8_t>(mode);
                r.lineChance = 100;  // lines in every frame: the line table matters
            }
            OldFilmState state;
            Picture held(0, 0);  // what the hold has, as the frames showed it
            int renderedAtHeldPosition = 0;
            filmRandomState() = 1;
            for (size_t f = 0; f < session.frames.size(); ++f) {
                const Frame& frame = session.frames[f];
                const int w = frame.width, h = frame.height;
                OldFilmSettings& record = records[frame.instance];
                const bool heldPosition = kFpsCycles[mode].newAt[record.frameCounter] == 0;
                Picture src = makeClipFrame(w, h, static_cast<int>(f));

                // What a new frame would show from here.
                const uint32_t before = filmRandomState();
                OldFilmState asNewState = state;
                OldFilmSettings everyFrame = record;
                everyFrame.fpsMode = 0;
                Picture asNew(w, h, 0, 0x55555555u);
                renderOldFilm(asNewState, src.data(), src.pitchBytes(), asNew.data(), asNew.pitchBytes(), w, h,
                              everyFrame);
                filmRandomState() = before;

                const OldFilmState linesBefore = state;
                Picture dst(w, h, 0, 0x55555555u);
                renderOldFilm(state, src.data(), src.pitchBytes(), dst.data(), dst.pitchBytes(), w, h, record);
                if (heldPosition && held.width == w && held.height == h) {
                    EXPECT_EQ(dst.pixels, held.pixels) << "frame " << f << ": the held picture";
                } else {
                    EXPECT_EQ(dst.pixels, asNew.pixels) << "frame " << f << ": a new frame's picture";
                    held = dst;
                    if (heldPosition) ++renderedAtHeldPosition;
                }
                if (heldPosition) {
                    EXPECT_EQ(drawsBetween(before, filmRandomState()), 1) << "frame " << f;
                    EXPECT_TRUE(sameLines(state, linesBefore)) << "frame " << f;
                }
                EXPECT_EQ(state.heldWidth, held.width) << "frame " << f;
                EXPECT_EQ(state.heldHeight, held.height) << "frame " << f;
            }
            if (std::string(session.what) != "two instances of one size") {
                EXPECT_GT(renderedAtHeldPosition, 0) << "the session reaches a held frame of another size";
            }
        }
}

TEST(OldFilmFrameRate, CounterOutsideItsCycleRestartsIt) {
    for (int bad : {7, -3, std::numeric_limits<int32_t>::max()}) {
        OldFilmState state;
        OldFilmSettings s = presetSettings(9);
        s.frameCounter = bad;
        Picture src = makeClipFrame(20, 20, 0);
        renderOnce(state, src, s);
        EXPECT_EQ(s.frameCounter, 1) << bad;
    }
}

// ---------------------------------------------------------------------------------------------------
// Sparse passes and the draw sequence

TEST(OldFilmDrawSequence, DrawsPerCallFollowTheSettings) {
    const int w = 30, h = 20;
    const long mainPass = 1 + w * h + 2;  // shift, grain, idle
    struct Case {
        const char* what;
        void (*set)(OldFilmSettings&);
        long draws;
    };
    const Case cases[] = {
        {"nothing on", [](OldFilmSettings&) {}, mainPass},
        {"noise points on, count 0", [](OldFilmSettings& s) { s.noisePointsOn = 1; }, mainPass},
        {"3 noise points",
         [](OldFilmSettings& s) {
             s.noisePointsOn = 1;
             s.noisePointCount = 3;
         },
         mainPass + 18},
        {"2.5 noise points",
         [](OldFilmSettings& s) {
             s.noisePointsOn = 1;
             s.noisePointCount = 2.5f;
         },
         mainPass + 18},
        {"noise count set but off", [](OldFilmSettings& s) { s.noisePointCount = 3; }, mainPass},
        {"5 tracks",
         [](OldFilmSettings& s) {
             s.trackCount = 5;
             s.trackClarity = 40;
         },
         mainPass + 20},
        {"3 line slots, chance 0", [](OldFilmSettings& s) { s.lineCount = 3; }, mainPass + 3},
        {"2 lines starting",
         [](OldFilmSettings& s) {
             s.lineCount = 2;
             s.lineChance = 100;
         },
         mainPass + 18},
        {"spots on, spotCount 0",
         [](OldFilmSettings& s) {
             s.spotsOn = 1;
             s.spotChance = 100;
         },
         mainPass + 1},
        {"spots on, chance 0",
         [](OldFilmSettings& s) {
             s.spotsOn = 1;
             s.spotCount = 30;
         },
         mainPass + 1},
    };
    for (const Case& c : cases) {
        OldFilmState state;
        OldFilmSettings s = mainPassOnly(255, 255, 255, 0, true, true);
        c.set(s);
        Picture src = makeClipFrame(w, h, 0);
        Picture dst = renderOnce(state, src, s);
        EXPECT_EQ(drawsBetween(1, filmRandomState()), c.draws) << c.what;
    }
}

TEST(OldFilmSparsePasses, SpotCountZeroTakesOneDrawAndMakesNoSpot) {
    OldFilmState state;
    Picture pic = makeClipFrame(30, 30, 0), before = pic;
    OldFilmSettings s = mainPassOnly(255, 255, 255, 0, false, false);
    s.spotsOn = 1;
    s.spotChance = 100;
    filmRandomState() = 1;
    drawSpots(state, pic.image(), readFilmParams(s));
    EXPECT_EQ(drawsBetween(1, filmRandomState()), 1);
    EXPECT_TRUE(samePixels(pic, before));
}

TEST(OldFilmSparsePasses, LineStartedWithLife0IsNeverDrawnAndFreesItsSlot) {
    OldFilmState state;
    Picture pic(30, 20, 0, solid(200, 200, 200)), before = pic;
    OldFilmSettings s{};
    s.lineCount = 1;
    s.lineChance = 100;
    s.lineFrames = 0;
    const FilmParams p = readFilmParams(s);
    for (int frame = 0; frame < 2; ++frame) {
        const uint32_t start = filmRandomState();
        updateLines(state, 30, p);
        EXPECT_EQ(drawsBetween(start, filmRandomState()), 9) << "the slot starts a line every frame";
        EXPECT_EQ(state.lines[0].life, 0);
        drawLines(state, pic.image(), p);
    }
    EXPECT_TRUE(samePixels(pic, before));
}

TEST(OldFilmSparsePasses, LineDarkensTwoColumnsAndLeavesDarkerChannels) {
    OldFilmState state;
    state.lines[0] = LineSlot{3, 1, 10, {40, 40, 40, 40, 40}};
    Picture pic(30, 20, 0, solid(200, 30, 100));
    OldFilmSettings s{};
    s.lineCount = 1;
    drawLines(state, pic.image(), readFilmParams(s));
    for (int y = 0; y < 20; ++y) {
        EXPECT_EQ(pic.at(10, y), solid(160, 30, 60)) << "30 - 40 would be below 0: green keeps 30";
        EXPECT_EQ(pic.at(11, y), solid(180, 10, 80));
        EXPECT_EQ(pic.at(9, y), solid(200, 30, 100));
        EXPECT_EQ(pic.at(12, y), solid(200, 30, 100));
    }
    EXPECT_EQ(softSubtract(solid(10, 255, 0) | 0xFF000000u, 10.5f), solid(10, 244, 0));
    EXPECT_EQ(boundedAdd(solid(250, 3, 0), 5), solid(255, 8, 5));
    EXPECT_EQ(boundedAdd(solid(251, 3, 0), -3), solid(248, 3, 0)) << "0 and 256 are out of range: kept";
}

TEST(OldFilmSparsePasses, TrackRowsBeyondTheLastRowAreDropped) {
    // The picture is the first 15 rows of a taller buffer; the rows after it must stay as they are.
    OldFilmState state;
    Picture buffer(20, 15 + 45, 0, solid(255, 255, 255));
    Picture src(20, 15, 0, solid(255, 255, 255));
    OldFilmSettings s = mainPassOnly(255, 255, 255, 0, false, false);
    s.trackCount = 300;
    s.trackClarity = 40;
    filmRandomState() = 1;
    renderOldFilm(state, src.data(), src.pitchBytes(), buffer.data(), buffer.pitchBytes(), 20, 15, s);
    int darkened = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 20; ++x) {
            if (y >= 15) {
                ASSERT_EQ(buffer.at(x, y), solid(255, 255, 255)) << x << "," << y;
            } else if (buffer.at(x, y) != solid(255, 255, 255)) {
                ++darkened;
            }
        }
    EXPECT_GT(darkened, 0);
}

// Frames smaller than 15 x 15 get the main pass only: no positions are drawn from empty ranges.
TEST(OldFilmSparsePasses, SmallFramesGetTheMainPassOnly) {
    for (auto [w, h] : {std::pair{14, 40}, std::pair{40, 14}, std::pair{1, 1}, std::pair{3, 200}}) {
        OldFilmState state;
        OldFilmSettings s = presetSettings(1);
        s.lineChance = 100;
        s.spotChance = 100;
        Picture src = makeClipFrame(w, h, 0);
        Picture dst = renderOnce(state, src, s);
        EXPECT_EQ(drawsBetween(1, filmRandomState()), 1 + w * h) << w << "x" << h;
        Picture want(w, h, 0, 0xAB000000u);
        filmRandomState() = 1;
        const int choice = filmRandom() % 3;
        OldFilmSettings flat = s;
        if (w < 2 || h < 2) flat.lampOn = 0;
        referenceMainPass(src, want, flat, choice);
        EXPECT_TRUE(samePixels(dst, want)) << w << "x" << h;
    }
}

// ---------------------------------------------------------------------------------------------------
// Values outside the dialog's ranges: what the renderer cannot take is clamped as it is read.

TEST(OldFilmOutOfRange, ClampedValuesRenderAsTheirBound) {
    struct Case {
        const char* what;
        void (*out)(OldFilmSettings&);
        void (*bound)(OldFilmSettings&);
    };
    const Case cases[] = {
        {"lineCount 50", [](OldFilmSettings& s) { s.lineCount = 50; }, [](OldFilmSettings& s) { s.lineCount = 10; }},
        {"lineClearness 999", [](OldFilmSettings& s) { s.lineClearness = 999; },
         [](OldFilmSettings& s) { s.lineClearness = 240; }},
        {"grainLevel 9", [](OldFilmSettings& s) { s.grainLevel = 9; }, [](OldFilmSettings& s) { s.grainLevel = 2; }},
        {"spotClarity 40", [](OldFilmSettings& s) { s.spotClarity = 40; },
         [](OldFilmSettings& s) { s.spotClarity = 16; }},
        {"spotClarity -4", [](OldFilmSettings& s) { s.spotClarity = -4; },
         [](OldFilmSettings& s) { s.spotClarity = 0; }},
        {"tint 300, -5, NaN",
         [](OldFilmSettings& s) {
             s.tintRed = 300;
             s.tintGreen = -5;
             s.tintBlue = std::nanf("");
         },
         [](OldFilmSettings& s) {
             s.tintRed = 255;
             s.tintGreen = 0;
             s.tintBlue = 0;
         }},
        {"negative counts",
         [](OldFilmSettings& s) {
             s.lineCount = -2;
             s.spotCount = -2;
             s.trackCount = -9;
             s.lineFrames = -1;
             s.trackClarity = -1;
             s.noiseAmplitude = -3;
             s.noisePointCount = -5;
         },
         [](OldFilmSettings& s) {
             s.lineCount = 0;
             s.spotCount = 0;
             s.trackCount = 0;
             s.lineFrames = 0;
             s.trackClarity = 0;
             s.noiseAmplitude = 0;
             s.noisePointCount = 0;
         }},
        {"negative clarities with lines",
         [](OldFilmSettings& s) {
             s.lineFrames = -7;
             s.lineClearness = -1;
             s.trackClarity = -3;
         },
         [](OldFilmSettings& s) {
             s.lineFrames = 0;
             s.lineClearness = 0;
             s.trackClarity = 0;
         }},
    };
    for (const Case& c : cases) {
        OldFilmSettings a = presetSettings(1), b = presetSettings(1);
        a.lineChance = b.lineChance = 100;
        a.spotChance = b.spotChance = 100;
        c.out(a);
        c.bound(b);
        const OldFilmSettings given = a;
        Picture src = makeClipFrame(48, 40, 2);
        OldFilmState sa, sb;
        Picture pa = renderOnce(sa, src, a), pb = renderOnce(sb, src, b);
        EXPECT_TRUE(samePixels(pa, pb)) << c.what;
        EXPECT_EQ(std::memcmp(&a, &given, sizeof a), 0) << c.what << ": the record is not changed";
    }
}

TEST(OldFilmOutOfRange, ModeAbove3IsMode3AndHugeValuesStayBounded) {
    OldFilmSettings a = presetSettings(1), b = presetSettings(1);
    a.fpsMode = 200;
    b.fpsMode = 3;
    OldFilmState sa, sb;
    for (int f = 0; f < 4; ++f) {
        Picture src = makeClipFrame(20, 20, f);
        Picture pa = renderOnce(sa, src, a, 5 + f), pb = renderOnce(sb, src, b, 5 + f);
        EXPECT_TRUE(samePixels(pa, pb)) << f;
        EXPECT_EQ(a.frameCounter, b.frameCounter);
    }
}

// A record from a damaged project costs no more per frame than the dialog's worst: every count that
// sets the work of a frame is bounded to the dialog's limit. Each field at the limit, far beyond it
// and below 0.
TEST(OldFilmOutOfRange, CountsThatSetTheWorkAreBoundedToTheDialogsLimits) {
    constexpr int32_t kHuge = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* field;
        int32_t OldFilmSettings::*member;
        int FilmParams::*bounded;
        int32_t limit;
    };
    const Case cases[] = {
        {"lineCount", &OldFilmSettings::lineCount, &FilmParams::lineCount, 10},
        {"spotCount", &OldFilmSettings::spotCount, &FilmParams::spotCount, 30},
        {"lineFrames", &OldFilmSettings::lineFrames, &FilmParams::lineFrames, 20},
        {"noiseAmplitude", &OldFilmSettings::noiseAmplitude, &FilmParams::noiseAmplitude, 15},
        {"trackCount", &OldFilmSettings::trackCount, &FilmParams::trackCount, 300},
        {"trackClarity", &OldFilmSettings::trackClarity, &FilmParams::trackClarity, 40},
    };
    for (const Case& c : cases) {
        OldFilmSettings s = presetSettings(1);
        for (int32_t given : {c.limit, c.limit + 1, 1000 * c.limit, kHuge}) {
            s.*c.member = given;
            EXPECT_EQ(readFilmParams(s).*c.bounded, c.limit) << c.field << " " << given;
        }
        s.*c.member = c.limit - 1;
        EXPECT_EQ(readFilmParams(s).*c.bounded, c.limit - 1) << c.field << ": below the limit as given";
        for (int32_t given : {-1, std::numeric_limits<int32_t>::min()}) {
            s.*c.member = given;
            EXPECT_EQ(readFilmParams(s).*c.bounded, 0) << c.field << " " << given;
        }
    }

    struct CountCase {
        float given, bounded;
    };
    const CountCase counts[] = {
        {10000.0f, 10000.0f},
        {9999.5f, 9999.5f},
        {10001.0f, 10000.0f},
        {16777216.0f, 10000.0f},
        {std::numeric_limits<float>::max(), 10000.0f},
        {std::numeric_limits<float>::infinity(), 10000.0f},
        {std::nanf(""), 0.0f},
        {-5.0f, -5.0f},  // a negative count draws no point
    };
    for (const CountCase& c : counts) {
        OldFilmSettings s = presetSettings(1);
        s.noisePointCount = c.given;
        EXPECT_EQ(readFilmParams(s).noisePointCount, c.bounded) << "noisePointCount " << c.given;
    }
}

// Settings with every count far beyond the dialog's limits, every effect on and every chance
// certain: a frame renders, and it is the frame of the record with the counts at the limits.
OldFilmSettings worstSettings() {
    constexpr int32_t kHuge = std::numeric_limits<int32_t>::max();
    OldFilmSettings s = presetSettings(1);
    s.shiverOn = s.lampOn = s.noisePointsOn = s.spotsOn = 1;
    s.lineCount = s.spotCount = s.lineFrames = s.noiseAmplitude = s.trackCount = s.trackClarity = kHuge;
    s.lineClearness = s.spotClarity = s.lineChance = s.spotChance = kHuge;
    s.noisePointCount = std::numeric_limits<float>::infinity();
    s.grainLevel = 2;
    return s;
}

TEST(OldFilmOutOfRange, FrameWithEveryCountAtItsWorstRendersAsTheDialogsWorst) {
    const OldFilmSettings worst = worstSettings();
    OldFilmSettings limits = worst;
    limits.lineCount = kMaxLineCount;
    limits.spotCount = kMaxSpotCount;
    limits.lineFrames = kMaxLineFrames;
    limits.noiseAmplitude = kMaxNoiseAmplitude;
    limits.trackCount = kMaxTrackCount;
    limits.trackClarity = kMaxTrackClarity;
    limits.noisePointCount = kMaxNoisePoints;
    OldFilmState a, b;
    OldFilmSettings sa = worst, sb = limits;
    for (int f = 0; f < 3; ++f) {
        Picture src = makeClipFrame(64, 48, f);
        Picture pa = renderOnce(a, src, sa, 11 + f);
        const uint32_t afterWorst = filmRandomState();
        Picture pb = renderOnce(b, src, sb, 11 + f);
        EXPECT_TRUE(samePixels(pa, pb)) << "frame " << f;
        EXPECT_EQ(afterWorst, filmRandomState()) << "frame " << f << ": the same draws";
    }
    for (int i = 0; i < kLineSlots; ++i) EXPECT_LE(a.lines[i].life, kMaxLineFrames);
}

// Every pixel the run procedure returns carries the alpha of the source pixel at its place: in new
// and in held frames, in the row that shivering uncovers and where the sparse passes draw.
TEST(OldFilmRender, EveryPixelTakesTheSourcesAlpha) {
    for (int preset : {1, 2, 6, 7}) {
        OldFilmState state;
        OldFilmSettings s = presetSettings(preset);
        s.lineChance = 100;
        s.spotChance = 100;
        Picture dst(64, 48, 3, 0x12345678u);
        filmRandomState() = 1;
        for (int frame = 0; frame < 6; ++frame) {
            Picture src = withAlphaAndGrey(makeClipFrame(64, 48, frame), frame);
            renderOldFilm(state, src.data(), src.pitchBytes(), dst.data(), dst.pitchBytes(), 64, 48, s);
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 64; ++x)
                    ASSERT_EQ(dst.at(x, y) >> 24, src.at(x, y) >> 24)
                        << "preset " << preset << ", frame " << frame << " at " << x << "," << y;
        }
    }
}

TEST(OldFilmRender, NothingHappensWithoutBuffersOrSize) {
    OldFilmState state;
    OldFilmSettings s = presetSettings(2);
    Picture pic(8, 8);
    filmRandomState() = 1;
    renderOldFilm(state, nullptr, 32, pic.data(), 32, 8, 8, s);
    renderOldFilm(state, pic.data(), 32, nullptr, 32, 8, 8, s);
    renderOldFilm(state, pic.data(), 32, pic.data(), 32, 0, 8, s);
    renderOldFilm(state, pic.data(), 32, pic.data(), 32, 8, -1, s);
    EXPECT_EQ(filmRandomState(), 1u);
    EXPECT_EQ(s.frameCounter, 0);
}

// A bottom-up layout (negative pitch from the last row in memory) gives the same picture by rows.
TEST(OldFilmRender, NegativePitchAddressesRowsInOrder) {
    Picture src = makeClipFrame(30, 20, 1);
    OldFilmSettings a = presetSettings(1), b = presetSettings(1);
    OldFilmState sa, sb;
    Picture forward = renderOnce(sa, src, a);

    Picture flippedSrc(30, 20), flippedDst(30, 20, 0, 0xAB000000u);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) flippedSrc.at(x, 19 - y) = src.at(x, y);
    filmRandomState() = 1;
    renderOldFilm(sb, &flippedSrc.at(0, 19), -flippedSrc.pitchBytes(), &flippedDst.at(0, 19), -flippedDst.pitchBytes(),
                  30, 20, b);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(flippedDst.at(x, 19 - y), forward.at(x, y));
}

}  // namespace
