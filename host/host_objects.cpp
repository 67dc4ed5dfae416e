/*
 * Implements the test host's objects that a plug-in talks to: images with aligned pixel buffers,
 * an allocator that shapes outputs after a source's format companion, render settings, parameters
 * with their current and default values, a parameter set and factory, and the registration
 * descriptor and registrar. New objects come from `scope.make`, and incoming interface pointers
 * are turned back into host objects with `ledger().lookup`; a failed lookup answers kFxFailed.
 * Most setters append a text record of the call to a `calls` vector before storing the value, so
 * tests can check both order and content. Each value keeps a pointer to its parameter and logs
 * into that parameter's `calls`.
 */
#include "host/host_objects.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "foundation/guid.h"
#include "host/utf8.h"

namespace {

// With no format argument, `to_chars` writes the shortest text that reads back to the same double,
// so 1.0 logs as "1" and 0.5 as "0.5".
std::string number(double v) {
    char text[32];
    auto r = std::to_chars(text, text + sizeof text, v);
    return std::string(text, r.ptr);
}

std::string number(int32_t v) { return std::to_string(v); }

// 64 << 20 is 67,108,864 bytes; `HostValue::Set` refuses any size above it.
constexpr uint32_t kMaxOpaqueBytes = 64u << 20;  // larger opaque values are refused

}  // namespace

// ---------------------------------------------------------------------------------------------
// Images

int32_t ImageSpec::rowBytes() const { return int32_t((int64_t(width) * bitDepth + 7) / 8); }

// Example: width 10 at 24 bits gives rowBytes (240 + 7) / 8 = 30, and lineAlignment 4 rounds that
// up to 32. An explicit pitch is returned unchecked; `valid` is what rejects one that is too
// small.
int32_t ImageSpec::effectivePitch() const {
    if (pitch != 0) return pitch;
    // Plain rounding arithmetic, so lineAlignment need not be a power of two; zero or negative
    // counts as 1.
    int32_t a = lineAlignment > 0 ? lineAlignment : 1;
    return (rowBytes() + a - 1) / a * a;
}

namespace {
constexpr int32_t kMaxBitDepth = 128;    // bits per pixel of the widest image the test host makes
constexpr int32_t kMaxAlignment = 4096;  // of a buffer's start and of its lines, in bytes
}  // namespace

bool ImageSpec::valid() const {
    if (width <= 0 || height <= 0 || bitDepth <= 0 || bitDepth > kMaxBitDepth) return false;
    // `x & (x - 1)` is zero only when x is a power of two, so 16 passes and 24 fails.
    if (bufferAlignment <= 0 || (bufferAlignment & (bufferAlignment - 1)) != 0 || bufferAlignment > kMaxAlignment)
        return false;
    if (lineAlignment <= 0 || lineAlignment > kMaxAlignment) return false;
    // The product is formed in 64 bits so the test cannot overflow itself, and it keeps the int32
    // result of `rowBytes` in range.
    if (int64_t(width) * bitDepth > int64_t(INT32_MAX)) return false;
    int64_t p = effectivePitch();
    // The limit keeps the int32 `memorySize` (pitch × height) in range, with room for the
    // alignment slack the constructor adds. A negative or too-small explicit pitch fails the first
    // test.
    return p >= rowBytes() && p * height <= int64_t(INT32_MAX) / 2;
}

HostFormat::HostFormat(HostScope& scope, HostImage* owner) : HostObject(scope, "format companion"), image(owner) {}

void* HostFormat::findInterface(const FxGuid& iid) {
    return iid == IID_FxImageFormat ? static_cast<IFxUnknown*>(this) : nullptr;
}

TrackedObject* HostFormat::reaches() const { return image; }

