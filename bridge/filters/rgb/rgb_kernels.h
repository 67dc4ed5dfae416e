#pragma once
// The red/green/blue filter's pixel loop, with a row kernel per instruction set: rgb_kernel_sse2.cpp
// (the build's own instruction set) and rgb_kernel_avx2.cpp (compiled for AVX2, called only where
// the processor runs it). Each kernel does a row's first pixels and leaves the rest to the portable
// loop of rgb_kernels.cpp; all give the same pixels.
//
// The AVX2 file calls no function defined in a header: compiled there for AVX2, the linker could keep
// that copy for every caller, which would then run AVX2 code on processors without it.
#include <cstddef>
#include <cstdint>

#include "foundation/instruction_set.h"

// c * factor / 100, truncated and cut at 255, in an exact integer form: per channel (blue, green,
// red) the whole part k and the fraction f of factor / 100, as c k + ((c f) >> 16).
struct RgbGains {
    uint16_t whole[3];     // k, 0..3
    uint16_t fraction[3];  // ceil(r * 65536 / 100) for factor = 100 k + r
};

// The row's first pixels (as many as the kernel's steps cover); returns how many.
int rgbAdjustRowSse2(const uint8_t* src, uint8_t* dst, int width, const RgbGains& gains);
int rgbAdjustRowAvx2(const uint8_t* src, uint8_t* dst, int width, const RgbGains& gains);

// The gains of changes in percent (clamped to the dialog's range).
RgbGains rgbGainsOf(int32_t red, int32_t green, int32_t blue);

// Every row: each colour channel c becomes min(255, c * (change + 100) / 100), alpha is copied. Rows
// advance by each buffer's own pitch (which may be negative).
void rgbAdjustRows(const uint8_t* src, ptrdiff_t srcPitch, uint8_t* dst, ptrdiff_t dstPitch, int width, int height,
                   const RgbGains& gains, InstructionSet kernels = kernelInstructionSet());
