#pragma once
// The filter's random generator: a linear congruential generator with one state per thread,
// 1 when the thread first draws. Every random decision of the filter takes its draws from here.
#include <cstdint>

inline constexpr uint32_t kFilmRandomMultiplier = 214013u;
inline constexpr uint32_t kFilmRandomIncrement = 2531011u;

// The calling thread's generator state (for the renderer's bulk draws and for tests).
uint32_t& filmRandomState();

// One step: the next draw, 0..32767.
inline int filmRandomFrom(uint32_t& state) {
    state = state * kFilmRandomMultiplier + kFilmRandomIncrement;
    return static_cast<int>((state >> 16) & 0x7FFFu);
}
int filmRandom();

// n steps of the generator as one multiply-add: state_n = mul * state + add (mod 2^32).
struct FilmRandomJump {
    uint32_t mul = 1;
    uint32_t add = 0;
    uint32_t apply(uint32_t state) const { return state * mul + add; }
};
constexpr FilmRandomJump filmRandomJump(uint64_t steps) {
    FilmRandomJump total;                                               // identity
    FilmRandomJump power{kFilmRandomMultiplier, kFilmRandomIncrement};  // 2^k steps
    while (steps != 0) {
        if (steps & 1u) total = {total.mul * power.mul, total.add * power.mul + power.add};
        power = {power.mul * power.mul, power.add * power.mul + power.add};
        steps >>= 1;
    }
    return total;
}

// draw mod n, for the many draws of a pass that all take one positive n, without a division: a draw
// is below 2^15, so with r = 2^32 / n rounded up, draw * r / 2^32 lies less than 2^-17 above draw / n
// and truncates to the same quotient (for n up to 2^15; a larger n leaves every draw as it is).
class DrawModulus {
public:
    explicit DrawModulus(int64_t n) : n_(n), reciprocal_(n <= kLargestDraw ? ((uint64_t{1} << 32) + n - 1) / n : 0) {}
    int64_t of(int draw) const {
        if (reciprocal_ == 0) return draw;
        const auto quotient = static_cast<int64_t>((static_cast<uint64_t>(draw) * reciprocal_) >> 32);
        return draw - quotient * n_;
    }

private:
    static constexpr int64_t kLargestDraw = 0x7FFF;
    int64_t n_;
    uint64_t reciprocal_;  // 0: n is larger than any draw
};
