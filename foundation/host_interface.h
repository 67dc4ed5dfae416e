#pragma once
// The editor's effect interface as our plug-ins and our test host use it.
//
// Every interface is a struct whose first member points to a table of functions in a fixed slot
// order. Slots that no plug-in calls are kept as placeholders (reservedNN) so that later slots keep
// their positions. Methods use __stdcall on 32-bit Windows; texts are NUL-terminated UTF-16.
// Argument and result forms the editor leaves open follow the conventions in docs/architecture.md
// (GUIDs by pointer, 32-bit statuses, BOOL results, times as a pointer to the host's 24-byte record).
#include <cstdint>

#include "foundation/guid.h"

#if defined(_WIN32) && !defined(_WIN64)
#define FXCALL __stdcall
#else
#define FXCALL
#endif

using FxChar = wchar_t;  // UTF-16 on Windows
using FxBool = int32_t;  // the platform's BOOL: 0 or 1

// Status values towards and from the host: 0 is success.
inline constexpr int32_t kFxOk = 0;
inline constexpr int32_t kFxNoInterface = 16;       // QueryInterface for an identifier not answered
inline constexpr int32_t kFxNoSourceImage = 16386;  // 0x4002: the first input carries no image
inline constexpr int32_t kFxFailed = 1;             // generic refusal used by our host and helpers
inline constexpr int32_t kFxCopyPixels = 2;         // CopyTo mode that copies the pixels
inline constexpr int32_t kFxAllocArg1 = 512;        // CreateImage arguments, passed as the editor expects
inline constexpr int32_t kFxAllocArg2 = 64;

// {D0412A67-8488-491F-8210-D43A96922C64}: the host's base interface of an effect
inline constexpr FxGuid IID_FxBase = {0xD0412A67, 0x8488, 0x491F, {0x82, 0x10, 0xD4, 0x3A, 0x96, 0x92, 0x2C, 0x64}};
// {AC5709C0-2B88-4650-96D6-671629FC5293}: effect interface
inline constexpr FxGuid IID_FxEffect = {0xAC5709C0, 0x2B88, 0x4650, {0x96, 0xD6, 0x67, 0x16, 0x29, 0xFC, 0x52, 0x93}};
// {25057ED3-165D-42C5-9021-BE0FB3ED1F9B}: sequence interface
inline constexpr FxGuid IID_FxSequence = {0x25057ED3, 0x165D, 0x42C5, {0x90, 0x21, 0xBE, 0x0F, 0xB3, 0xED, 0x1F, 0x9B}};
// {295050F4-5A76-460D-BD76-D6BAB46AA444}: capability interface
inline constexpr FxGuid IID_FxCapability = {
    0x295050F4, 0x5A76, 0x460D, {0xBD, 0x76, 0xD6, 0xBA, 0xB4, 0x6A, 0xA4, 0x44}};
// {1EDAEE3B-5DC1-486E-A548-DC911EC1BBEA}: first dialog interface (parameter set, ignored, ignored, window source)
inline constexpr FxGuid IID_FxDialog1 = {0x1EDAEE3B, 0x5DC1, 0x486E, {0xA5, 0x48, 0xDC, 0x91, 0x1E, 0xC1, 0xBB, 0xEA}};
// {767FDA90-C98B-4F74-A4E9-206F70B59875}: second dialog interface (parameter set, ignored, window source)
inline constexpr FxGuid IID_FxDialog2 = {0x767FDA90, 0xC98B, 0x4F74, {0xA4, 0xE9, 0x20, 0x6F, 0x70, 0xB5, 0x98, 0x75}};
// {DA1BF76A-4274-4448-961E-74D43D8595EF}: host information interface, asked of the registrar
inline constexpr FxGuid IID_FxHostInfo = {0xDA1BF76A, 0x4274, 0x4448, {0x96, 0x1E, 0x74, 0xD4, 0x3D, 0x85, 0x95, 0xEF}};
// {BA0DE517-F4EC-4FD0-A3CE-55CE943059ED}: descriptor options interface, asked of the effect descriptor
inline constexpr FxGuid IID_FxDescriptorOptions = {
    0xBA0DE517, 0xF4EC, 0x4FD0, {0xA3, 0xCE, 0x55, 0xCE, 0x94, 0x30, 0x59, 0xED}};
