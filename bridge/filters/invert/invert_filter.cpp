/*
 * Inverts the colour bytes of 32-bit pixels. invertRun takes the part both bitmaps share and
 * passes each bitmap's data and own pitch to invertPixels, and invertDefinition puts invertRun
 * into a definition with a dialog the caller chooses.
 */
#include "bridge/filters/invert/invert_filter.h"

#include <cstring>

#include "vdfilter/bitmaps.h"

void invertPixels(const uint8_t* src, PixOffset srcPitch, uint8_t* dst, PixOffset dstPitch, int32_t width,
                  int32_t height) {
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = src + PixOffset(y) * srcPitch;
        uint8_t* out = dst + PixOffset(y) * dstPitch;
        for (int32_t x = 0; x < width; ++x) {
            uint32_t p;
            std::memcpy(&p, in + 4 * x, 4);
            // The XOR flips the three low-order bytes of the pixel value and leaves the top one,
            // so 0x80102030 becomes 0x80EFDFCF. memcpy reads and writes the value without needing
            // 4-byte alignment.
            p ^= 0x00FFFFFFu;
            std::memcpy(out + 4 * x, &p, 4);
        }
    }
}

int VDCALL invertRun(const FilterActivation* fa, const FilterFunctions*) {
    if (fa == nullptr) return 0;
    const CommonSize size = commonSize(fa->src, fa->dst);
    if (size.empty()) return 0;
    invertPixels(static_cast<const uint8_t*>(fa->src->data), fa->src->pitch, static_cast<uint8_t*>(fa->dst->data),
                 fa->dst->pitch, size.width, size.height);
    return 0;
}

FilterDefinition invertDefinition(FilterConfigProc dialog) {
    FilterDefinition d{};
    d.name = "Invert";
    d.desc = "Invert the colours, keep the alpha.";
    d.maker = "Ebberly";
    d.inst_data_size = 0;
    d.runProc = invertRun;
    d.configProc = dialog;
    return d;
}
