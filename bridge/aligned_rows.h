#pragma once
// A filter that asks for aligned rows (paramProc's kFilterParamAlignScanlines) may read and write
// whole 16-byte vectors: every row starts on a 16-byte boundary, the row spacing is a multiple of
// 16, and each row's padding up to the next boundary is memory it may touch. Where a bitmap over
// the editor's buffer already keeps that promise, nothing is done; otherwise the filter gets the
// rows in a padded copy for its run, and what it wrote is copied back afterwards. Portable.
#include <cstdint>
#include <vector>

#include "bridge/vdub_filter_interface.h"

// Whether the bitmap's rows keep the promise.
bool rowsAligned(const VFBitmap& b);

// A bitmap's rows moved into a padded, aligned copy for one run, and back.
class AlignedRows {
public:
    // Points the bitmap at an aligned copy of its rows (when `copyIn`, with their pixels) and keeps
    // where they lie; false when there is no memory, the bitmap then unchanged.
    bool take(VFBitmap& b, bool copyIn);
    // The rows back where they lay (their pixels, when `copyOut`), and the bitmap pointed there again.
    void giveBack(VFBitmap& b, bool copyOut);
    bool holding() const { return holding_; }

private:
    std::vector<uint8_t> memory_;
    void* hostData_ = nullptr;
    PixOffset hostPitch_ = 0;
    bool holding_ = false;
};
