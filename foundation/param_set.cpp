/*
 * ParamSetBuilder fills the host's parameter set through its factory, and ParamSetReader reads
 * current values back by id. Every adder runs the same steps in the same order: create the
 * parameter with its name and id, then set its range or entry count where the kind has one, then
 * set its current and default values, then Add it to the set. The first status other than kFxOk
 * stops the adder and is returned, and the parameter is then never added. The reader keeps each
 * call's status in lastResult_, and a failed read returns the kind's zero value.
 */
#include "foundation/param_set.h"

#include "foundation/com_object.h"

namespace {

// What every adder does first: the factory makes a parameter of `kind`, which gets its name and id.
int32_t createParameter(IFxParamSet* set, IFxParamFactory* factory, int32_t kind, const FxChar* name, int32_t id,
                        FxRef<IFxParameter>& parameter) {
    // A null set or factory is refused before the factory is asked for anything.
    if (!set || !factory) return kFxFailed;
    int32_t status = factory->Create(kind, &IID_FxParameter, parameter.out());
    if (status != kFxOk) return status;
    // A host that reports success but hands back no pointer counts as a failure; query and
    // reachValue apply the same rule.
    if (!parameter) return kFxFailed;
    status = parameter->SetName(name);
    if (status != kFxOk) return status;
    return parameter->SetIdentity(id);
}

template <typename I>
int32_t query(IFxUnknown* from, const FxGuid& iid, FxRef<I>& out) {
    int32_t status = from->QueryInterface(&iid, out.out());
    if (status == kFxOk && !out) return kFxFailed;
    return status;
}

// The range of a Long or Double: step, minimum, maximum, second minimum, second maximum, in this order.
// A second minimum of exactly -1 puts the minimum and maximum in place of the second range.
template <typename T>
int32_t setRange(IFxParameter* parameter, const FxGuid& iid, T step, T minimum, T maximum, T secondMinimum,
                 T secondMaximum) {
    FxRef<IFxRange<T>> range;
    int32_t status = query(parameter, iid, range);
    if (status != kFxOk) return status;
    // Example: an AddLong with minimum 0, maximum 100 and second minimum -1 gets a second range of
    // 0 to 100, whatever second maximum was passed. For a Double the test is an exact comparison
    // with -1.0.
    if (secondMinimum == T(-1)) {
        secondMinimum = minimum;
        secondMaximum = maximum;
    }
    if ((status = range->SetStep(step)) != kFxOk) return status;
    if ((status = range->SetMinimum(minimum)) != kFxOk) return status;
    if ((status = range->SetMaximum(maximum)) != kFxOk) return status;
    if ((status = range->SetSecondMinimum(secondMinimum)) != kFxOk) return status;
    return range->SetSecondMaximum(secondMaximum);
}

using ValueAccessor = int32_t (FXCALL IFxParameter::*)(const FxGuid*, void**);

// What every adder does last: the current value, then the default value, through the kind's value
// interface.
template <typename I, typename Setter>
int32_t setValues(IFxParameter* parameter, const FxGuid& iid, Setter set) {
    // Runs twice and stores the same value each time. If the current value fails, the default is
    // never set.
    for (ValueAccessor accessor : {&IFxParameter::CurrentValue, &IFxParameter::DefaultValue}) {
        FxRef<I> value;
        int32_t status = (parameter->*accessor)(&iid, value.out());
        if (status != kFxOk) return status;
        if (!value) return kFxFailed;
        if ((status = set(value.get())) != kFxOk) return status;
    }
    return kFxOk;
}

template <typename T>
int32_t setScalarValues(IFxParameter* parameter, const FxGuid& iid, T v) {
    // The lambda captures v by value, so each of the two calls stores the same number.
    return setValues<IFxValue<T>>(parameter, iid, [v](IFxValue<T>* value) { return value->SetValue(v); });
}

// The current-value interface of parameter `id`.
template <typename I>
int32_t reachValue(IFxParamSet* set, int32_t id, const FxGuid& iid, FxRef<I>& value) {
    if (!set) return kFxFailed;
    FxRef<IFxParameter> parameter;
    // The parameter is found by id; only its current value is reached, so the reader never sees or
    // changes the default.
    int32_t status = set->Lookup(id, &IID_FxParameter, parameter.out());
    if (status != kFxOk) return status;
    if (!parameter) return kFxFailed;
    status = parameter->CurrentValue(&iid, value.out());
    if (status == kFxOk && !value) return kFxFailed;
    return status;
}

template <typename T>
int32_t readValue(IFxParamSet* set, int32_t id, const FxGuid& iid, T& out) {
    // out is cleared first, so a failed read yields false, 0 or 0.0 rather than whatever the
    // caller's variable held.
    out = T{};
    FxRef<IFxValue<T>> value;
    int32_t status = reachValue(set, id, iid, value);
    if (status != kFxOk) return status;
    T v{};
    status = value->GetValue(&v);
    if (status == kFxOk) out = v;
    return status;
}

}  // namespace

int32_t ParamSetBuilder::AddBool(const FxChar* name, int32_t id, bool value) {
    FxRef<IFxParameter> p;
    int32_t status = createParameter(set_, factory_, kFxParamBool, name, id, p);
    if (status != kFxOk) return status;
    // The bool becomes the platform's BOOL, 1 or 0.
    if ((status = setScalarValues<FxBool>(p.get(), IID_FxBoolValue, value ? 1 : 0)) != kFxOk) return status;
    return set_->Add(p.get());
}

