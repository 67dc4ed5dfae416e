#pragma once
// Creating host parameters and reading them back by id.
//
// ParamSetBuilder adds parameters through the host's factory: name, id, range (step, minimum,
// maximum, second minimum, second maximum; a second minimum of exactly -1 puts the minimum and
// maximum in place of the second range), current then default value, and last the add to the set.
// ParamSetReader reads values by id; any failing step gives 0 (false, 0.0, entry 0, null data) and
// keeps the host's failure code.
#include <cstdint>

#include "foundation/host_interface.h"

class ParamSetBuilder {
public:
    ParamSetBuilder(IFxParamSet* set, IFxParamFactory* factory) : set_(set), factory_(factory) {}

    int32_t AddBool(const FxChar* name, int32_t id, bool value);
    int32_t AddLong(const FxChar* name, int32_t id, int32_t value, int32_t step, int32_t minimum, int32_t maximum,
                    int32_t secondMinimum, int32_t secondMaximum);
    int32_t AddDouble(const FxChar* name, int32_t id, double value, double step, double minimum, double maximum,
                      double secondMinimum, double secondMaximum);
    int32_t AddEnum(const FxChar* name, int32_t id, int32_t value, int32_t entryCount, const FxChar* const* entries);
    int32_t AddOpaque(const FxChar* name, int32_t id, const void* data, uint32_t size);

private:
    IFxParamSet* set_;
    IFxParamFactory* factory_;
};

class ParamSetReader {
public:
    explicit ParamSetReader(IFxParamSet* set) : set_(set) {}

    bool GetBool(int32_t id);
    int32_t GetLong(int32_t id);
    double GetDouble(int32_t id);
    int32_t GetEnum(int32_t id);
    // The data stays the host's; (0, null) when the parameter cannot be reached.
    void GetOpaque(int32_t id, uint32_t& size, void*& data);
    int32_t SetOpaque(int32_t id, const void* data, uint32_t size);

    int32_t lastResult() const { return lastResult_; }

private:
    IFxParamSet* set_;
    int32_t lastResult_ = kFxOk;
};
