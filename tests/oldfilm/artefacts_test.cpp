// Blotches, specks and diagonal walkers: arithmetic, call order, draw counts and reach.
#include <gtest/gtest.h>

#include "film_test_support.h"
#include "oldfilm/artefacts.h"

namespace {

// Fixture for the shape tests: SetUp seeds the generator before each test, and drawsOf counts the
// generator steps that a lambda body takes.
struct Shapes : ::testing::Test {
    SpotShapes shapes;
    // State 1 fixes every draw sequence below; the blotch test depends on it, since its expected
    // draws 41 and 18467 are the first two from state 1.
    void SetUp() override { filmRandomState() = 1; }
    // Takes a snapshot of the state, runs body on this fixture, then counts the steps from the
    // snapshot to the new state; the count is -1 if the new state is not reached within
    // drawsBetween's limit.
    long drawsOf(void (*body)(Shapes&)) {
        const uint32_t before = filmRandomState();
        body(*this);
        return drawsBetween(before, filmRandomState());
    }
};

TEST_F(Shapes, DarkeningFloorsAtZero) {
    // Each channel has 250 taken off and stops at zero: 251 gives 1, 128 gives 0, 255 gives 5.
    EXPECT_EQ(darkenPixel(solid(251, 128, 255), 250), solid(1, 0, 5));
    // The top byte of the input is not carried into the result, and each channel loses 10: 10, 11,
    // 12 become 0, 1, 2.
    EXPECT_EQ(darkenPixel(0xFF000000u | solid(10, 11, 12), 10), solid(0, 1, 2)) << "bits 24-31 cleared";
    EXPECT_EQ(darkenPixel(solid(3, 2, 1), 0), solid(3, 2, 1));
}

TEST_F(Shapes, SpeckCoreKeepsOnlyTheExcessOver250) {
    Picture pic(15, 15, 0, solid(255, 200, 251));
    FilmImage img = pic.image();
    const uint32_t before = filmRandomState();
    // With budget 1 the speck makes exactly one draw and paints only its start pixel.
    growSpeck(shapes, img, 1, 100, 7, 7, 7, 7, 250);  // budget 1: the core only
    EXPECT_EQ(drawsBetween(before, filmRandomState()), 1);
    // The core equals darkenPixel by 250: 255, 200, 251 become 5, 0, 1; the neighbour keeps its
    // colour.
    EXPECT_EQ(pic.at(7, 7), solid(5, 0, 1));
    EXPECT_EQ(pic.at(8, 7), solid(255, 200, 251));
    EXPECT_TRUE(shapes.painted(7, 7));
}

TEST_F(Shapes, BlotchRimFollowsClarity) {
    struct Case {
        int clarity;
        bool rimTakesCentre;
    };
    // Clarity 16 sets rimOld to 16 and rimCentre to 0, so the rim keeps its own pixels; clarity 0
    // gives rimCentre 16, so the rim copies the centre's new colour.
    for (Case c : {Case{16, false}, Case{0, true}}) {
        Picture pic(15, 15, 0, solid(100, 100, 100));
        pic.at(8, 7) = solid(10, 20, 30);
        shapes.clearMask();
        shapes.rimOld = c.clarity;
        shapes.rimCentre = 16 - c.clarity;
        shapes.baseWeight = 200;
        filmRandomState() = 1;  // draws: 41 (chance), 18467 -> k = 200 + 17
        growBlotch(shapes, pic.image(), 1, 100, 7, 7, 7, 7, 255, 0, 50);
        const int k = 217;
        // k weights the old value and 256 - k weights the target (255, 0, 50); with k = 217: r =
        // (21700 + 9945) >> 8 = 123, g = 21700 >> 8 = 84, b = (21700 + 1950) >> 8 = 92.
        const uint32_t r = (100 * k + 255 * (256 - k)) >> 8, g = (100 * k) >> 8, b = (100 * k + 50 * (256 - k)) >> 8;
        EXPECT_EQ(pic.at(7, 7), solid(r, g, b)) << c.clarity;
        EXPECT_EQ(pic.at(8, 7), c.rimTakesCentre ? solid(r, g, b) : solid(10, 20, 30)) << c.clarity;
        // (6, 8) lies diagonally next to the centre, so it is inside the rim; (9, 7) is two
        // columns away, so it is outside.
        EXPECT_EQ(pic.at(6, 8), c.rimTakesCentre ? solid(r, g, b) : solid(100, 100, 100)) << c.clarity;
        EXPECT_EQ(pic.at(9, 7), solid(100, 100, 100)) << "two pixels away is outside the rim";
    }
}

// With the target equal to the pixel, (v * k + v * (256 - k)) >> 8 gives v back for any k, so no
// draw can change a pixel.
TEST_F(Shapes, BlotchTowardItsOwnColourLeavesTheCentre) {
    Picture pic(15, 15, 0, solid(247, 223, 181));
    shapes.rimOld = 12;
    shapes.rimCentre = 4;
    growBlotch(shapes, pic.image(), 7, 100, 7, 7, 7, 7, 247, 223, 181);
    for (uint32_t v : pic.pixels) EXPECT_EQ(v, solid(247, 223, 181));
}

// Chance 0 spends one draw on the chance test and then stops. A budget of 0 or below makes no draw
// at all, so the two calls in the last body add up to 0.
TEST_F(Shapes, ChanceZeroStopsAfterOneDrawAndBudgetZeroDrawsNothing) {
    EXPECT_EQ(drawsOf([](Shapes& t) {
                  Picture p(15, 15);
                  growBlotch(t.shapes, p.image(), 7, 0, 7, 7, 7, 7, 0, 0, 0);
              }),
              1);
    EXPECT_EQ(drawsOf([](Shapes& t) {
                  Picture p(15, 15);
                  growSpeck(t.shapes, p.image(), 4, 0, 7, 7, 7, 7, 250);
              }),
              1);
    EXPECT_EQ(drawsOf([](Shapes& t) {
                  Picture p(15, 15);
                  walkDiagonal(t.shapes, p.image(), 1, 1, 4, 0, 7, 7, 7, 7, 250);
              }),
              1);
    EXPECT_EQ(drawsOf([](Shapes& t) {
                  Picture p(15, 15);
                  growBlotch(t.shapes, p.image(), 0, 100, 7, 7, 7, 7, 0, 0, 0);
                  growSpeck(t.shapes, p.image(), -3, 100, 7, 7, 7, 7, 250);
              }),
              0);
}

// A walker that starts on a painted cell spends its single draw and writes nothing.
TEST_F(Shapes, WalkerOnAPaintedCellDrawsOnceAndPaintsNothing) {
    Picture pic(15, 15, 0, solid(90, 90, 90));
    shapes.paint(7, 7);
    const uint32_t before = filmRandomState();
    walkDiagonal(shapes, pic.image(), 1, -1, 4, 100, 7, 7, 7, 7, 250);
    EXPECT_EQ(drawsBetween(before, filmRandomState()), 1);
    for (uint32_t v : pic.pixels) EXPECT_EQ(v, solid(90, 90, 90));
}

// The walker moves by (-1, +1) each step, and its darkness drops to a third at each step: 90, 30,
// 10 give 165, 225, 245. With budget 3 it makes three draws and leaves (4, 10) untouched.
TEST_F(Shapes, WalkerPaintsADiagonalWithFadingDarkness) {
    Picture pic(15, 15, 0, solid(255, 255, 255));
    const uint32_t before = filmRandomState();
    walkDiagonal(shapes, pic.image(), -1, 1, 3, 100, 7, 7, 7, 7, 90);
    EXPECT_EQ(drawsBetween(before, filmRandomState()), 3);
    EXPECT_EQ(pic.at(7, 7), solid(165, 165, 165));
    EXPECT_EQ(pic.at(6, 8), solid(225, 225, 225));
    EXPECT_EQ(pic.at(5, 9), solid(245, 245, 245));
    EXPECT_EQ(pic.at(4, 10), solid(255, 255, 255));
    EXPECT_TRUE(shapes.painted(5, 9));
}

// With chance 100 every call passes its chance test: a speck of budget 2 makes its core plus the
// first-level calls with budget 1 (13 of them, the last three having budgets 0, -1, -2 take none).
TEST_F(Shapes, SpeckDrawCountWithChance100) {
    Picture pic(15, 15, 0, solid(255, 255, 255));
    const uint32_t before = filmRandomState();
    growSpeck(shapes, pic.image(), 2, 100, 7, 7, 7, 7, 250);
    EXPECT_EQ(drawsBetween(before, filmRandomState()), 1 + 13);
    // The core loses the full 250 (255 - 250 = 5); call 1 below it loses 83 (255 - 83 = 172).
    EXPECT_EQ(pic.at(7, 7), solid(5, 5, 5));
    EXPECT_EQ(pic.at(7, 8), solid(172, 172, 172)) << "call 1: speck below with darkness 83";
    // Calls 2, 3, 5, 6 find cell (i, j + 1) painted by call 1: they draw and stop.
    EXPECT_EQ(pic.at(6, 9), solid(255, 255, 255));
    EXPECT_EQ(pic.at(8, 9), solid(255, 255, 255));
    // Call 8 and 9 find (i, j - 1) painted by call 7, calls 11 and 12 find (i - 1, j) painted by call 10.
    EXPECT_EQ(pic.at(6, 5), solid(255, 255, 255));
    EXPECT_EQ(pic.at(5, 8), solid(255, 255, 255));
    EXPECT_EQ(pic.at(8, 8), solid(172, 172, 172)) << "call 13";
    EXPECT_EQ(pic.at(8, 6), solid(255, 255, 255)) << "call 14 has budget 0";
}

// Shapes started at cell (7, 7) with the renderer's budgets never write more than 7 pixels away.
TEST_F(Shapes, ShapesStayWithinSevenPixelsOfTheirStart) {
    // 300 different start states for the generator, each spread by a constant multiplier.
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        filmRandomState() = seed * 2654435761u;
        Picture pic(31, 31, 0, solid(128, 128, 128));
        shapes.rimOld = 8;
        shapes.rimCentre = 8;
        shapes.clearMask();
        shapes.baseWeight = 200;
        // The blotch starts at pixel (15, 15), so reaching at most 7 pixels means staying inside
        // columns and rows 8 to 22.
        growBlotch(shapes, pic.image(), 7, 70, 15, 15, 7, 7, 255, 255, 255);
        shapes.clearMask();
        growSpeck(shapes, pic.image(), 4, 90, 15, 15, 7, 7, 250);
        for (int y = 0; y < 31; ++y)
            for (int x = 0; x < 31; ++x)
                if (x < 8 || x > 22 || y < 8 || y > 22) {
                    ASSERT_EQ(pic.at(x, y), solid(128, 128, 128)) << x << "," << y;
                }
    }
}

TEST_F(Shapes, PixelsAndCellsOutsideAreNeverTouched) {
    // A speck at a corner of a small picture, and cells outside the mask: nothing breaks.
    Picture pic(3, 3, 0, solid(255, 255, 255));
    // A speck at pixel (0, 0) of a 3 by 3 picture must stay inside the picture's memory and still
    // darken its start pixel.
    growSpeck(shapes, pic.image(), 4, 100, 0, 0, 0, 0, 250);
    growBlotch(shapes, pic.image(), 7, 100, 2, 2, 14, 14, 0, 0, 0);
    EXPECT_NE(pic.at(0, 0), solid(255, 255, 255));
    // The blotch is placed at cell (14, 14), far from its pixel (2, 2), and marks that cell. Cells
    // with index -1 or 15 lie outside the mask, and painted reports them as painted.
    EXPECT_TRUE(shapes.painted(14, 14));
    EXPECT_TRUE(shapes.painted(-1, 0)) << "a cell outside the mask counts as painted";
    EXPECT_TRUE(shapes.painted(0, 15));
}

}  // namespace