// With an invalid spec, no memory is taken and `buffer_` stays null. The format companion is still
// made, so `GetFormat` works while `GetBuffer` returns null.
HostImage::HostImage(HostScope& scope, const ImageSpec& spec, std::shared_ptr<ImagePool> pool)
    : HostObject(scope, "image"), spec_(spec), pool_(std::move(pool)) {
    setLabel("image " + std::to_string(spec.width) + "x" + std::to_string(spec.height));
    if (spec_.valid()) {
        size_t align = size_t(spec_.bufferAlignment);
        // Extra `align` bytes are reserved so that an aligned start always lies inside the
        // storage.
        const size_t bytes = size_t(memorySize()) + align;
        // Without a pool, the memory is a zero-filled vector.
        storage_ = pool_ ? pool_->take(bytes) : std::vector<uint8_t>(bytes, 0);
        uintptr_t start = reinterpret_cast<uintptr_t>(storage_.data());
        // Example: with align 16, a start address ending in 0x08 moves forward (16 - 8) % 16 = 8
        // bytes; an address that is already aligned moves (16 - 0) % 16 = 0.
        buffer_ = storage_.data() + (align - start % align) % align;
    }
    // The companion is made in the same scope after the image's label is set, so its label can
    // include that label.
    format_ = scope.make<HostFormat>(this);
    format_->setLabel("format companion of " + label());
}

// Pooled storage goes back for reuse; otherwise the vector frees itself.
HostImage::~HostImage() {
    if (pool_) pool_->give(std::move(storage_));
}

void* HostImage::findInterface(const FxGuid&) { return nullptr; }

uint8_t* HostImage::pictureRow(int32_t line) {
    return memoryRow(spec_.origin == kBottomLeft ? spec_.height - 1 - line : line);
}

uint32_t HostImage::pixel(int32_t x, int32_t line) {
    uint32_t v;
    // `memcpy` reads the 4 bytes without needing an aligned or typed pointer into the byte buffer.
    // It only makes sense for 32-bit images.
    std::memcpy(&v, pictureRow(line) + size_t(x) * 4, 4);
    return v;
}

void HostImage::setPixel(int32_t x, int32_t line, uint32_t value) {
    std::memcpy(pictureRow(line) + size_t(x) * 4, &value, 4);
}

void HostImage::fill(uint32_t value) {
    // An image without memory, or one that is not 32 bits per pixel, is left untouched.
    if (!buffer_ || spec_.bitDepth != 32) return;
    for (int32_t y = 0; y < spec_.height; ++y)
        for (int32_t x = 0; x < spec_.width; ++x) setPixel(x, y, value);
}

int32_t HostImage::GetBounds(FxRect* out) {
    if (!out) return kFxFailed;
    *out = {0, 0, spec_.width, spec_.height};
    return kFxOk;
}

int32_t HostImage::GetFormat(const FxGuid* iid, IFxUnknown** out) {
    if (!out) return kFxFailed;
    // `p` starts null so that `*out` is null whenever the query leaves it unset.
    void* p = nullptr;
    int32_t status = format_->queryInterface(iid, &p);
    *out = static_cast<IFxUnknown*>(p);
    return status;
}

// Mode 2 copies the picture, line by line from the top, clamped to both images' sizes; between
// images of the same layout, in one piece.
int32_t HostImage::CopyTo(IFxImage* destination, int32_t mode) {
    // The mode is recorded before any check, so refused calls also show up in `copyModes`.
    copyModes.push_back(mode);
    // The destination must be a host image the ledger knows; a foreign pointer gives null and the
    // call fails.
    HostImage* dst = ledger().lookup<HostImage>(destination);
    if (mode != kFxCopyPixels || !dst || !buffer_ || !dst->buffer_) return kFxFailed;
    if (dst->spec_.bitDepth != spec_.bitDepth) return kFxFailed;
    // Copying onto itself succeeds without touching memory, but only after the same checks as any
    // other copy.
    if (dst == this) return kFxOk;
    // The copy is clamped to the fewer lines and the shorter packed row of the two images; pitch
    // padding beyond `bytes` is not copied per line.
    int32_t lines = std::min(spec_.height, dst->spec_.height);
    size_t bytes = size_t(std::min(spec_.rowBytes(), dst->spec_.rowBytes()));
    if (dst->spec_.height == spec_.height && dst->spec_.origin == spec_.origin && dst->pitch() == pitch() &&
        dst->spec_.rowBytes() == spec_.rowBytes()) {
        // The same layout: the picture is one block, padding between the lines included.
        std::memcpy(dst->buffer_, buffer_, size_t(pitch()) * size_t(lines - 1) + bytes);
        return kFxOk;
    }
    // Going through `pictureRow` on both sides lines up the top lines even when the two origins
    // differ.
    for (int32_t y = 0; y < lines; ++y) std::memcpy(dst->pictureRow(y), pictureRow(y), bytes);
    return kFxOk;
}

