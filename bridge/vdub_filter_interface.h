#pragma once
// The VirtualDub filter interface as this system uses it: a binary contract between separately
// built filter modules and their host. Every record is laid out as the platform compiler lays out
// the interface for the build's word size: in 32-bit modules 4-byte fields without padding; in
// 64-bit modules pointers and the bitmap's row spacing and sizes are 8 bytes, with the compiler's
// natural alignment. The sizes and offsets of both are checked at the end of this file.
// Filter procedures, the host callback table and the module entry points use __cdecl; VBitmap and
// IFilterPreview are classes whose virtual functions use the platform's member-function convention.
// Shared by the bridge (the host side) and by the old-film filter module (a filter).
#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define VDCALL __cdecl
#else
#define VDCALL
#endif

struct FilterModule;
struct FilterDefinition;
struct FilterActivation;
struct FilterFunctions;
struct FilterStateInfo;
class VBitmap;
class VFBitmap;
class IFilterPreview;

using VDHwnd = void*;     // HWND
using VDHModule = void*;  // HMODULE / HINSTANCE
using PixDim = int32_t;
using PixOffset = intptr_t;  // row spacing and byte sizes: pointer-sized (4 bytes in 32-bit modules, 8 in 64-bit)
using Pixel32 = uint32_t;

// The platform's BITMAPINFOHEADER (40 bytes).
struct VDBitmapInfoHeader {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
static_assert(sizeof(VDBitmapInfoHeader) == 40, "BITMAPINFOHEADER is 40 bytes");

// ---------------------------------------------------------------------------------------------
// Procedures a filter declares.
using FilterInitProc = int(VDCALL*)(FilterActivation* fa, const FilterFunctions* ff);
using FilterDeinitProc = void(VDCALL*)(FilterActivation* fa, const FilterFunctions* ff);
using FilterRunProc = int(VDCALL*)(const FilterActivation* fa, const FilterFunctions* ff);
using FilterParamProc = long(VDCALL*)(FilterActivation* fa, const FilterFunctions* ff);
using FilterConfigProc = int(VDCALL*)(FilterActivation* fa, const FilterFunctions* ff, VDHwnd parent);
using FilterStringProc = void(VDCALL*)(const FilterActivation* fa, const FilterFunctions* ff, char* buf);
using FilterStartProc = int(VDCALL*)(FilterActivation* fa, const FilterFunctions* ff);
using FilterEndProc = int(VDCALL*)(FilterActivation* fa, const FilterFunctions* ff);
using FilterScriptStrProc = bool(VDCALL*)(FilterActivation* fa, const FilterFunctions* ff, char* buf, int buflen);
using FilterStringProc2 = void(VDCALL*)(const FilterActivation* fa, const FilterFunctions* ff, char* buf, int maxlen);
using FilterCopyProc = void(VDCALL*)(FilterActivation* fa, const FilterFunctions* ff, void* newData);
using FilterCopyProc2 = void(VDCALL*)(FilterActivation* fa, const FilterFunctions* ff, void* newData,
                                      FilterActivation* newFa, const FilterFunctions* newFf);
using FilterAnyProc = void(VDCALL*)();

// Module entry points, exported undecorated.
using FilterModuleInitProc = int(VDCALL*)(FilterModule* fm, const FilterFunctions* ff, int& vdfd_ver, int& vdfd_compat);
using FilterModuleDeinitProc = void(VDCALL*)(FilterModule* fm, const FilterFunctions* ff);

// ---------------------------------------------------------------------------------------------
// Scripting: a filter names the functions that restore its settings (its script object) and writes
// the call that restores its current settings (fssProc), such as `Config(128, 0)`.
enum ScriptValueType : int32_t {
    kScriptVoid = 0,
    kScriptInt = 1,
    kScriptString = 3,
    kScriptInt64 = 9,
    kScriptDouble = 10,
};
// One argument: 16 bytes in 32-bit modules (the value at byte 8), 24 in 64-bit (at byte 16).
struct ScriptValue {
    int32_t type;
    void* thisPtr;
    union {
        int32_t i;
        char** s;  // points to a pointer to the text, which stays the host's
        int64_t l;
        double d;
    };
};
// The interpreter a script function is called with: seven slots, of which filters call two
// (ScriptError ends the function with an error; AllocTempString gives a text buffer that lives
// until the call returns).
class IScriptInterpreter {
public:
    virtual void reserved0() = 0;
    virtual void reserved1() = 0;
    virtual void reserved2() = 0;
    virtual void ScriptError(int error) = 0;
    virtual void reserved4() = 0;
    virtual char** AllocTempString(long length) = 0;
    virtual void reserved6() = 0;

protected:
    ~IScriptInterpreter() = default;
};
using ScriptFunctionPtr = void(VDCALL*)(void* isi, void* lpVoid, ScriptValue* argv, int argc);
struct ScriptFunctionDef {
    ScriptFunctionPtr func_ptr;
    const char* name;
    const char* arg_list;  // result type then one character per argument ("0i" ...)
};
struct ScriptObject {
    void* Lookup;
    ScriptFunctionDef* func_list;
    void* obj_list;
};

// ---------------------------------------------------------------------------------------------
struct FilterModule {
    FilterModule* next;  // this host: the VDubModuleInstance that embeds the record
    FilterModule* prev;
    VDHModule hInstModule;
    FilterModuleInitProc initProc;
    FilterModuleDeinitProc deinitProc;
};

struct FilterDefinition {
    FilterDefinition* next;
    FilterDefinition* prev;
    FilterModule* module;
    const char* name;
    const char* desc;
    const char* maker;
    void* private_data;
    int32_t inst_data_size;
    FilterInitProc initProc;
    FilterDeinitProc deinitProc;
    FilterRunProc runProc;
    FilterParamProc paramProc;
    FilterConfigProc configProc;
    FilterStringProc stringProc;
    FilterStartProc startProc;
    FilterEndProc endProc;
    ScriptObject* script_obj;
    FilterScriptStrProc fssProc;
    FilterStringProc2 stringProc2;
    FilterAnyProc serializeProc;
    FilterAnyProc deserializeProc;
    FilterCopyProc copyProc;
    // Fields of later versions, which filters of version 8 leave out of their definitions (the
    // host keeps them zero for such a filter).
    // version 12
    FilterAnyProc prefetchProc = nullptr;
    // version 14
    FilterCopyProc2 copyProc2 = nullptr;
    FilterAnyProc prefetchProc2 = nullptr;
    FilterAnyProc eventProc = nullptr;
    // later versions: kept zero by this host, which reads none of them
    FilterAnyProc accelRunProc = nullptr;
    int32_t sourceCountLowMinus1 = 0;
    int32_t sourceCountHighMinus1 = 0;
    FilterAnyProc staticAboutProc = nullptr;
    FilterAnyProc staticConfigureProc = nullptr;
    void* fm = nullptr;
};


struct FilterStateInfo {
    int32_t lCurrentFrame;
    int32_t lMicrosecsPerFrame;
    int32_t lCurrentSourceFrame;
    int32_t lMicrosecsPerSrcFrame;
    int32_t lSourceFrameMS;
    int32_t lDestFrameMS;
    int32_t flags;         // version 10: kStatePreview, kStateRealTime
    int32_t mOutputFrame;  // version 13
    enum { kStatePreview = 0x1, kStateRealTime = 0x2 };
};

// A picture's memory as a pixmap (version 12): `data` is the top row and `pitch` leads to the row
// below. A layout has the same shape with `data` an offset from the buffer's start.
struct VDPixmap {
    void* data;
    Pixel32* palette;
    int32_t w;
    int32_t h;
    PixOffset pitch;
    int32_t format;
    void* data2;
    PixOffset pitch2;
    void* data3;
    PixOffset pitch3;
    void* data4;
    PixOffset pitch4;
};
struct VDPixmapLayout {
    PixOffset data;
    Pixel32* palette;
    int32_t w;
    int32_t h;
    PixOffset pitch;
    int32_t format;
    PixOffset data2;
    PixOffset pitch2;
    PixOffset data3;
    PixOffset pitch3;
    PixOffset data4;
    PixOffset pitch4;
};
// The one pixmap format this host offers: 32-bit pixels, bytes blue, green, red, unused.
inline constexpr int32_t kPixFormatXRGB8888 = 8;

struct FilterVTbls {
    void* pvtblVBitmap;
};

// A bitmap as filters see it. Rows are bottom-up: the first row in memory is the bottom line.
class VBitmap {
public:
    void* data = nullptr;
    Pixel32* palette = nullptr;
    int32_t depth = 0;
    PixDim w = 0, h = 0;
    PixOffset pitch = 0;
    PixOffset modulo = 0;
    PixOffset size = 0;
    PixOffset offset = 0;

