#pragma once
// The old film's main pass over one row, one kernel per instruction set: main_pass_sse2.cpp (the
// build's own instruction set) and main_pass_avx2.cpp (compiled for AVX2, called only where the
// processor runs it). Each renders the row's first pixels, a multiple of 8, and leaves the rest to
// the portable loop of main_pass.cpp; all give its picture bit for bit.
//
// Plain data and declarations only. The AVX2 file calls no function defined in a header: compiled
// there for AVX2, the linker could keep that copy for every caller, which would then run AVX2 code on
// processors without it.
#include <cstdint>

struct MainPassRow {
    const uint8_t* in;       // the source row
    const uint8_t* alphaIn;  // the source row at the destination row's place: its alpha goes out
    uint8_t* out;            // the destination row
    int width;
    uint32_t random;            // the generator state before the row's first draw
    const double* lampColumns;  // the lamp's column terms; null when the frame has no lamp
    double lampRowTerm;         // the lamp's term of this row
    int insideFrom, insideTo;   // the columns [insideFrom, insideTo) lie inside the ellipse: no dimming
};

// The tint of one channel as a product in whole numbers: for every luma L (0..255) the channel's
// tinted value, before the grain level's mask, is ((L + offset) * factor) >> 16.
struct TintProduct {
    uint16_t factor = 0;
    uint16_t offset = 0;  // 0 or 1
};

struct MainPassTables {
    const uint32_t* pixelOf;  // [grain * 256 + luma]: the tinted, masked pixel with its grain
    uint32_t grainMask;       // draw mod the grain modulus, as a mask
    // Where every channel's tint is a product (`byProduct`), the kernels compute each pixel instead of
    // looking it up: the channels' products (blue, green, red), masked with `channelMask` (the grain
    // level's mask in each colour channel), with the grain in each channel. The same pixel as the
    // table's, which stays for the frames whose tint has no such product.
    bool byProduct;
    TintProduct tint[3];
    uint32_t channelMask;
};

// Renders the row's first pixels; returns how many (a multiple of 8). `scratch` holds a row of 16-bit
// values.
using MainPassRowKernel = int (*)(const MainPassRow& row, const MainPassTables& tables, uint16_t* scratch);

int mainPassRowSse2(const MainPassRow& row, const MainPassTables& tables, uint16_t* scratch);
int mainPassRowAvx2(const MainPassRow& row, const MainPassTables& tables, uint16_t* scratch);

// Y = 0.3 R + 0.59 G + 0.11 B in double precision, truncated: the definition of a pixel's luma.
int mainPassLuma(uint32_t pixel);

// The product that gives values[L] for every luma L, if there is one (true); `values` are the
// channel's tinted values of the lumas 0..255, each at most 255.
bool findTintProduct(const uint8_t (&values)[256], TintProduct& product);