HostImageRef::HostImageRef(HostScope& scope, HostImage* img) : HostObject(scope, "image reference"), image(img) {}

void* HostImageRef::findInterface(const FxGuid&) { return nullptr; }

HostAllocator::HostAllocator(HostScope& scope) : HostObject(scope, "image allocator") {}

void* HostAllocator::findInterface(const FxGuid&) { return nullptr; }

// The `a` and `b` arguments are only recorded; they do not affect the image that is made.
int32_t HostAllocator::CreateImage(const FxGuid* iid, IFxImageRef** out, IFxUnknown* format, int32_t a, int32_t b) {
    Call call{iid ? *iid : FxGuid{}, a, b, kFxOk};
    // Every exit goes through `finish`, so each call is recorded with the status it returned,
    // failures included.
    auto finish = [&](int32_t status) {
        call.status = status;
        calls.push_back(call);
        return status;
    };
    // Cleared first, so every failing path leaves the caller's pointer null.
    if (out) *out = nullptr;
    // A forced status takes precedence over the argument checks, so it is answered even for null
    // arguments.
    if (failStatus != kFxOk) return finish(failStatus);
    if (!out || !iid) return finish(kFxFailed);
    if (*iid != IID_FxOutputAlloc) return finish(kFxNoInterface);
    HostFormat* shape = ledger().lookup<HostFormat>(format);
    // The format must be a host format companion that still has its image, and the test must have
    // set `outputScope`.
    if (!shape || !shape->image || !outputScope) return finish(kFxFailed);
    // The output copies the source's whole spec, pitch and alignment included, and takes its
    // memory from `pool`.
    HostImage* image = outputScope->make<HostImage>(shape->image->spec(), pool);
    image->setLabel("output " + image->label());
    HostImageRef* ref = outputScope->make<HostImageRef>(image);
    ref->setLabel("output reference");
    // One reference is taken for the pointer handed back through `out`.
    ref->addRef();
    *out = ref;
    return finish(kFxOk);
}

// ---------------------------------------------------------------------------------------------
// Render settings and window source

HostRenderSettings::HostRenderSettings(HostScope& scope) : HostObject(scope, "render settings") {}

void* HostRenderSettings::findInterface(const FxGuid&) { return nullptr; }

int32_t HostRenderSettings::Bounds(FxRect* out) {
    if (!out) return kFxFailed;
    *out = state.bounds;
    return kFxOk;
}

int32_t HostRenderSettings::GetRegionofInterest(FxRect* out) {
    if (!out) return kFxFailed;
    *out = state.regionOfInterest;
    return kFxOk;
}

HostWindowSource::HostWindowSource(HostScope& scope) : HostObject(scope, "window source") {}

void* HostWindowSource::findInterface(const FxGuid&) { return nullptr; }

// ---------------------------------------------------------------------------------------------
// Parameters

HostValue::HostValue(HostScope& scope, HostParameter* owner, bool isDefaultValue)
    : HostObject(scope, "value"), parameter(owner), isDefault(isDefaultValue) {}

// Only the kind's own value interface is answered. Long, Enum and Bool all share the int32 view,
// so one value holds just one of `integer`, `real` or `bytes` meaningfully.
void* HostValue::findInterface(const FxGuid& iid) {
    if (iid != parameter->valueInterface()) return nullptr;
    switch (parameter->kind) {
        case kFxParamDouble: return static_cast<IFxValue<double>*>(this);
        case kFxParamOpaque: return static_cast<IFxOpaqueValue*>(this);
        default: return static_cast<IFxValue<int32_t>*>(this);
    }
}

// Prefixes a logged call with the value it was made on, as in "current.SetValue(5)" or
// "default.Set(12)".
static std::string valueCall(const HostValue& v, const std::string& what) {
    return std::string(v.isDefault ? "default." : "current.") + what;
}

int32_t HostValue::GetValue(int32_t* out) {
    if (!out) return kFxFailed;
    *out = integer;
    return kFxOk;
}

