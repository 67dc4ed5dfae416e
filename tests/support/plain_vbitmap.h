/*
 * A VFBitmap whose overrides all ignore their arguments. Both init overloads return the bitmap
 * unchanged, the void operations do nothing, and every bool operation returns false without
 * writing a pixel. A test fills data, depth, w, h and pitch by hand. Code under test that reads
 * those fields sees exactly what the test set, while code that leans on one of these operations
 * gets no pixels back.
 */
#pragma once
// A filter bitmap for tests that call a filter's procedures directly: only the fields matter; every
// virtual operation does nothing (or answers false).
#include "bridge/vdub_filter_interface.h"

class PlainVBitmap : public VFBitmap {
public:
    // The arguments are dropped, so init never changes the fields a test has set.
    VBitmap& init(void*, VDBitmapInfoHeader*) override { return *this; }
    VBitmap& init(void*, PixDim, PixDim, int) override { return *this; }
    void MakeBitmapHeader(VDBitmapInfoHeader*) const override {}
    void AlignTo4() override {}
    void AlignTo8() override {}
    void BitBlt(PixDim, PixDim, const VBitmap*, PixDim, PixDim, PixDim, PixDim) const override {}
    void BitBltDither(PixDim, PixDim, const VBitmap*, PixDim, PixDim, PixDim, PixDim, bool) const override {}
    void BitBlt565(PixDim, PixDim, const VBitmap*, PixDim, PixDim, PixDim, PixDim) const override {}
    // Each blit, stretch, fill and histogram below returns false and writes nothing.
    bool BitBltXlat1(PixDim, PixDim, const VBitmap*, PixDim, PixDim, PixDim, PixDim, const uint8_t*) const override {
        return false;
    }
    bool BitBltXlat3(PixDim, PixDim, const VBitmap*, PixDim, PixDim, PixDim, PixDim, const Pixel32*) const override {
        return false;
    }
    bool StretchBltNearestFast(PixDim, PixDim, PixDim, PixDim, const VBitmap*, double, double, double,
                               double) const override {
        return false;
    }
    bool StretchBltBilinearFast(PixDim, PixDim, PixDim, PixDim, const VBitmap*, double, double, double,
                                double) const override {
        return false;
    }
    bool RectFill(PixDim, PixDim, PixDim, PixDim, Pixel32) const override { return false; }
    bool Histogram(PixDim, PixDim, PixDim, PixDim, long*, int) const override { return false; }
    bool BitBltFromYUY2(PixDim, PixDim, const VBitmap*, PixDim, PixDim, PixDim, PixDim) const override { return false; }
    bool BitBltFromI420(PixDim, PixDim, const VBitmap*, PixDim, PixDim, PixDim, PixDim) const override { return false; }
    void MakeBitmapHeaderNoPadding(VDBitmapInfoHeader*) const override {}
};
