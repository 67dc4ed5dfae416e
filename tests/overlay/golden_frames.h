#pragma once
// The two golden frames: their settings, and the pictures they start from. Shared by the drawing
// test and the effect tests, which must draw the same pictures through the host interface.
#include <string>

#include "overlay/clock.h"
#include "overlay/overlay_params.h"
#include "tests/overlay/picture.h"

struct GoldenFrame {
    const char* file;  // under tests/overlay/golden/
    int32_t width, height;
    OverlayParamValues values;
    int64_t frame;  // frame number; the current time is this many frames of 25 per second
    Picture (*source)(int32_t width, int32_t height);
};

inline LocalDateTime goldenClock() { return LocalDateTime{2024, 12, 24, 13, 5, 9}; }

inline Picture whitePicture(int32_t w, int32_t h) { return Picture(w, h); }

inline Picture gradientPicture(int32_t w, int32_t h) {
    Picture p(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            p.pixels[size_t(y) * w + x] = 0xFF000000u | uint32_t(x * 255 / w) << 16 | uint32_t(y * 255 / h) << 8 | 0x60;
    return p;
}

inline GoldenFrame goldenDefaults() {
    return GoldenFrame{"defaults_720x576.png", 720, 576, overlayDefaults(), 93149, &whitePicture};
}

inline GoldenFrame goldenStyled() {
    OverlayParamValues v = overlayDefaults();
    v[kParamDigitSize] = 150;
    v[kParamWithBackground] = 1;
    v[kParamTextRed] = 255;
    v[kParamTextGreen] = 128;
    v[kParamTextBlue] = 0;
    v[kParamBackgroundRed] = 0;
    v[kParamBackgroundGreen] = 0;
    v[kParamBackgroundBlue] = 128;
    v[kParamDateStyle] = 5;
    v[kParamShowMs] = 1;
    v[kParamCurrentTimeX] = -100;
    v[kParamFrameNumberX] = 150;
    v[kParamTimeCodeY] = -50;
    // 23:59:58 into the clip plus 3 s of offset: the time code rolls over into the next day.
    v[kParamTimeOffset] = 3;
    return GoldenFrame{"styled_360x200.png", 360, 200, v, (24LL * 3600 - 2) * 25 + 13, &gradientPicture};
}