// {816398F2-E6E3-4A06-9331-0CC13195257F}: the one capability that Supports confirms
inline constexpr FxGuid CAP_FxSupported = {
    0x816398F2, 0xE6E3, 0x4A06, {0x93, 0x31, 0x0C, 0xC1, 0x31, 0x95, 0x25, 0x7F}};
// {F8F2B80B-CF77-43A9-B794-D5BE34C4EADA}: every parameter
inline constexpr FxGuid IID_FxParameter = {
    0xF8F2B80B, 0xCF77, 0x43A9, {0xB7, 0x94, 0xD5, 0xBE, 0x34, 0xC4, 0xEA, 0xDA}};
// {A551865C-61B2-4504-8433-E5FC3F962C60}: range of a Double parameter
inline constexpr FxGuid IID_FxDoubleRange = {
    0xA551865C, 0x61B2, 0x4504, {0x84, 0x33, 0xE5, 0xFC, 0x3F, 0x96, 0x2C, 0x60}};
// {C3380FEC-11B8-4604-A816-75ACD597DA6B}: value of a Double parameter
inline constexpr FxGuid IID_FxDoubleValue = {
    0xC3380FEC, 0x11B8, 0x4604, {0xA8, 0x16, 0x75, 0xAC, 0xD5, 0x97, 0xDA, 0x6B}};
// {660E9A22-D730-45C7-AA6D-0E699A0415A9}: value of an Opaque parameter
inline constexpr FxGuid IID_FxOpaqueValue = {
    0x660E9A22, 0xD730, 0x45C7, {0xAA, 0x6D, 0x0E, 0x69, 0x9A, 0x04, 0x15, 0xA9}};
// {D5C7C476-C90B-40EA-8DDE-844ED1AE2C32}: entry list of an Enum parameter
inline constexpr FxGuid IID_FxEnumList = {0xD5C7C476, 0xC90B, 0x40EA, {0x8D, 0xDE, 0x84, 0x4E, 0xD1, 0xAE, 0x2C, 0x32}};
// {718C24DC-CF25-4DF3-ABA2-742079DBF768}: value of an Enum parameter
inline constexpr FxGuid IID_FxEnumValue = {
    0x718C24DC, 0xCF25, 0x4DF3, {0xAB, 0xA2, 0x74, 0x20, 0x79, 0xDB, 0xF7, 0x68}};
// {47D33790-2B5D-4A61-805D-FA4552B69124}: value of a Bool parameter
inline constexpr FxGuid IID_FxBoolValue = {
    0x47D33790, 0x2B5D, 0x4A61, {0x80, 0x5D, 0xFA, 0x45, 0x52, 0xB6, 0x91, 0x24}};
// {1B913781-C35A-4E04-BC28-14970D096CDD}: range of a Long parameter
inline constexpr FxGuid IID_FxLongRange = {
    0x1B913781, 0xC35A, 0x4E04, {0xBC, 0x28, 0x14, 0x97, 0x0D, 0x09, 0x6C, 0xDD}};
// {06D04175-B3C3-4F45-9B32-7104A8699C25}: value of a Long parameter
inline constexpr FxGuid IID_FxLongValue = {
    0x06D04175, 0xB3C3, 0x4F45, {0x9B, 0x32, 0x71, 0x04, 0xA8, 0x69, 0x9C, 0x25}};
// {85935AD3-4D52-4B64-B3CB-1E43BFF0B411}: what the image allocator creates: an output shaped like the source
inline constexpr FxGuid IID_FxOutputAlloc = {
    0x85935AD3, 0x4D52, 0x4B64, {0xB3, 0xCB, 0x1E, 0x43, 0xBF, 0xF0, 0xB4, 0x11}};
// {B86BF9A6-9B63-416A-B947-4B5F4218A3C7}: an image's format companion (GetFormat)
inline constexpr FxGuid IID_FxImageFormat = {
    0xB86BF9A6, 0x9B63, 0x416A, {0xB9, 0x47, 0x4B, 0x5F, 0x42, 0x18, 0xA3, 0xC7}};
