#pragma once
// The editor's side of the effect interface: the objects the test host hands to a plug-in. Each one
// records what the plug-in told it, so tests can look at the calls and values afterwards.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/host_interface.h"
#include "host/image_pool.h"
#include "host/ref_ledger.h"

// The editor counts 1000 ticks per frame for a whole-number frame rate, so that a frame time comes
// out in milliseconds (RunTiming in test_host.h has the other rates).
inline constexpr int64_t kTicksPerFrame = 1000;
// Time 0 at 25 frames per second: what the host's time records say until a run sets them.
inline constexpr FxTimeRecord kTimeZeroAt25Fps{0, 25 * kTicksPerFrame, kTicksPerFrame};

// ---------------------------------------------------------------------------------------------
// Images

struct ImageSpec {
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;          // bytes from one row to the next; 0: the packed row rounded up to lineAlignment
    int32_t bitDepth = 32;      // bits per pixel
    int32_t origin = kTopLeft;  // kTopLeft: the first row in memory is the top line
    int32_t colorSpace = kARGB32;
    int32_t bufferAlignment = 16;  // the buffer's start address is a multiple of this
    int32_t lineAlignment = 4;
    double pixelAspect = 1.0;
    int32_t pixelShape = kStraight;
    int32_t fieldMode = kProgressive;
    int32_t fieldDominance = kUpperFieldFirstChrono;
    int32_t memoryType = kSystem;

    int32_t rowBytes() const;        // width × bitDepth / 8, rounded up
    int32_t effectivePitch() const;  // pitch, or the default when 0
    bool valid() const;              // positive sizes, a pitch that holds a row, sizes that fit 32 bits
};

class HostImage;

// The image's format companion (GetFormat): what CreateImage shapes a new output after.
class HostFormat : public HostObject<HostFormat, IFxUnknown> {
public:
    HostFormat(HostScope& scope, HostImage* image);
    void* findInterface(const FxGuid& iid) override;
    TrackedObject* reaches() const override;
    HostImage* image;
};

class HostImage : public HostObject<HostImage, IFxImage> {
public:
    // With a pool, the pixel memory comes from it and goes back to it when the image ends.
    HostImage(HostScope& scope, const ImageSpec& spec, std::shared_ptr<ImagePool> pool = nullptr);
    ~HostImage() override;
    void* findInterface(const FxGuid& iid) override;

    const ImageSpec& spec() const { return spec_; }
    uint8_t* buffer() { return buffer_; }
    int32_t pitch() const { return spec_.effectivePitch(); }
    int32_t memorySize() const { return pitch() * spec_.height; }
    uint8_t* memoryRow(int32_t row) { return buffer_ + size_t(row) * size_t(pitch()); }
    // Row `line` of the picture counted from the top line, whatever the origin.
    uint8_t* pictureRow(int32_t line);
    uint32_t pixel(int32_t x, int32_t line);  // 32-bit images: the pixel at column x of picture line `line`
    void setPixel(int32_t x, int32_t line, uint32_t value);
    void fill(uint32_t value);  // every 32-bit pixel

    int commits = 0;                 // Commit calls
    std::vector<int32_t> copyModes;  // modes of CopyTo calls, in order

    int32_t FXCALL GetWidth() override { return spec_.width; }
    int32_t FXCALL GetHeight() override { return spec_.height; }
    int32_t FXCALL GetBounds(FxRect* out) override;
    int32_t FXCALL GetPitch() override { return pitch(); }
    int32_t FXCALL GetBufferAlignment() override { return spec_.bufferAlignment; }
    int32_t FXCALL GetLineAlignment() override { return spec_.lineAlignment; }
    uint8_t* FXCALL GetBuffer() override { return buffer_; }
    int32_t FXCALL GetMemorySize() override { return memorySize(); }
    int32_t FXCALL GetBitDepth() override { return spec_.bitDepth; }
    int32_t FXCALL GetColorSpace() override { return spec_.colorSpace; }
    int32_t FXCALL GetOrigin() override { return spec_.origin; }
    double FXCALL GetPixelAspRat() override { return spec_.pixelAspect; }
    int32_t FXCALL GetPixelShape() override { return spec_.pixelShape; }
    int32_t FXCALL GetFieldMode() override { return spec_.fieldMode; }
    int32_t FXCALL GetFieldDominance() override { return spec_.fieldDominance; }
    int32_t FXCALL GetMemoryType() override { return spec_.memoryType; }
    int32_t FXCALL GetFormat(const FxGuid* iid, IFxUnknown** out) override;
    int32_t FXCALL CopyTo(IFxImage* destination, int32_t mode) override;
    int32_t FXCALL GetRegionOfInterest(FxRect* out) override { return GetBounds(out); }
    int32_t FXCALL Commit() override {
        ++commits;
        return kFxOk;
    }

private:
    ImageSpec spec_;
    std::shared_ptr<ImagePool> pool_;
    std::vector<uint8_t> storage_;
    uint8_t* buffer_ = nullptr;
    HostFormat* format_ = nullptr;
};