    // Slot order matters: filters call these through the virtual table.
    virtual VBitmap& init(void* data, VDBitmapInfoHeader* header) = 0;
    virtual VBitmap& init(void* data, PixDim w, PixDim h, int depth) = 0;
    virtual void MakeBitmapHeader(VDBitmapInfoHeader* header) const = 0;
    virtual void AlignTo4() = 0;
    virtual void AlignTo8() = 0;
    virtual void BitBlt(PixDim x2, PixDim y2, const VBitmap* src, PixDim x1, PixDim y1, PixDim dx, PixDim dy) const = 0;
    virtual void BitBltDither(PixDim x2, PixDim y2, const VBitmap* src, PixDim x1, PixDim y1, PixDim dx, PixDim dy,
                              bool to565) const = 0;
    virtual void BitBlt565(PixDim x2, PixDim y2, const VBitmap* src, PixDim x1, PixDim y1, PixDim dx,
                           PixDim dy) const = 0;
    virtual bool BitBltXlat1(PixDim x2, PixDim y2, const VBitmap* src, PixDim x1, PixDim y1, PixDim dx, PixDim dy,
                             const uint8_t* tbl) const = 0;
    virtual bool BitBltXlat3(PixDim x2, PixDim y2, const VBitmap* src, PixDim x1, PixDim y1, PixDim dx, PixDim dy,
                             const Pixel32* tbl) const = 0;
    virtual bool StretchBltNearestFast(PixDim x1, PixDim y1, PixDim dx, PixDim dy, const VBitmap* src, double x2,
                                       double y2, double dx1, double dy1) const = 0;
    virtual bool StretchBltBilinearFast(PixDim x1, PixDim y1, PixDim dx, PixDim dy, const VBitmap* src, double x2,
                                        double y2, double dx1, double dy1) const = 0;
    virtual bool RectFill(PixDim x, PixDim y, PixDim dx, PixDim dy, Pixel32 c) const = 0;
    virtual bool Histogram(PixDim x, PixDim y, PixDim dx, PixDim dy, long* pHisto, int iHistoType) const = 0;
    virtual bool BitBltFromYUY2(PixDim x2, PixDim y2, const VBitmap* src, PixDim x1, PixDim y1, PixDim dx,
                                PixDim dy) const = 0;
    virtual bool BitBltFromI420(PixDim x2, PixDim y2, const VBitmap* src, PixDim x1, PixDim y1, PixDim dx,
                                PixDim dy) const = 0;
    virtual void MakeBitmapHeaderNoPadding(VDBitmapInfoHeader* header) const = 0;

protected:
    VBitmap() = default;
    VBitmap(const VBitmap&) = default;
    VBitmap& operator=(const VBitmap&) = default;
    ~VBitmap() = default;
};

// The per-filter bitmap: a VBitmap followed by flags (0x1: the filter wants a device context) and
// the device context, which this host never supplies.
class VFBitmap : public VBitmap {
public:
    enum { NEEDS_HDC = 0x1 };
    uint32_t dwFlags = 0;
    void* hdc = nullptr;
    // version 12
    uint32_t mFrameRateHi = 0, mFrameRateLo = 0;
    int64_t mFrameCount = 0;
    VDPixmapLayout* mpPixmapLayout = nullptr;
    const VDPixmap* mpPixmap = nullptr;
    // version 14
    uint32_t mAspectRatioHi = 0, mAspectRatioLo = 0;
    int64_t mFrameNumber = 0;
    int64_t mFrameTimestampStart = 0, mFrameTimestampEnd = 0;
    int64_t mCookie = 0;
    // version 15: kept zero
    uint32_t mVDXAHandle = 0, mBorderWidth = 0, mBorderHeight = 0;

protected:
    VFBitmap() = default;
    ~VFBitmap() = default;
};

using FilterPreviewButtonCallback = void(VDCALL*)(bool shown, void* data);
using FilterPreviewSampleCallback = void(VDCALL*)(VFBitmap* bitmap, long frame, long count, void* data);

// The host's preview, handed to a filter's configuration dialog.
class IFilterPreview {
public:
    virtual void SetButtonCallback(FilterPreviewButtonCallback callback, void* data) = 0;
    virtual void SetSampleCallback(FilterPreviewSampleCallback callback, void* data) = 0;
    virtual bool isPreviewEnabled() = 0;
    virtual void Toggle(VDHwnd parent) = 0;
    virtual void Display(VDHwnd parent, bool show) = 0;
    virtual void RedoFrame() = 0;
    virtual void RedoSystem() = 0;
    virtual void UndoSystem() = 0;
    virtual void InitButton(VDHwnd button) = 0;
    virtual void Close() = 0;
    virtual bool SampleCurrentFrame() = 0;
    virtual long SampleFrames() = 0;
    virtual bool IsPreviewDisplayed() = 0;  // version 11

protected:
    ~IFilterPreview() = default;
};

struct FilterActivation {
    FilterDefinition* filter;
    void* filter_data;
    VFBitmap* dst;  // a reference in the interface: a pointer in the record
    VFBitmap* src;
    void* __reserved0;
    VFBitmap* last;
    uint32_t x1, y1, x2, y2;
    FilterStateInfo* pfsi;
    IFilterPreview* ifp;
    IFilterPreview* ifp2;  // version 11: the preview again, during the dialog
    // version 14
    uint32_t mSourceFrameCount;
    VFBitmap* const* mpSourceFrames;
    VFBitmap* const* mpOutputFrames;
    // later versions: kept zero
    void* mpVDXA;
    uint32_t mSourceStreamCount;
    void* mpSourceStreams;
    void* fma;
};

// The host's callback table, handed to every module entry point and filter procedure.
struct FilterFunctions {
    FilterDefinition*(VDCALL* addFilter)(FilterModule* fm, FilterDefinition* fd, int fd_len);
    void(VDCALL* removeFilter)(FilterDefinition* fd);
    bool(VDCALL* isFPUEnabled)();
    bool(VDCALL* isMMXEnabled)();
    void(VDCALL* InitVTables)(FilterVTbls* tables);
    void(VDCALL* ExceptOutOfMemory)();
    void(VDCALL* Except)(const char* format, ...);
    long(VDCALL* getCPUFlags)();
    long(VDCALL* getHostVersionInfo)(char* buf, int len);
};

// The interface versions a filter of this project is written for and the oldest host it needs:
// what its entry point writes back.
inline constexpr int kVDFilterVersion = 8;
inline constexpr int kVDFilterCompatibleVersion = 4;
// The versions the host speaks: it passes the newest and the oldest to the module entry point and
// refuses a module that needs a newer one.
inline constexpr int kVDHostVersion = 14;
inline constexpr int kVDHostCompatibleVersion = 4;
// The bits of paramProc's result. All bits set: the filter refuses the offered format.
inline constexpr uint32_t kFilterParamSwapBuffers = 0x1;
inline constexpr uint32_t kFilterParamNeedsLast = 0x2;
inline constexpr uint32_t kFilterParamSupportsAltFormats = 0x4;
inline constexpr uint32_t kFilterParamAlignScanlines = 0x8;
inline constexpr uint32_t kFilterParamNotSupported = 0xFFFFFFFFu;
inline uint32_t filterLagOf(uint32_t flags) { return flags >> 16; }

// ---------------------------------------------------------------------------------------------
// The binary contract, for both word sizes. A derived record starts right after its base (the
// platform compiler never places it in the base's tail padding), which the VFBitmap checks pin down.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"  // offsets of the bitmap classes, which have a table pointer
#endif
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(FilterModule) == 20);
static_assert(sizeof(FilterDefinition) == 128, "a filter definition is 128 bytes, 104 of them up to version 14");
static_assert(offsetof(FilterDefinition, prefetchProc) == 88 && offsetof(FilterDefinition, eventProc) == 100);
static_assert(offsetof(FilterDefinition, inst_data_size) == 28);
static_assert(offsetof(FilterDefinition, initProc) == 32);
static_assert(offsetof(FilterDefinition, configProc) == 48);
static_assert(offsetof(FilterDefinition, startProc) == 56);
static_assert(offsetof(FilterDefinition, script_obj) == 64);
static_assert(offsetof(FilterDefinition, fssProc) == 68);
static_assert(offsetof(FilterDefinition, copyProc) == 84);
static_assert(sizeof(FilterActivation) == 80);
static_assert(offsetof(FilterActivation, x1) == 24);
static_assert(offsetof(FilterActivation, pfsi) == 40);
static_assert(offsetof(FilterActivation, ifp) == 44);
static_assert(offsetof(FilterActivation, mSourceFrameCount) == 52 && offsetof(FilterActivation, mpOutputFrames) == 60);
static_assert(sizeof(VDPixmap) == 48 && offsetof(VDPixmap, pitch) == 16 && offsetof(VDPixmap, format) == 20);
static_assert(sizeof(VDPixmapLayout) == 48);
static_assert(sizeof(FilterFunctions) == 36);
static_assert(sizeof(FilterStateInfo) == 32);
static_assert(sizeof(ScriptValue) == 16 && offsetof(ScriptValue, i) == 8 && offsetof(ScriptValue, d) == 8);
static_assert(sizeof(ScriptFunctionDef) == 12);
static_assert(sizeof(ScriptObject) == 12);
static_assert(sizeof(VBitmap) == 40, "virtual-table pointer and nine 32-bit fields");
static_assert(offsetof(VBitmap, data) == 4 && offsetof(VBitmap, depth) == 12 && offsetof(VBitmap, w) == 16);
static_assert(offsetof(VBitmap, pitch) == 24 && offsetof(VBitmap, size) == 32 && offsetof(VBitmap, offset) == 36);
static_assert(offsetof(VFBitmap, dwFlags) == 40 && offsetof(VFBitmap, hdc) == 44);
static_assert(offsetof(VFBitmap, mFrameRateHi) == 48 && offsetof(VFBitmap, mFrameCount) == 56);
static_assert(offsetof(VFBitmap, mpPixmapLayout) == 64 && offsetof(VFBitmap, mpPixmap) == 68);
static_assert(offsetof(VFBitmap, mFrameNumber) == 80 && offsetof(VFBitmap, mCookie) == 104);
static_assert(sizeof(VFBitmap) == 128);
#else
static_assert(sizeof(FilterModule) == 40);
static_assert(sizeof(FilterDefinition) == 248, "a filter definition is 248 bytes in 64-bit modules, 208 up to version 14");
static_assert(offsetof(FilterDefinition, prefetchProc) == 176 && offsetof(FilterDefinition, eventProc) == 200);
static_assert(offsetof(FilterDefinition, inst_data_size) == 56);
static_assert(offsetof(FilterDefinition, initProc) == 64);
static_assert(offsetof(FilterDefinition, configProc) == 96);
static_assert(offsetof(FilterDefinition, startProc) == 112);
static_assert(offsetof(FilterDefinition, script_obj) == 128);
static_assert(offsetof(FilterDefinition, fssProc) == 136);
static_assert(offsetof(FilterDefinition, copyProc) == 168);
static_assert(sizeof(FilterActivation) == 144);
static_assert(offsetof(FilterActivation, x1) == 48);
static_assert(offsetof(FilterActivation, pfsi) == 64);
static_assert(offsetof(FilterActivation, ifp) == 72);
static_assert(offsetof(FilterActivation, mSourceFrameCount) == 88 && offsetof(FilterActivation, mpOutputFrames) == 104);
static_assert(sizeof(VDPixmap) == 88 && offsetof(VDPixmap, pitch) == 24 && offsetof(VDPixmap, format) == 32);
static_assert(sizeof(VDPixmapLayout) == 88);
static_assert(sizeof(FilterFunctions) == 72);
static_assert(sizeof(FilterStateInfo) == 32);
static_assert(sizeof(ScriptValue) == 24 && offsetof(ScriptValue, i) == 16 && offsetof(ScriptValue, d) == 16);
static_assert(sizeof(ScriptFunctionDef) == 24);
static_assert(sizeof(ScriptObject) == 24);
static_assert(sizeof(VBitmap) == 72, "table pointer, two pointers, three 32-bit fields, four pointer-sized fields");
static_assert(offsetof(VBitmap, data) == 8 && offsetof(VBitmap, depth) == 24 && offsetof(VBitmap, w) == 28);
static_assert(offsetof(VBitmap, pitch) == 40 && offsetof(VBitmap, size) == 56 && offsetof(VBitmap, offset) == 64);
static_assert(offsetof(VFBitmap, dwFlags) == 72 && offsetof(VFBitmap, hdc) == 80);
static_assert(offsetof(VFBitmap, mFrameRateHi) == 88 && offsetof(VFBitmap, mFrameCount) == 96);
static_assert(offsetof(VFBitmap, mpPixmapLayout) == 104 && offsetof(VFBitmap, mpPixmap) == 112);
static_assert(offsetof(VFBitmap, mFrameNumber) == 128 && offsetof(VFBitmap, mCookie) == 152);
static_assert(sizeof(VFBitmap) == 176);
#endif
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