// {ED802150-C426-494F-A450-8CE80BA0A1C3}: the overlay effect
inline constexpr FxGuid GUID_OrlentaEffect = {
    0xED802150, 0xC426, 0x494F, {0xA4, 0x50, 0x8C, 0xE8, 0x0B, 0xA0, 0xA1, 0xC3}};

// Parameter kinds, as numbers given to the factory and returned by a parameter's GetKind.
enum FxParamKind : int32_t {
    kFxParamDouble = 1,
    kFxParamOpaque = 3,
    kFxParamEnum = 4,
    kFxParamBool = 5,
    kFxParamLong = 6,
};

// Enumerations reported by images and render settings.
enum FxFieldMode : int32_t { kProgressive = 0, kInterlaced = 1, kTwoPlanes = 2, kTwoFramesProgressive = 3 };
enum FxCurrentField : int32_t { kRenderUpperField = 0, kRenderLowerField = 1, kRenderBothFields = 2 };
enum FxFieldDominance : int32_t { kUpperFieldFirstChrono = 0, kLowerFieldFirstChrono = 1 };
enum FxScaleFactor : int32_t { kFull = 1, kQuarter = 2 };
enum FxPriority : int32_t { kLow = 0, kHigh = 1 };
enum FxColorSpace : int32_t {
    kYUV4220 = 1,
    kYUV4224 = 2,
    kYUV422 = 3,
    kARGB32 = 4,
    kRGB24 = 8,
    kGrey8 = 16,
    kYUV444 = 32,
    kYUV4x4 = 64
};
enum FxPixelShape : int32_t { kStraight = 0, kPremult = 1 };
enum FxOrigin : int32_t { kTopLeft = 0, kBottomLeft = 1 };
enum FxMemoryType : int32_t { kSystem = 0, kGraphicsLocal = 1, kGraphicsNonLocal = 2, kPCI = 3 };
enum FxRenderHint : uint32_t {
    kRenderHint_ClipToOutputRes = 0x1,
    kRenderHint_ExpandToOutputRes = 0x2,
    kRenderHint_Premult = 0x4,
    kRenderHint_UserModeUI = 0x8,
    kRenderHint_RenderFrame = 0x10,
};

// The host's time record: ticks, ticks per second, ticks per frame (24 bytes). It stays the host's.
struct FxTimeRecord {
    int64_t ticks;
    int64_t ticksPerSecond;
    int64_t ticksPerFrame;
};
static_assert(sizeof(FxTimeRecord) == 24, "host time record is 24 bytes");

// Rectangle: left, top, right, bottom.
struct FxRect {
    int32_t left, top, right, bottom;
};
static_assert(sizeof(FxRect) == 16, "RECT layout");

// A placeholder slot (reservedNN, NN its position in the table): it keeps the slots after it in
// their places. No plug-in calls one, so every placeholder shares this one body, a refusal, and an
// implementation of an interface leaves them out.
#define FX_RESERVED_SLOT(n) \
    virtual int32_t FXCALL reserved##n() { return kFxFailed; }

// ---------------------------------------------------------------------------------------------
// The four operations every interface begins with. A pointer returned as a result carries no
// added reference; one handed out through an out argument carries one, which the caller releases.
struct IFxUnknown {
    virtual int32_t FXCALL QueryInterface(const FxGuid* iid, void** out) = 0;
    virtual uint32_t FXCALL AddRef() = 0;
    virtual uint32_t FXCALL Release() = 0;
    virtual uint32_t FXCALL GetRefCount() = 0;
};

// ---------------------------------------------------------------------------------------------
// Host side: images and frames.