int32_t HostValue::SetValue(int32_t value) {
    parameter->calls.push_back(valueCall(*this, "SetValue(" + number(value) + ")"));
    integer = value;
    return kFxOk;
}

int32_t HostValue::GetValue(double* out) {
    if (!out) return kFxFailed;
    *out = real;
    return kFxOk;
}

int32_t HostValue::SetValue(double value) {
    parameter->calls.push_back(valueCall(*this, "SetValue(" + number(value) + ")"));
    real = value;
    return kFxOk;
}

int32_t HostValue::GetSize(uint32_t* out) {
    if (!out) return kFxFailed;
    *out = uint32_t(bytes.size());
    return kFxOk;
}

int32_t HostValue::GetData(void** out) {
    if (!out) return kFxFailed;
    // Counted only when `out` is given. Empty bytes answer a null pointer rather than `data()` of
    // an empty vector.
    ++dataReads;
    *out = bytes.empty() ? nullptr : bytes.data();
    return kFxOk;
}

int32_t HostValue::Set(uint32_t size, const void* data) {
    // Logged before validation, so refused calls appear too; on refusal the previous bytes stay as
    // they were.
    parameter->calls.push_back(valueCall(*this, "Set(" + std::to_string(size) + ")"));
    if ((size > 0 && !data) || size > kMaxOpaqueBytes) return kFxFailed;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // For size 0 with null data this assigns an empty range and clears the bytes.
    bytes.assign(p, p + size);
    return kFxOk;
}

HostParameter::HostParameter(HostScope& scope, int32_t k) : HostObject(scope, "parameter"), kind(k) {
    // Both values live in the parameter's scope. `relabel` must run after both exist, because it
    // labels them too.
    current = scope.make<HostValue>(this, false);
    defaultValue = scope.make<HostValue>(this, true);
    relabel();
}

void HostParameter::relabel() {
    // Example: a Double parameter named Radius with id 3 is labelled `Double parameter "Radius"
    // (id 3)`.
    std::string text = std::string(kindName()) + " parameter \"" + toUtf8(name) + "\" (id " + std::to_string(id) + ")";
    setLabel(text);
    current->setLabel("current value of " + text);
    defaultValue->setLabel("default value of " + text);
}

const FxGuid& HostParameter::valueInterface() const {
    // Any kind not listed, not just Long, gets the Long value interface, matching
    // `paramKindName`'s fallback.
    switch (kind) {
        case kFxParamDouble: return IID_FxDoubleValue;
        case kFxParamOpaque: return IID_FxOpaqueValue;
        case kFxParamEnum: return IID_FxEnumValue;
        case kFxParamBool: return IID_FxBoolValue;
        default: return IID_FxLongValue;
    }
}

const char* paramKindName(int32_t kind) {
    switch (kind) {
        case kFxParamDouble: return "Double";
        case kFxParamOpaque: return "Opaque";
        case kFxParamEnum: return "Enum";
        case kFxParamBool: return "Bool";
        default: return "Long";
    }
}

void* HostParameter::findInterface(const FxGuid& iid) {
    if (iid == IID_FxParameter) return static_cast<IFxParameter*>(this);
    // Range and list interfaces are answered only for the matching kind; Bool and Opaque
    // parameters answer only IID_FxParameter here.
    if (kind == kFxParamLong && iid == IID_FxLongRange) return static_cast<IFxLongRange*>(this);
    if (kind == kFxParamDouble && iid == IID_FxDoubleRange) return static_cast<IFxDoubleRange*>(this);
    if (kind == kFxParamEnum && iid == IID_FxEnumList) return static_cast<IFxEnumList*>(this);
    return nullptr;
}

int32_t HostParameter::SetName(const FxChar* text) {
    // A null name is logged and refused, and the name and labels stay unchanged.
    if (!text) {
        calls.push_back("SetName(null)");
        return kFxFailed;
    }
    name = text;
    calls.push_back("SetName(" + toUtf8(name) + ")");
    relabel();
    return kFxOk;
}

int32_t HostParameter::SetIdentity(int32_t value) {
    calls.push_back("SetIdentity(" + number(value) + ")");
    id = value;
    relabel();
    return kFxOk;
}

