// The bridge's copy of a project's parameter values into a filter's private data: mappings with any
// offsets, types and corrections (as a descriptor gives them), values and an opaque block of any
// size (as a project holds them), over a data block of any size (as the filter asks for). Every
// write stays inside the block: the block is allocated exactly as large as the filter asked, so the
// address sanitizer sees any byte beyond it, and the opaque copy's window lies inside both blocks.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bridge/effects_params.h"

namespace {

// The host's values, taken from the input as the bridge asks for them.
class FuzzedValues final : public TypedValueSource {
public:
    explicit FuzzedValues(FuzzedDataProvider& in) : in_(in) {}
    bool GetBool(int32_t) override { return in_.ConsumeBool(); }
    int32_t GetLong(int32_t) override { return in_.ConsumeIntegral<int32_t>(); }
    int32_t GetEnum(int32_t) override { return in_.ConsumeIntegral<int32_t>(); }
    double GetDouble(int32_t) override {
        if (in_.ConsumeBool()) return double(in_.ConsumeIntegralInRange<int32_t>(-100000, 100000)) / 8;
        const uint64_t bits = in_.ConsumeIntegral<uint64_t>();  // any double: infinities, NaNs, denormals
        double x;
        std::memcpy(&x, &bits, sizeof x);
        return x;
    }

private:
    FuzzedDataProvider& in_;
};

// Mostly near the block, where the edge cases are; sometimes anything.
int32_t offsetNear(FuzzedDataProvider& in, int32_t dataSize) {
    if (in.ConsumeBool()) return in.ConsumeIntegral<int32_t>();
    return in.ConsumeIntegralInRange<int32_t>(-9, dataSize + 9);
}

int32_t correction(FuzzedDataProvider& in) {
    return in.ConsumeBool() ? in.ConsumeIntegral<int32_t>() : in.ConsumeIntegralInRange<int32_t>(-3, 5);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int32_t dataSize = in.ConsumeIntegralInRange<int32_t>(0, 512);
    std::unique_ptr<uint8_t[]> block(new uint8_t[size_t(dataSize)]());

    std::vector<ParamMapping> params(in.ConsumeIntegralInRange<size_t>(0, 12));
    for (ParamMapping& m : params) {
        m.id = in.ConsumeIntegralInRange<int32_t>(0, 20);
        m.offset = offsetNear(in, dataSize);
        m.hostType = ParamType(in.ConsumeIntegralInRange<int32_t>(-1, 7));
        m.filterType = ParamType(in.ConsumeIntegralInRange<int32_t>(-1, 7));
        m.lrcorr = correction(in);
        m.hrcorr = correction(in);
    }
    const UIVariant variant = in.PickValueInArray({UIVariant::CustomUI, UIVariant::StudioUI, UIVariant::LiquidUI});
    const bool highRes = in.ConsumeBool();
    const int32_t mfdOffset = offsetNear(in, dataSize);
    const int32_t mfdSize =
        in.ConsumeBool() ? in.ConsumeIntegral<int32_t>() : in.ConsumeIntegralInRange<int32_t>(0, 40);
    FuzzedValues values(in);
    applyTypedMappings(params, variant, highRes, values, block.get(), dataSize);

    // The rest is the opaque value a project holds: copied as ReadParams does, and as the dialog does.
    const std::vector<uint8_t> opaque = in.ConsumeRemainingBytes<uint8_t>();
    for (const auto& [offset, count] : {std::pair{mfdOffset, mfdSize}, std::pair{0, 0}}) {
        const CopyWindow w =
            copyOpaqueValue(block.get(), size_t(dataSize), opaque.data(), opaque.size(), offset, count);
        if (w.count != 0 && (w.offset + w.count > size_t(dataSize) || w.offset + w.count > opaque.size()))
            __builtin_trap();
    }
    return 0;
}