// An input or output reference; `image` may be null (an input without a picture).
class HostImageRef : public HostObject<HostImageRef, IFxImageRef> {
public:
    HostImageRef(HostScope& scope, HostImage* image);
    void* findInterface(const FxGuid& iid) override;
    TrackedObject* reaches() const override { return image; }
    IFxImage* FXCALL GetImage() override { return image; }
    HostImage* image;
};

// Creates outputs shaped like a source. Outputs are made in `outputScope` (the current frame's); their
// pixel memory comes from `pool`, where each output's memory returns when its frame ends.
class HostAllocator : public HostObject<HostAllocator, IFxImageAllocator> {
public:
    explicit HostAllocator(HostScope& scope);
    void* findInterface(const FxGuid& iid) override;

    HostScope* outputScope = nullptr;
    int32_t failStatus = kFxOk;  // when not 0, CreateImage answers it and creates nothing
    std::shared_ptr<ImagePool> pool = std::make_shared<ImagePool>();
    struct Call {
        FxGuid iid;
        int32_t a, b;
        int32_t status;
    };
    std::vector<Call> calls;

    int32_t FXCALL CreateImage(const FxGuid* iid, IFxImageRef** out, IFxUnknown* format, int32_t a, int32_t b) override;
};

// Render settings: every value a plug-in can ask for, settable by the test.
struct RenderState {
    FxTimeRecord currentTime = kTimeZeroAt25Fps;
    FxTimeRecord timeFieldOne = kTimeZeroAt25Fps;
    FxTimeRecord timeFieldTwo = kTimeZeroAt25Fps;
    int32_t currentFrame = 0;
    int32_t fieldMode = kProgressive;
    int32_t currentField = kRenderBothFields;
    int32_t fieldDominance = kUpperFieldFirstChrono;
    int32_t scaleFactor = kFull;
    double pixelAspect = 1.0;
    int32_t priority = kHigh;
    int32_t colorSpace = kARGB32;
    int32_t pixelShape = kStraight;
    FxRect bounds{0, 0, 0, 0};
    FxRect regionOfInterest{0, 0, 0, 0};
    uint32_t renderHints = 0;
};

class HostRenderSettings : public HostObject<HostRenderSettings, IFxRenderSettings> {
public:
    explicit HostRenderSettings(HostScope& scope);
    void* findInterface(const FxGuid& iid) override;
    RenderState state;

    const FxTimeRecord* FXCALL GetCurrentTime() override { return &state.currentTime; }
    const FxTimeRecord* FXCALL GetTimeFldOne() override { return &state.timeFieldOne; }
    const FxTimeRecord* FXCALL GetTimeFldTwo() override { return &state.timeFieldTwo; }
    int32_t FXCALL GetCurrentFrm() override { return state.currentFrame; }
    int32_t FXCALL GetFieldMode() override { return state.fieldMode; }
    int32_t FXCALL GetCurrentField() override { return state.currentField; }
    int32_t FXCALL GetFieldDominance() override { return state.fieldDominance; }
    int32_t FXCALL GetScaleFactor() override { return state.scaleFactor; }
    double FXCALL GetPixelAspRat() override { return state.pixelAspect; }
    int32_t FXCALL GetPriority() override { return state.priority; }
    int32_t FXCALL GetColorSpace() override { return state.colorSpace; }
    int32_t FXCALL GetPixelShape() override { return state.pixelShape; }
    int32_t FXCALL Bounds(FxRect* out) override;
    int32_t FXCALL GetRegionofInterest(FxRect* out) override;
    uint32_t FXCALL GetRenderHints() override { return state.renderHints; }
};