struct IFxImage : IFxUnknown {
    virtual int32_t FXCALL GetWidth() = 0;
    virtual int32_t FXCALL GetHeight() = 0;
    virtual int32_t FXCALL GetBounds(FxRect* out) = 0;
    virtual int32_t FXCALL GetPitch() = 0;
    virtual int32_t FXCALL GetBufferAlignment() = 0;
    virtual int32_t FXCALL GetLineAlignment() = 0;
    virtual uint8_t* FXCALL GetBuffer() = 0;
    virtual int32_t FXCALL GetMemorySize() = 0;
    virtual int32_t FXCALL GetBitDepth() = 0;
    virtual int32_t FXCALL GetColorSpace() = 0;
    virtual int32_t FXCALL GetOrigin() = 0;
    virtual double FXCALL GetPixelAspRat() = 0;
    virtual int32_t FXCALL GetPixelShape() = 0;
    virtual int32_t FXCALL GetFieldMode() = 0;
    virtual int32_t FXCALL GetFieldDominance() = 0;
    virtual int32_t FXCALL GetMemoryType() = 0;
    FX_RESERVED_SLOT(21)
    virtual int32_t FXCALL GetFormat(const FxGuid* iid, IFxUnknown** out) = 0;
    virtual int32_t FXCALL CopyTo(IFxImage* destination, int32_t mode) = 0;
    FX_RESERVED_SLOT(24)
    FX_RESERVED_SLOT(25)
    FX_RESERVED_SLOT(26)
    FX_RESERVED_SLOT(27)
    FX_RESERVED_SLOT(28)
    FX_RESERVED_SLOT(29)
    virtual int32_t FXCALL GetRegionOfInterest(FxRect* out) = 0;
    FX_RESERVED_SLOT(31)
    FX_RESERVED_SLOT(32)
    FX_RESERVED_SLOT(33)
    FX_RESERVED_SLOT(34)
    FX_RESERVED_SLOT(35)
    FX_RESERVED_SLOT(36)
    FX_RESERVED_SLOT(37)
    virtual int32_t FXCALL Commit() = 0;
};

// An input or output reference: the first input is the source, the output holds the destination.
struct IFxImageRef : IFxUnknown {
    virtual IFxImage* FXCALL GetImage() = 0;  // no added reference; null when there is none
};

// The inputs argument of ProcessBegin/Process: the layout of the platform compiler's std::vector of
// input references (first element, one past the last, end of storage). Empty when first == last.
struct FxInputList {
    IFxImageRef** first;
    IFxImageRef** last;
    IFxImageRef** endOfStorage;
};

struct IFxImageAllocator : IFxUnknown {
    FX_RESERVED_SLOT(5)
    FX_RESERVED_SLOT(6)
    // Creates an output shaped like the image whose format companion is given.
    virtual int32_t FXCALL CreateImage(const FxGuid* iid, IFxImageRef** out, IFxUnknown* format, int32_t a,
                                       int32_t b) = 0;
};

struct IFxRenderSettings : IFxUnknown {
    virtual const FxTimeRecord* FXCALL GetCurrentTime() = 0;
    virtual const FxTimeRecord* FXCALL GetTimeFldOne() = 0;
    virtual const FxTimeRecord* FXCALL GetTimeFldTwo() = 0;
    FX_RESERVED_SLOT(8)
    FX_RESERVED_SLOT(9)
    virtual int32_t FXCALL GetCurrentFrm() = 0;
    virtual int32_t FXCALL GetFieldMode() = 0;
    virtual int32_t FXCALL GetCurrentField() = 0;
    virtual int32_t FXCALL GetFieldDominance() = 0;
    virtual int32_t FXCALL GetScaleFactor() = 0;
    virtual double FXCALL GetPixelAspRat() = 0;
    FX_RESERVED_SLOT(16)
    virtual int32_t FXCALL GetPriority() = 0;
    virtual int32_t FXCALL GetColorSpace() = 0;
    virtual int32_t FXCALL GetPixelShape() = 0;
    virtual int32_t FXCALL Bounds(FxRect* out) = 0;
    virtual int32_t FXCALL GetRegionofInterest(FxRect* out) = 0;
    virtual uint32_t FXCALL GetRenderHints() = 0;
};

// Gives the window that is to own a filter's dialog.
struct IFxWindowSource : IFxUnknown {
    virtual void* FXCALL GetOwnerWindow() = 0;  // HWND
};

// ---------------------------------------------------------------------------------------------
// Host side: parameters.