// Unlike `Lookup`, `*out` is not cleared here; the result rests on the value's `queryInterface`.
int32_t HostParameter::valueAccess(HostValue* value, const FxGuid* iid, void** out) {
    if (!out) return kFxFailed;
    return value->queryInterface(iid, out);
}

int32_t HostParameter::CurrentValue(const FxGuid* iid, void** out) { return valueAccess(current, iid, out); }
int32_t HostParameter::DefaultValue(const FxGuid* iid, void** out) { return valueAccess(defaultValue, iid, out); }

// Defines both overloads of each range setter. The int form writes `longRange` and the double form
// writes `doubleRange`, whatever the parameter's kind; each logs as, say, "SetStep(1)".
#define FX_RANGE_SETTER(Name, field)                  \
    int32_t HostParameter::Name(int32_t v) {          \
        calls.push_back(#Name "(" + number(v) + ")"); \
        longRange.field = v;                          \
        return kFxOk;                                 \
    }                                                 \
    int32_t HostParameter::Name(double v) {           \
        calls.push_back(#Name "(" + number(v) + ")"); \
        doubleRange.field = v;                        \
        return kFxOk;                                 \
    }
FX_RANGE_SETTER(SetStep, step)
FX_RANGE_SETTER(SetMinimum, minimum)
FX_RANGE_SETTER(SetMaximum, maximum)
FX_RANGE_SETTER(SetSecondMinimum, secondMinimum)
FX_RANGE_SETTER(SetSecondMaximum, secondMaximum)
#undef FX_RANGE_SETTER

int32_t HostParameter::SetEntryCount(int32_t count) {
    calls.push_back("SetEntryCount(" + number(count) + ")");
    // A negative count is logged but refused, leaving `entryCount` unchanged.
    if (count < 0) return kFxFailed;
    entryCount = count;
    return kFxOk;
}

HostParamSet::HostParamSet(HostScope& scope) : HostObject(scope, "parameter set") {}

void* HostParamSet::findInterface(const FxGuid&) { return nullptr; }

// Ids are not required to be unique, so a later parameter with a repeated id is never found here
// or by `Lookup`.
HostParameter* HostParamSet::find(int32_t id) const {
    for (HostParameter* p : parameters_)
        if (p->id == id) return p;
    return nullptr;
}

void HostParamSet::releaseAll() {
    // Each parameter loses the reference `Add` took. Resetting `next_` ends any walk in progress.
    for (HostParameter* p : parameters_) p->hostRelease();
    parameters_.clear();
    next_ = 0;
}

int32_t HostParamSet::Add(IFxParameter* parameter) {
    HostParameter* p = ledger().lookup<HostParameter>(parameter);
    // Unknown objects and parameters already in the set are refused; `hostAddRef` keeps each added
    // parameter alive while the set holds it.
    if (!p || std::find(parameters_.begin(), parameters_.end(), p) != parameters_.end()) return kFxFailed;
    p->hostAddRef();
    parameters_.push_back(p);
    return kFxOk;
}

IFxParameter* HostParamSet::First() {
    next_ = 0;
    return Next();
}

IFxParameter* HostParamSet::Next() {
    // Past the end this answers null. A parameter added during a walk is appended and is still
    // reached by it.
    if (next_ >= parameters_.size()) return nullptr;
    return parameters_[next_++];
}

int32_t HostParamSet::Lookup(int32_t id, const FxGuid* iid, void** out) {
    if (!out) return kFxFailed;
    *out = nullptr;
    HostParameter* p = find(id);
    if (!p) return kFxFailed;
    return p->queryInterface(iid, out);
}

HostParamFactory::HostParamFactory(HostScope& scope) : HostObject(scope, "parameter factory") {}

void* HostParamFactory::findInterface(const FxGuid&) { return nullptr; }

int32_t HostParamFactory::Create(int32_t kind, const FxGuid* iid, void** out) {
    if (!out) return kFxFailed;
    *out = nullptr;
    // Only the five known kinds are accepted; anything else fails before a parameter is made.
    switch (kind) {
        case kFxParamDouble:
        case kFxParamOpaque:
        case kFxParamEnum:
        case kFxParamBool:
        case kFxParamLong: break;
        default: return kFxFailed;
    }
    HostParameter* p = scope().make<HostParameter>(kind);
    // If the interface query fails, the new parameter still exists in the scope, unreferenced by
    // the caller.
    return p->queryInterface(iid, out);
}

// ---------------------------------------------------------------------------------------------
// Registration

HostDescriptor::HostDescriptor(HostScope& scope) : HostObject(scope, "effect descriptor") {}

void* HostDescriptor::findInterface(const FxGuid& iid) {
    // Turning `offerOptions` off lets a test act as a host without the options interface.
    if (offerOptions && iid == IID_FxDescriptorOptions) return static_cast<IFxDescriptorOptions*>(this);
    return nullptr;
}

// Shared by the four text setters. A null text is logged as "(null)" and refused, leaving the
// field unchanged; otherwise the text is logged in UTF-8.
static int32_t setText(std::vector<std::string>& calls, const char* what, std::wstring& field, const FxChar* text) {
    if (!text) {
        calls.push_back(std::string(what) + "(null)");
        return kFxFailed;
    }
    field = text;
    calls.push_back(std::string(what) + "(" + toUtf8(field) + ")");
    return kFxOk;
}

int32_t HostDescriptor::SetName(const FxChar* text) { return setText(calls, "SetName", current.name, text); }
int32_t HostDescriptor::SetVendor(const FxChar* text) { return setText(calls, "SetVendor", current.vendor, text); }
int32_t HostDescriptor::SetDescription(const FxChar* text) {
    return setText(calls, "SetDescription", current.description, text);
}
int32_t HostDescriptor::SetVersion(const FxChar* text) { return setText(calls, "SetVersion", current.version, text); }

int32_t HostDescriptor::SetScalar(double value) {
    calls.push_back("SetScalar(" + number(value) + ")");
    current.scalar = value;
    return kFxOk;
}

int32_t HostDescriptor::SetGuid(const FxGuid* guid) {
    if (!guid) {
        calls.push_back("SetGuid(null)");
        return kFxFailed;
    }
    calls.push_back("SetGuid(" + formatGuidA(*guid) + ")");
    current.guid = *guid;
    current.hasGuid = true;
    return kFxOk;
}

int32_t HostDescriptor::SetCounts(int32_t a, int32_t b) {
    calls.push_back("SetCounts(" + number(a) + "," + number(b) + ")");
    current.counts[0] = a;
    current.counts[1] = b;
    return kFxOk;
}

int32_t HostDescriptor::Clear() {
    calls.push_back("Clear()");
    // Only the pending record is reset; `calls` keeps the whole history, ending with "Clear()".
    current = RegisteredEffect{};
    return kFxOk;
}

int32_t HostDescriptor::SetOptions(int32_t a, int32_t b, int32_t c) {
    calls.push_back("SetOptions(" + number(a) + "," + number(b) + "," + number(c) + ")");
    current.options[0] = a;
    current.options[1] = b;
    current.options[2] = c;
    current.hasOptions = true;
    return kFxOk;
}

HostRegistrar::HostRegistrar(HostScope& scope) : HostObject(scope, "registrar") {}

void* HostRegistrar::findInterface(const FxGuid& iid) {
    if (offerHostInfo && iid == IID_FxHostInfo) return static_cast<IFxHostInfo*>(this);
    return nullptr;
}

int32_t HostRegistrar::RegisterEffect(IFxEffectDescriptor* descriptor) {
    HostDescriptor* d = ledger().lookup<HostDescriptor>(descriptor);
    if (!d) return kFxFailed;
    d->calls.push_back("RegisterEffect()");
    // A copy of the descriptor's state is stored, so later setter calls do not change it. It is
    // stored even when `registerStatus` reports failure.
    registered.push_back(d->current);
    return registerStatus;
}

int32_t HostRegistrar::GetInfoText(FxChar* buffer) {
    if (!buffer) return kFxFailed;
    // The caller's buffer must hold kFxInfoTextLength characters. Longer text is cut to one less
    // than that, leaving room for the terminating zero written below.
    size_t n = std::min(infoText.size(), size_t(kFxInfoTextLength - 1));
    std::copy(infoText.begin(), infoText.begin() + n, buffer);
    buffer[n] = 0;
    return kFxOk;
}
