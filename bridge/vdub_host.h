#pragma once
// The host side of the VirtualDub filter interface: the callback table handed to every module,
// the bitmap object whose operations filters call, the process-wide preview object handed to a
// filter's configuration dialog, and the processor-feature word.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "bridge/vdub_filter_interface.h"

// ---- callback table -------------------------------------------------------------------------
// The one table passed to every module entry point and every filter procedure. Its Except and
// ExceptOutOfMemory end the filter's procedure that calls them (guarded_call.h, refuseGuardedCall)
// with the filter's message, expanded from its format and arguments.
const FilterFunctions* filterFunctions();

// A filter's message: at most kFilterMessageMax characters of its format expanded with its
// arguments, as printf does, except that %n writes nothing (it takes its argument and prints
// nothing; a %n with a * width or precision ends the text) and a format longer than
// kFilterFormatMax characters is cut before the conversion that does not fit. Returns the characters
// written (without the terminator).
inline constexpr size_t kFilterMessageMax = 255;
inline constexpr size_t kFilterFormatMax = 1023;
size_t formatFilterText(char* out, size_t size, const char* format, va_list args);
// The message of ExceptOutOfMemory.
inline constexpr const char* kOutOfMemoryText = "out of memory";

// Text written by getHostVersionInfo (carries the build number and the word "release").
inline constexpr const char* kHostVersionText = "Korvex VirtualDub filter host, build 1 (release)";
inline constexpr long kHostBuildNumber = 1;

// ---- processor features ---------------------------------------------------------------------
enum CpuFeature : uint32_t {
    kCpuHasCpuid = 0x01,
    kCpuHasFpu = 0x02,
    kCpuHasMmx = 0x04,
    kCpuHasIntegerSse = 0x08,
    kCpuHasSse = 0x10,
    kCpuHasSse2 = 0x20,
    kCpuHas3DNow = 0x40,
    kCpuHas3DNowExt = 0x80,
    kCpuHasSse3 = 0x100,
    kCpuHasSsse3 = 0x200,
    kCpuHasSse41 = 0x400,
};

// What the processor identification instruction reports.
struct CpuidReport {
    bool cpuidAvailable = false;  // the identification flag of the flags register can be set
    uint32_t maxStandardLevel = 0;
    uint32_t standardFeatures = 0;  // level 1, EDX
    uint32_t maxExtendedLevel = 0;
    uint32_t extendedFeatures = 0;     // level 0x80000001, EDX
    uint32_t standardFeaturesEcx = 0;  // level 1, ECX
};

// The feature word for a report; osSupportsSse is the result of running one SSE instruction
// (asked only when the report has SSE or SSE2).
uint32_t cpuFeaturesFrom(const CpuidReport& report, bool (*osSupportsSse)());
// Queries this processor and operating system.
uint32_t DetectCpuFeatures();
// Stores the enabled-feature word that getCPUFlags, isFPUEnabled and isMMXEnabled report.
uint32_t EnableCpuFeatures(uint32_t features);
uint32_t enabledCpuFeatures();

// ---- bitmap ---------------------------------------------------------------------------------
// The host's bitmap: every VBitmap operation in its slot. The frame pipeline fills the fields
// over the host's buffers before each call into a filter.
class VDubBitmap : public VFBitmap {
public:
    VDubBitmap() = default;

    VBitmap& init(void* data, VDBitmapInfoHeader* header) override;
    VBitmap& init(void* data, PixDim w, PixDim h, int depth) override;
    void MakeBitmapHeader(VDBitmapInfoHeader* header) const override;
    void AlignTo4() override;
    void AlignTo8() override;
    void BitBlt(PixDim x2, PixDim y2, const VBitmap* src, PixDim x1, PixDim y1, PixDim dx, PixDim dy) const override;
    void BitBltDither(PixDim x2, PixDim y2, const VBitmap* src, PixDim x1, PixDim y1, PixDim dx, PixDim dy,
                      bool to565) const override;
    void BitBlt565(PixDim x2, PixDim y2, const VBitmap* src, PixDim x1, PixDim y1, PixDim dx, PixDim dy) const override;
    bool BitBltXlat1(PixDim x2, PixDim y2, const VBitmap* src, PixDim x1, PixDim y1, PixDim dx, PixDim dy,
                     const uint8_t* tbl) const override;
    bool BitBltXlat3(PixDim x2, PixDim y2, const VBitmap* src, PixDim x1, PixDim y1, PixDim dx, PixDim dy,
                     const Pixel32* tbl) const override;
    bool StretchBltNearestFast(PixDim x1, PixDim y1, PixDim dx, PixDim dy, const VBitmap* src, double x2, double y2,
                               double dx1, double dy1) const override;
    bool StretchBltBilinearFast(PixDim x1, PixDim y1, PixDim dx, PixDim dy, const VBitmap* src, double x2, double y2,
                                double dx1, double dy1) const override;
    bool RectFill(PixDim x, PixDim y, PixDim dx, PixDim dy, Pixel32 c) const override;
    bool Histogram(PixDim x, PixDim y, PixDim dx, PixDim dy, long* pHisto, int iHistoType) const override;
    bool BitBltFromYUY2(PixDim x2, PixDim y2, const VBitmap* src, PixDim x1, PixDim y1, PixDim dx,
                        PixDim dy) const override;
    bool BitBltFromI420(PixDim x2, PixDim y2, const VBitmap* src, PixDim x1, PixDim y1, PixDim dx,
                        PixDim dy) const override;
    void MakeBitmapHeaderNoPadding(VDBitmapInfoHeader* header) const override;
};

// ---- preview --------------------------------------------------------------------------------
// The host's preview: it never draws a frame, but keeps the shown/hidden state (from one dialog
// to the next), the preview button's text and the filter's button callback.
class FilterPreview final : public IFilterPreview {
public:
    // Sets a button's text; the Win32 glue installs the window-text setter.
    using ButtonTextSetter = void (*)(VDHwnd button, const char* text);
    static void setButtonTextSetter(ButtonTextSetter setter);

    void SetButtonCallback(FilterPreviewButtonCallback callback, void* data) override;
    void SetSampleCallback(FilterPreviewSampleCallback callback, void* data) override;
    bool isPreviewEnabled() override;
    void Toggle(VDHwnd parent) override;
    void Display(VDHwnd parent, bool show) override;
    void RedoFrame() override;
    void RedoSystem() override;
    void UndoSystem() override;
    void InitButton(VDHwnd button) override;
    void Close() override;
    bool SampleCurrentFrame() override;
    long SampleFrames() override;
    bool IsPreviewDisplayed() override;

    bool shown() const { return previewWindow_ != nullptr; }

private:
    VDHwnd previewWindow_ = nullptr;
    VDHwnd button_ = nullptr;
    VDHwnd parent_ = nullptr;
    FilterPreviewButtonCallback buttonCallback_ = nullptr;
    void* buttonData_ = nullptr;
    FilterPreviewSampleCallback sampleCallback_ = nullptr;
    void* sampleData_ = nullptr;
};

inline constexpr const char* kPreviewHideText = "Hide preview";
inline constexpr const char* kPreviewShowText = "Show preview";

// The one preview object of the process; every FilterActivation points to it.
FilterPreview* vdubFilterPreview();