struct IFxParameter : IFxUnknown {
    FX_RESERVED_SLOT(5)
    virtual const FxChar* FXCALL GetName() = 0;  // the host's stored text, borrowed
    virtual int32_t FXCALL SetName(const FxChar* name) = 0;
    virtual int32_t FXCALL GetIdentity() = 0;
    virtual int32_t FXCALL SetIdentity(int32_t id) = 0;
    FX_RESERVED_SLOT(10)
    FX_RESERVED_SLOT(11)
    virtual int32_t FXCALL CurrentValue(const FxGuid* iid, void** out) = 0;
    virtual int32_t FXCALL DefaultValue(const FxGuid* iid, void** out) = 0;
    FX_RESERVED_SLOT(14)
    FX_RESERVED_SLOT(15)
    FX_RESERVED_SLOT(16)
    FX_RESERVED_SLOT(17)
    FX_RESERVED_SLOT(18)
    FX_RESERVED_SLOT(19)
    FX_RESERVED_SLOT(20)
    FX_RESERVED_SLOT(21)
    virtual int32_t FXCALL GetKind() = 0;
};

struct IFxParamSet : IFxUnknown {
    FX_RESERVED_SLOT(5)
    virtual int32_t FXCALL GetCount() = 0;
    virtual int32_t FXCALL Add(IFxParameter* parameter) = 0;  // the set takes its own reference
    virtual IFxParameter* FXCALL First() = 0;                 // no added reference; null when empty
    virtual IFxParameter* FXCALL Next() = 0;                  // continues the walk the set keeps
    FX_RESERVED_SLOT(10)
    virtual int32_t FXCALL Lookup(int32_t id, const FxGuid* iid, void** out) = 0;
    FX_RESERVED_SLOT(12)
    FX_RESERVED_SLOT(13)
    FX_RESERVED_SLOT(14)
    FX_RESERVED_SLOT(15)
    virtual const FxTimeRecord* FXCALL GetStartTime() = 0;
    virtual const FxTimeRecord* FXCALL GetDuration() = 0;
    virtual const FxTimeRecord* FXCALL GetCurrentTime() = 0;
};

struct IFxParamFactory : IFxUnknown {
    FX_RESERVED_SLOT(5)
    FX_RESERVED_SLOT(6)
    virtual int32_t FXCALL Create(int32_t kind, const FxGuid* iid, void** out) = 0;
};

// Range of a Long (int32_t) or Double (double) parameter.
template <typename T>
struct IFxRange : IFxUnknown {
    FX_RESERVED_SLOT(5)
    virtual int32_t FXCALL SetStep(T step) = 0;
    FX_RESERVED_SLOT(7)
    virtual int32_t FXCALL SetSecondMinimum(T value) = 0;
    FX_RESERVED_SLOT(9)
    virtual int32_t FXCALL SetSecondMaximum(T value) = 0;
    FX_RESERVED_SLOT(11)
    virtual int32_t FXCALL SetMinimum(T value) = 0;
    FX_RESERVED_SLOT(13)
    virtual int32_t FXCALL SetMaximum(T value) = 0;
};
using IFxLongRange = IFxRange<int32_t>;
using IFxDoubleRange = IFxRange<double>;

// Entry list of an Enum parameter; the operations that take entry texts follow and are not called.
struct IFxEnumList : IFxUnknown {
    FX_RESERVED_SLOT(5)
    virtual int32_t FXCALL SetEntryCount(int32_t count) = 0;
};

// Value of a Bool (FxBool), Long (int32_t), Enum (int32_t) or Double (double) parameter.
template <typename T>
struct IFxValue : IFxUnknown {
    FX_RESERVED_SLOT(5)
    virtual int32_t FXCALL GetValue(T* out) = 0;
    virtual int32_t FXCALL SetValue(T value) = 0;
};
using IFxBoolValue = IFxValue<FxBool>;
using IFxLongValue = IFxValue<int32_t>;
using IFxEnumValue = IFxValue<int32_t>;
using IFxDoubleValue = IFxValue<double>;