class HostWindowSource : public HostObject<HostWindowSource, IFxWindowSource> {
public:
    explicit HostWindowSource(HostScope& scope);
    void* findInterface(const FxGuid& iid) override;
    void* ownerWindow = nullptr;  // HWND handed to dialogs
    int calls = 0;
    void* FXCALL GetOwnerWindow() override {
        ++calls;
        return ownerWindow;
    }
};

// ---------------------------------------------------------------------------------------------
// Parameters

class HostParameter;

// One value of a parameter (its current or its default value), answering the kind's value interface.
class HostValue : public HostObject<HostValue, IFxValue<int32_t>, IFxValue<double>, IFxOpaqueValue> {
public:
    HostValue(HostScope& scope, HostParameter* parameter, bool isDefault);
    void* findInterface(const FxGuid& iid) override;

    HostParameter* parameter;
    bool isDefault;
    int32_t integer = 0;         // Bool (0 or 1 as given), Long, Enum
    double real = 0.0;           // Double
    std::vector<uint8_t> bytes;  // Opaque
    int dataReads = 0;           // GetData calls: how often a plug-in took the bytes

    int32_t FXCALL GetValue(int32_t* out) override;
    int32_t FXCALL SetValue(int32_t value) override;
    int32_t FXCALL GetValue(double* out) override;
    int32_t FXCALL SetValue(double value) override;
    int32_t FXCALL GetSize(uint32_t* out) override;
    int32_t FXCALL GetData(void** out) override;
    int32_t FXCALL Set(uint32_t size, const void* data) override;
};

template <typename T>
struct RangeRecord {
    T step{}, minimum{}, maximum{}, secondMinimum{}, secondMaximum{};
};

// "Bool", "Long", "Double", "Enum" or "Opaque"; an unknown kind reads "Long".
const char* paramKindName(int32_t kind);

class HostParameter : public HostObject<HostParameter, IFxParameter, IFxLongRange, IFxDoubleRange, IFxEnumList> {
public:
    HostParameter(HostScope& scope, int32_t kind);
    void* findInterface(const FxGuid& iid) override;

    int32_t kind;
    std::wstring name;
    int32_t id = 0;
    RangeRecord<int32_t> longRange;
    RangeRecord<double> doubleRange;
    int32_t entryCount = 0;
    HostValue* current;
    HostValue* defaultValue;
    // Every call the plug-in made on the parameter, its range or list and its values, in order:
    // "SetName(Radius)", "SetIdentity(3)", "SetStep(1)", "SetMinimum(0)", "current.SetValue(5)", ...
    std::vector<std::string> calls;

    const FxGuid& valueInterface() const;  // the GUID of this kind's value interface
    const char* kindName() const { return paramKindName(kind); }

    // IFxParameter
    const FxChar* FXCALL GetName() override { return name.c_str(); }
    int32_t FXCALL SetName(const FxChar* text) override;
    int32_t FXCALL GetIdentity() override { return id; }
    int32_t FXCALL SetIdentity(int32_t value) override;
    int32_t FXCALL CurrentValue(const FxGuid* iid, void** out) override;
    int32_t FXCALL DefaultValue(const FxGuid* iid, void** out) override;
    int32_t FXCALL GetKind() override { return kind; }
    // Ranges (the Long and the Double forms share the slot layout)
    int32_t FXCALL SetStep(int32_t v) override;
    int32_t FXCALL SetSecondMinimum(int32_t v) override;
    int32_t FXCALL SetSecondMaximum(int32_t v) override;
    int32_t FXCALL SetMinimum(int32_t v) override;
    int32_t FXCALL SetMaximum(int32_t v) override;
    int32_t FXCALL SetStep(double v) override;
    int32_t FXCALL SetSecondMinimum(double v) override;
    int32_t FXCALL SetSecondMaximum(double v) override;
    int32_t FXCALL SetMinimum(double v) override;
    int32_t FXCALL SetMaximum(double v) override;
    // Enum list
    int32_t FXCALL SetEntryCount(int32_t count) override;