int32_t ParamSetBuilder::AddLong(const FxChar* name, int32_t id, int32_t value, int32_t step, int32_t minimum,
                                 int32_t maximum, int32_t secondMinimum, int32_t secondMaximum) {
    FxRef<IFxParameter> p;
    int32_t status = createParameter(set_, factory_, kFxParamLong, name, id, p);
    if (status != kFxOk) return status;
    status = setRange<int32_t>(p.get(), IID_FxLongRange, step, minimum, maximum, secondMinimum, secondMaximum);
    if (status != kFxOk) return status;
    if ((status = setScalarValues<int32_t>(p.get(), IID_FxLongValue, value)) != kFxOk) return status;
    return set_->Add(p.get());
}

int32_t ParamSetBuilder::AddDouble(const FxChar* name, int32_t id, double value, double step, double minimum,
                                   double maximum, double secondMinimum, double secondMaximum) {
    FxRef<IFxParameter> p;
    int32_t status = createParameter(set_, factory_, kFxParamDouble, name, id, p);
    if (status != kFxOk) return status;
    status = setRange<double>(p.get(), IID_FxDoubleRange, step, minimum, maximum, secondMinimum, secondMaximum);
    if (status != kFxOk) return status;
    if ((status = setScalarValues<double>(p.get(), IID_FxDoubleValue, value)) != kFxOk) return status;
    return set_->Add(p.get());
}

// The list interface's operations that take entry texts are not part of the interface as we know
// it, so `entries` is not passed on; the host shows the entries by position.
int32_t ParamSetBuilder::AddEnum(const FxChar* name, int32_t id, int32_t value, int32_t entryCount,
                                 const FxChar* const* /*entries*/) {
    FxRef<IFxParameter> p;
    int32_t status = createParameter(set_, factory_, kFxParamEnum, name, id, p);
    if (status != kFxOk) return status;
    // With an entry count of 0 the list interface is never queried, so no entry count is set at
    // all.
    if (entryCount != 0) {
        FxRef<IFxEnumList> list;
        if ((status = query(p.get(), IID_FxEnumList, list)) != kFxOk) return status;
        if ((status = list->SetEntryCount(entryCount)) != kFxOk) return status;
    }
    if ((status = setScalarValues<int32_t>(p.get(), IID_FxEnumValue, value)) != kFxOk) return status;
    return set_->Add(p.get());
}

int32_t ParamSetBuilder::AddOpaque(const FxChar* name, int32_t id, const void* data, uint32_t size) {
    FxRef<IFxParameter> p;
    int32_t status = createParameter(set_, factory_, kFxParamOpaque, name, id, p);
    if (status != kFxOk) return status;
    // The lambda captures data and size by reference. It runs within this call, and the host
    // copies the bytes, so the caller's buffer only needs to live until the call returns.
    status = setValues<IFxOpaqueValue>(p.get(), IID_FxOpaqueValue,
                                       [&](IFxOpaqueValue* value) { return value->Set(size, data); });
    if (status != kFxOk) return status;
    return set_->Add(p.get());
}

bool ParamSetReader::GetBool(int32_t id) {
    FxBool v;
    lastResult_ = readValue<FxBool>(set_, id, IID_FxBoolValue, v);
    // On failure readValue has already set v to 0, so this returns false; callers tell a false
    // value from a failure by lastResult_.
    return v != 0;
}

int32_t ParamSetReader::GetLong(int32_t id) {
    int32_t v;
    lastResult_ = readValue<int32_t>(set_, id, IID_FxLongValue, v);
    return v;
}

double ParamSetReader::GetDouble(int32_t id) {
    double v;
    lastResult_ = readValue<double>(set_, id, IID_FxDoubleValue, v);
    return v;
}

int32_t ParamSetReader::GetEnum(int32_t id) {
    int32_t v;
    lastResult_ = readValue<int32_t>(set_, id, IID_FxEnumValue, v);
    return v;
}

// Size first, then the data pointer; a host that reports bytes but lends no data gives (0, null).
void ParamSetReader::GetOpaque(int32_t id, uint32_t& size, void*& data) {
    // Cleared first, so every early return below leaves the caller with (0, null).
    size = 0;
    data = nullptr;
    FxRef<IFxOpaqueValue> value;
    lastResult_ = reachValue(set_, id, IID_FxOpaqueValue, value);
    if (lastResult_ != kFxOk) return;
    uint32_t n = 0;
    void* p = nullptr;
    if ((lastResult_ = value->GetSize(&n)) != kFxOk) return;
    if ((lastResult_ = value->GetData(&p)) != kFxOk) return;
    if (n > 0 && !p) {
        lastResult_ = kFxFailed;
        return;
    }
    size = n;
    data = p;
}

// Only the current value is replaced; the default set by AddOpaque is kept. The host's status is
// both stored and returned.
int32_t ParamSetReader::SetOpaque(int32_t id, const void* data, uint32_t size) {
    FxRef<IFxOpaqueValue> value;
    lastResult_ = reachValue(set_, id, IID_FxOpaqueValue, value);
    if (lastResult_ == kFxOk) lastResult_ = value->Set(size, data);
    return lastResult_;
}