// Value of an Opaque parameter: the host copies the bytes given to Set; GetData lends its own.
struct IFxOpaqueValue : IFxUnknown {
    FX_RESERVED_SLOT(5)
    virtual int32_t FXCALL GetSize(uint32_t* out) = 0;
    virtual int32_t FXCALL GetData(void** out) = 0;
    virtual int32_t FXCALL Set(uint32_t size, const void* data) = 0;
};

// ---------------------------------------------------------------------------------------------
// Host side: registration.

struct IFxEffectDescriptor : IFxUnknown {
    virtual int32_t FXCALL SetName(const FxChar* text) = 0;
    virtual int32_t FXCALL SetVendor(const FxChar* text) = 0;
    virtual int32_t FXCALL SetDescription(const FxChar* text) = 0;
    virtual int32_t FXCALL SetVersion(const FxChar* text) = 0;
    virtual int32_t FXCALL SetScalar(double value) = 0;
    virtual int32_t FXCALL SetGuid(const FxGuid* guid) = 0;
    FX_RESERVED_SLOT(11)
    FX_RESERVED_SLOT(12)
    virtual int32_t FXCALL SetCounts(int32_t a, int32_t b) = 0;
    FX_RESERVED_SLOT(14)
    virtual int32_t FXCALL Clear() = 0;
};

struct IFxDescriptorOptions : IFxUnknown {
    FX_RESERVED_SLOT(5)
    virtual int32_t FXCALL SetOptions(int32_t a, int32_t b, int32_t c) = 0;
};

struct IFxRegistrar : IFxUnknown {
    virtual int32_t FXCALL RegisterEffect(IFxEffectDescriptor* descriptor) = 0;
};

inline constexpr int kFxInfoTextLength = 256;  // GetInfoText fills a caller's buffer of this many characters

struct IFxHostInfo : IFxUnknown {
    virtual int32_t FXCALL GetInfoText(FxChar* buffer) = 0;
};

// ---------------------------------------------------------------------------------------------
// Plug-in side: what an effect object offers.

struct IFxEffect : IFxUnknown {
    virtual int32_t FXCALL Initialize() = 0;
    virtual int32_t FXCALL AllocateParameterSet(IFxParamSet* set, IFxParamFactory* factory) = 0;
    virtual int32_t FXCALL ProcessBegin(IFxImageRef** output, const FxInputList* inputs, IFxParamSet* set,
                                        IFxRenderSettings* settings, IFxImageAllocator* allocator) = 0;
    virtual int32_t FXCALL Process(IFxImageRef* output, const FxInputList* inputs, IFxParamSet* set,
                                   IFxRenderSettings* settings, void* ignored) = 0;
    virtual int32_t FXCALL ProcessEnd(IFxImageRef* output, const FxInputList* inputs, IFxParamSet* set,
                                      IFxRenderSettings* settings, void* ignored) = 0;
};

struct IFxSequence : IFxUnknown {
    virtual int32_t FXCALL StartSequence(void* ignored1, void* ignored2) = 0;
    virtual int32_t FXCALL EndSequence(void* ignored1, void* ignored2) = 0;
};

struct IFxCapability : IFxUnknown {
    virtual FxBool FXCALL Supports(const FxGuid* capability) = 0;
    virtual int32_t FXCALL GetCapabilityValue(int32_t which) = 0;
    virtual double FXCALL GetCapabilityReal(int32_t which) = 0;
    virtual int32_t FXCALL GetCapabilityFlags(int32_t which) = 0;
};

// The two dialog interfaces through which the editor asks an effect to show its settings dialog.
struct IFxDialog1 : IFxUnknown {
    virtual FxBool FXCALL ShowFilterDialog(IFxParamSet* set, void* ignored1, void* ignored2,
                                           IFxWindowSource* window) = 0;
};
struct IFxDialog2 : IFxUnknown {
    virtual FxBool FXCALL ShowFilterDialog(IFxParamSet* set, void* ignored, IFxWindowSource* window) = 0;
};

// The two exports of an editor plug-in, exported as "_registerEffects@8" and "_createEffect@4".
using FxRegisterEffectsFn = int32_t(FXCALL*)(IFxRegistrar* registrar, IFxEffectDescriptor* descriptor);
using FxCreateEffectFn = IFxEffect*(FXCALL*)(const FxGuid* effect);