    void relabel();  // keeps the labels of the parameter and its values in step with name and id

private:
    int32_t valueAccess(HostValue* value, const FxGuid* iid, void** out);
};

class HostParamSet : public HostObject<HostParamSet, IFxParamSet> {
public:
    explicit HostParamSet(HostScope& scope);
    void* findInterface(const FxGuid& iid) override;

    HostParameter* find(int32_t id) const;  // the first parameter with this id, or null
    const std::vector<HostParameter*>& parameters() const { return parameters_; }
    void releaseAll();  // gives back the set's references to its parameters

    FxTimeRecord startTime = kTimeZeroAt25Fps;
    FxTimeRecord duration = kTimeZeroAt25Fps;
    FxTimeRecord currentTime = kTimeZeroAt25Fps;

    int32_t FXCALL GetCount() override { return int32_t(parameters_.size()); }
    int32_t FXCALL Add(IFxParameter* parameter) override;
    IFxParameter* FXCALL First() override;
    IFxParameter* FXCALL Next() override;
    int32_t FXCALL Lookup(int32_t id, const FxGuid* iid, void** out) override;
    const FxTimeRecord* FXCALL GetStartTime() override { return &startTime; }
    const FxTimeRecord* FXCALL GetDuration() override { return &duration; }
    const FxTimeRecord* FXCALL GetCurrentTime() override { return &currentTime; }

private:
    std::vector<HostParameter*> parameters_;
    size_t next_ = 0;  // position of the walk that First and Next share
};

// Makes parameters of the five kinds; they live in the factory's scope.
class HostParamFactory : public HostObject<HostParamFactory, IFxParamFactory> {
public:
    explicit HostParamFactory(HostScope& scope);
    void* findInterface(const FxGuid& iid) override;
    int32_t FXCALL Create(int32_t kind, const FxGuid* iid, void** out) override;
};

// ---------------------------------------------------------------------------------------------
// Registration

struct RegisteredEffect {
    std::wstring name, vendor, description, version;
    FxGuid guid{};
    bool hasGuid = false;
    double scalar = 0.0;
    int32_t counts[2] = {0, 0};
    int32_t options[3] = {0, 0, 0};
    bool hasOptions = false;
};

class HostDescriptor : public HostObject<HostDescriptor, IFxEffectDescriptor, IFxDescriptorOptions> {
public:
    explicit HostDescriptor(HostScope& scope);
    void* findInterface(const FxGuid& iid) override;

    bool offerOptions = true;  // answer the descriptor options interface
    RegisteredEffect current;  // what has been set since the last Clear
    // Every call in order: "SetName(Orlenta)", "SetGuid({...})", "SetScalar(1)", "SetCounts(1,4)",
    // "SetOptions(1,0,0)", "Clear()"; texts in UTF-8.
    std::vector<std::string> calls;

    int32_t FXCALL SetName(const FxChar* text) override;
    int32_t FXCALL SetVendor(const FxChar* text) override;
    int32_t FXCALL SetDescription(const FxChar* text) override;
    int32_t FXCALL SetVersion(const FxChar* text) override;
    int32_t FXCALL SetScalar(double value) override;
    int32_t FXCALL SetGuid(const FxGuid* guid) override;
    int32_t FXCALL SetCounts(int32_t a, int32_t b) override;
    int32_t FXCALL Clear() override;
    int32_t FXCALL SetOptions(int32_t a, int32_t b, int32_t c) override;
};

class HostRegistrar : public HostObject<HostRegistrar, IFxRegistrar, IFxHostInfo> {
public:
    explicit HostRegistrar(HostScope& scope);
    void* findInterface(const FxGuid& iid) override;

    bool offerHostInfo = true;
    std::wstring infoText = L"fxhost test host";
    int32_t registerStatus = kFxOk;  // what RegisterEffect answers
    std::vector<RegisteredEffect> registered;

    int32_t FXCALL RegisterEffect(IFxEffectDescriptor* descriptor) override;
    int32_t FXCALL GetInfoText(FxChar* buffer) override;
};
