// The film random generator: its sequence, its per-thread state and the jump ahead.
#include <gtest/gtest.h>

#include <thread>

#include "oldfilm/film_random.h"

namespace {

TEST(FilmRandom, FirstFiveDrawsFromState1) {
    filmRandomState() = 1;
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int e : expected) EXPECT_EQ(filmRandom(), e);
}

TEST(FilmRandom, EveryThreadStartsAt1) {
    filmRandomState() = 12345;
    filmRandom();
    int first = -1;
    std::thread([&] { first = filmRandom(); }).join();
    EXPECT_EQ(first, 41);
}

TEST(FilmRandom, JumpEqualsThatManySteps) {
    for (uint64_t steps : {0ull, 1ull, 2ull, 7ull, 8ull, 1000ull, 1920ull * 1080ull}) {
        uint32_t stepped = 0xDEADBEEF;
        for (uint64_t i = 0; i < steps; ++i) filmRandomFrom(stepped);
        EXPECT_EQ(filmRandomJump(steps).apply(0xDEADBEEF), stepped) << steps;
    }
}

// Every draw mod every kind of n: 1, small, odd, the frames' widths and heights less 4, the largest
// draw and beyond.
TEST(FilmRandom, DrawModulusIsTheRemainderOfEveryDraw) {
    const int64_t sizes[] = {1, 2, 3, 5, 16, 41, 100, 572, 716, 1076, 1916, 32767, 32768, 32769, 1 << 20, 1ll << 33};
    for (int64_t n : sizes) {
        const DrawModulus modulus(n);
        for (int draw = 0; draw <= 0x7FFF; ++draw) ASSERT_EQ(modulus.of(draw), draw % n) << draw << " mod " << n;
    }
}

}  // namespace
