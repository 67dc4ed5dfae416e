#pragma once
// The overlay effect inside the test host: pictures in and out of host images, parameter values.
#include <string>

#include "host/test_host.h"
#include "overlay/overlay_params.h"
#include "tests/overlay/picture.h"

// A host image holding `p`, laid out with the given origin and padding after each line.
inline HostImage* hostPicture(TestHost& host, const Picture& p, int32_t origin = kTopLeft, int32_t pad = 0,
                              int32_t bitDepth = 32) {
    ImageSpec spec;
    spec.width = p.width;
    spec.height = p.height;
    spec.origin = origin;
    spec.bitDepth = bitDepth;
    spec.pitch = pad ? p.width * bitDepth / 8 + pad : 0;
    HostImage* image = host.makeImage(spec);
    if (image && bitDepth == 32)
        for (int32_t line = 0; line < p.height; ++line)
            for (int32_t x = 0; x < p.width; ++x) image->setPixel(x, line, p.pixels[size_t(line) * p.width + x]);
    return image;
}

inline Picture pictureOf(HostImage* image) {
    Picture p(image->spec().width, image->spec().height);
    for (int32_t line = 0; line < p.height; ++line)
        for (int32_t x = 0; x < p.width; ++x) p.pixels[size_t(line) * p.width + x] = image->pixel(x, line);
    return p;
}

// Sets every overlay parameter to `values`; false with the host's complaint when one is refused.
inline bool setParameters(HostedEffect& effect, const OverlayParamValues& values, std::string& error) {
    for (int32_t index = 0; index < kOverlayParamCount; ++index)
        if (!effect.setDouble(index, values[index], error)) return false;
    return true;
}
