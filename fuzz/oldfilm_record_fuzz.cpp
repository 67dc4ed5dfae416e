// The old film's settings record as a saved project hands it over: any 84 bytes render small frames
// within the per-input time limit, and nothing is written outside the destination. The bytes after
// the record choose up to four frames (width and height 1 to 64, either row order, padding after each
// row), so that the frame-rate hold also meets frames of other sizes; without them one 48 x 36 frame
// is rendered. Each input starts with the module's state empty and the generator at 1.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "oldfilm/film_random.h"
#include "oldfilm/renderer.h"
#include "oldfilm/settings.h"

namespace {

// A picture in memory exactly as large as its rows need, so that the address sanitizer sees a write
// past it; bottom-up pictures are handed over from their last row with a negative pitch.
struct FuzzPicture {
    int width, height;
    ptrdiff_t pitch;
    bool bottomUp;
    std::vector<uint32_t> memory;

    FuzzPicture(int w, int h, int padPixels, bool upsideDown, uint32_t fill)
        : width(w),
          height(h),
          pitch(4 * ptrdiff_t(w + padPixels)),
          bottomUp(upsideDown),
          memory(size_t(w + padPixels) * size_t(h - 1) + size_t(w), fill) {}
    void* first() { return bottomUp ? memory.data() + (memory.size() - size_t(width)) : memory.data(); }
    ptrdiff_t step() const { return bottomUp ? -pitch : pitch; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    OldFilmSettings record{};
    std::memcpy(&record, data, std::min(size, sizeof record));
    FuzzedDataProvider tail(data + std::min(size, sizeof record), size - std::min(size, sizeof record));
    const int frames = tail.remaining_bytes() == 0 ? 1 : tail.ConsumeIntegralInRange(1, 4);

    OldFilmState state;
    filmRandomState() = 1;
    for (int f = 0; f < frames; ++f) {
        const bool chosen = tail.remaining_bytes() != 0;
        const int w = chosen ? tail.ConsumeIntegralInRange(1, 64) : 48;
        const int h = chosen ? tail.ConsumeIntegralInRange(1, 64) : 36;
        const int pad = tail.ConsumeIntegralInRange(0, 3);
        const bool bottomUp = tail.ConsumeBool();
        FuzzPicture src(w, h, pad, bottomUp, 0xFF8040C0u ^ uint32_t(f * 0x01020304));
        FuzzPicture dst(w, h, pad, !bottomUp, 0);
        renderOldFilm(state, src.first(), src.step(), dst.first(), dst.step(), w, h, record);
        // Whatever the record says, the frame-rate cycle stays within its five positions.
        if (readFilmParams(record).fpsMode != 0 && (record.frameCounter < 0 || record.frameCounter > 4))
            __builtin_trap();
    }
    return 0;
}
