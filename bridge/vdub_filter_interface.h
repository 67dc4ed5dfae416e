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
using FilterAnyProc = void(VDCALL*)();

// Module entry points, exported undecorated.
using FilterModuleInitProc = int(VDCALL*)(FilterModule* fm, const FilterFunctions* ff, int& vdfd_ver, int& vdfd_compat);
using FilterModuleDeinitProc = void(VDCALL*)(FilterModule* fm, const FilterFunctions* ff);

// ---------------------------------------------------------------------------------------------
// Scripting (declared by filters, never read by this host).
struct ScriptValue {  // 16 bytes in 32-bit modules (the integer at byte 8), 24 in 64-bit (at byte 16)
    int32_t type;
    void* thisPtr;
    int32_t i;
    int32_t pad;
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
    FilterAnyProc stringProc2;
    FilterAnyProc serializeProc;
    FilterAnyProc deserializeProc;
    FilterAnyProc copyProc;
};

struct FilterStateInfo {
    int32_t lCurrentFrame;
    int32_t lMicrosecsPerFrame;
    int32_t lCurrentSourceFrame;
    int32_t lMicrosecsPerSrcFrame;
    int32_t lSourceFrameMS;
    int32_t lDestFrameMS;
};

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

// Version numbers a host passes to the module entry point.
inline constexpr int kVDFilterVersion = 8;
inline constexpr int kVDFilterCompatibleVersion = 4;

// ---------------------------------------------------------------------------------------------
// The binary contract, for both word sizes. A derived record starts right after its base (the
// platform compiler never places it in the base's tail padding), which the VFBitmap checks pin down.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"  // offsets of the bitmap classes, which have a table pointer
#endif
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(FilterModule) == 20);
static_assert(sizeof(FilterDefinition) == 88, "a filter definition is 88 bytes");
static_assert(offsetof(FilterDefinition, inst_data_size) == 28);
static_assert(offsetof(FilterDefinition, initProc) == 32);
static_assert(offsetof(FilterDefinition, configProc) == 48);
static_assert(offsetof(FilterDefinition, startProc) == 56);
static_assert(offsetof(FilterDefinition, script_obj) == 64);
static_assert(offsetof(FilterDefinition, fssProc) == 68);
static_assert(offsetof(FilterDefinition, copyProc) == 84);
static_assert(sizeof(FilterActivation) == 48);
static_assert(offsetof(FilterActivation, x1) == 24);
static_assert(offsetof(FilterActivation, pfsi) == 40);
static_assert(offsetof(FilterActivation, ifp) == 44);
static_assert(sizeof(FilterStateInfo) == 24);
static_assert(sizeof(FilterFunctions) == 36);
static_assert(sizeof(ScriptValue) == 16 && offsetof(ScriptValue, i) == 8);
static_assert(sizeof(ScriptFunctionDef) == 12);
static_assert(sizeof(ScriptObject) == 12);
static_assert(sizeof(VBitmap) == 40, "virtual-table pointer and nine 32-bit fields");
static_assert(offsetof(VBitmap, data) == 4 && offsetof(VBitmap, depth) == 12 && offsetof(VBitmap, w) == 16);
static_assert(offsetof(VBitmap, pitch) == 24 && offsetof(VBitmap, size) == 32 && offsetof(VBitmap, offset) == 36);
static_assert(sizeof(VFBitmap) == 48 && offsetof(VFBitmap, dwFlags) == 40 && offsetof(VFBitmap, hdc) == 44);
#else
static_assert(sizeof(FilterModule) == 40);
static_assert(sizeof(FilterDefinition) == 176, "a filter definition is 176 bytes in 64-bit modules");
static_assert(offsetof(FilterDefinition, inst_data_size) == 56);
static_assert(offsetof(FilterDefinition, initProc) == 64);
static_assert(offsetof(FilterDefinition, configProc) == 96);
static_assert(offsetof(FilterDefinition, startProc) == 112);
static_assert(offsetof(FilterDefinition, script_obj) == 128);
static_assert(offsetof(FilterDefinition, fssProc) == 136);
static_assert(offsetof(FilterDefinition, copyProc) == 168);
static_assert(sizeof(FilterActivation) == 80);
static_assert(offsetof(FilterActivation, x1) == 48);
static_assert(offsetof(FilterActivation, pfsi) == 64);
static_assert(offsetof(FilterActivation, ifp) == 72);
static_assert(sizeof(FilterStateInfo) == 24);
static_assert(sizeof(FilterFunctions) == 72);
static_assert(sizeof(ScriptValue) == 24 && offsetof(ScriptValue, i) == 16);
static_assert(sizeof(ScriptFunctionDef) == 24);
static_assert(sizeof(ScriptObject) == 24);
static_assert(sizeof(VBitmap) == 72, "table pointer, two pointers, three 32-bit fields, four pointer-sized fields");
static_assert(offsetof(VBitmap, data) == 8 && offsetof(VBitmap, depth) == 24 && offsetof(VBitmap, w) == 28);
static_assert(offsetof(VBitmap, pitch) == 40 && offsetof(VBitmap, size) == 56 && offsetof(VBitmap, offset) == 64);
static_assert(sizeof(VFBitmap) == 88 && offsetof(VFBitmap, dwFlags) == 72 && offsetof(VFBitmap, hdc) == 80);
#endif
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
