/*
 * Turns host parameter values into bytes at given offsets of a filter's private data block. Each
 * store first checks, in 64-bit arithmetic, that the value's width by filter-side type lies wholly
 * inside the block; otherwise it writes nothing. The conversions truncate, wrap or saturate the
 * way the processor's conversions do. applyTypedMappings walks the descriptor's mappings and picks
 * a getter by host type, applies the resolution correction, and stores by filter type. The opaque
 * variant instead copies one byte window, clipped to both the value and the block.
 */
#include "bridge/effects_params.h"

#include <cmath>
#include <cstring>
#include <limits>

// Enum and any other type give width 0, and fits rejects width 0, so nothing is stored.
int32_t filterTypeWidth(ParamType t) {
    switch (t) {
        case ParamType::Boolean:
        case ParamType::Byte: return 1;
        case ParamType::Float:
        case ParamType::Integer:
        case ParamType::Long: return 4;
        case ParamType::Double: return 8;
        default: return 0;
    }
}

namespace {
bool fits(int32_t dataSize, int32_t offset, int32_t width) {
    // The sum is widened so that an offset near the int32 limit cannot overflow. For example,
    // offset 2147483645 with width 4 gives 2147483649, which exceeds any dataSize.
    return width > 0 && offset >= 0 && int64_t(offset) + width <= int64_t(dataSize);
}

template <typename T>
int32_t put(uint8_t* data, int32_t offset, T value) {
    std::memcpy(data + offset, &value, sizeof value);  // little-endian, unaligned
    return int32_t(sizeof value);
}

float toSingle(double x) {
    // Rounded to nearest single; a value beyond the single range (past the midpoint between the
    // largest single and 2^128) becomes an infinity, as the processor's conversion does.
    constexpr double kMax = double(std::numeric_limits<float>::max());
    // FLT_MAX plus 2^103 is half a unit in the last place above the largest single. Below it, a
    // value still rounds down to FLT_MAX.
    const double overflow = kMax + std::ldexp(1.0, 103);
    if (x >= overflow) return std::numeric_limits<float>::infinity();
    if (x <= -overflow) return -std::numeric_limits<float>::infinity();
    // The clamps keep float(x) in range, where a conversion from outside the single range would be
    // undefined.
    if (x > kMax) return std::numeric_limits<float>::max();
    if (x < -kMax) return -std::numeric_limits<float>::max();
    return float(x);
}
}  // namespace

int64_t truncateToInt64(double x) {
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    // NaN fails both comparisons and so gives INT64_MIN. Exactly 2^63 is also outside the range.
    if (!(x >= -kLimit && x < kLimit)) return std::numeric_limits<int64_t>::min();
    return int64_t(x);
}

int32_t storeInteger(uint8_t* data, int32_t dataSize, int32_t offset, ParamType t, int32_t v) {
    const int32_t width = filterTypeWidth(t);
    if (!data || !fits(dataSize, offset, width)) return 0;
    switch (t) {
        case ParamType::Boolean: return put<uint8_t>(data, offset, v != 0 ? 1 : 0);
        case ParamType::Double: return put<double>(data, offset, double(v));
        case ParamType::Float: return put<float>(data, offset, float(v));
        // Only the low 8 bits are kept: 300 stores 44 and -1 stores 255.
        case ParamType::Byte: return put<uint8_t>(data, offset, uint8_t(uint32_t(v)));
        case ParamType::Integer:
        case ParamType::Long: return put<int32_t>(data, offset, v);
        default: return 0;
    }
}

int32_t storeDouble(uint8_t* data, int32_t dataSize, int32_t offset, ParamType t, double x) {
    const int32_t width = filterTypeWidth(t);
    if (!data || !fits(dataSize, offset, width)) return 0;
    switch (t) {
        // Only a positive value is true; -0.5 and NaN store 0.
        case ParamType::Boolean: return put<uint8_t>(data, offset, x > 0 ? 1 : 0);
        case ParamType::Double: return put<double>(data, offset, x);
        case ParamType::Float: return put<float>(data, offset, toSingle(x));
        // The value is truncated first, then its low byte is kept: 255.9 stores 255 and 256.7
        // stores 0.
        case ParamType::Byte: return put<uint8_t>(data, offset, uint8_t(uint64_t(truncateToInt64(x))));
        case ParamType::Integer:
        // The low 32 bits are kept: 4294967297.0 stores 1 and -1.5 stores -1.
        case ParamType::Long: return put<int32_t>(data, offset, int32_t(uint32_t(uint64_t(truncateToInt64(x)))));
        default: return 0;
    }
}

int32_t storeBool(uint8_t* data, int32_t dataSize, int32_t offset, bool b) {
    if (!data || !fits(dataSize, offset, 1)) return 0;
    return put<uint8_t>(data, offset, b ? 1 : 0);
}

// Example: x 10 with lrcorr 4 gives 2.5 at low resolution; with hrcorr 2 it gives 20 at high
// resolution.
double correctDouble(double x, bool highRes, int32_t lrcorr, int32_t hrcorr) {
    if (highRes) return hrcorr != 0 ? x * hrcorr : x;
    return lrcorr != 0 ? x / lrcorr : x;
}

int32_t correctInteger(int32_t v, bool highRes, int32_t lrcorr, int32_t hrcorr) {
    // The product is formed in unsigned arithmetic, so it wraps instead of overflowing a signed
    // int.
    if (highRes) return hrcorr != 0 ? int32_t(uint32_t(v) * uint32_t(hrcorr)) : v;
    if (lrcorr == 0) return v;
    if (lrcorr == -1) return int32_t(0u - uint32_t(v));  // INT32_MIN / -1 wraps to itself
    // Division truncates toward zero: -7 with lrcorr 2 gives -3.
    return v / lrcorr;
}

CopyWindow opaqueCopyWindow(size_t valueSize, size_t dataSize, int32_t mfdOffset, int32_t mfdSize) {
    CopyWindow w;
    if (mfdSize == 0) {
        w.count = valueSize < dataSize ? valueSize : dataSize;
        return w;
    }
    if (mfdOffset < 0 || mfdSize < 0) return w;
    const size_t start = size_t(mfdOffset);
    const size_t limit = valueSize < dataSize ? valueSize : dataSize;
    // Example: valueSize 16, dataSize 32, offset 12, size 8 gives limit 16 and count min(8, 4) =
    // 4. An offset of 16 copies nothing.
    if (start >= limit) return w;
    w.offset = start;
    w.count = size_t(mfdSize) < limit - start ? size_t(mfdSize) : limit - start;
    return w;
}

CopyWindow copyOpaqueValue(uint8_t* data, size_t dataSize, const void* value, size_t valueSize, int32_t mfdOffset,
                           int32_t mfdSize) {
    if (!data || !value) return CopyWindow{};
    const CopyWindow w = opaqueCopyWindow(valueSize, dataSize, mfdOffset, mfdSize);
    if (w.count) std::memmove(data + w.offset, static_cast<const uint8_t*>(value) + w.offset, w.count);
    return w;
}

void applyTypedMappings(const std::vector<ParamMapping>& params, UIVariant variant, bool highRes,
                        TypedValueSource& values, uint8_t* data, int32_t dataSize) {
    for (const ParamMapping& m : params) {
        // LiquidUI reads every mapping as a double; the filter type still decides the stored
        // bytes.
        const ParamType hostType = variant == UIVariant::LiquidUI ? ParamType::Double : m.hostType;
        switch (hostType) {
            case ParamType::Boolean: {
                // A Boolean host value ignores the filter type and always stores a single byte.
                const bool b = values.GetBool(m.id);
                storeBool(data, dataSize, m.offset, b);
                break;
            }
            // Enum values skip the resolution correction.
            case ParamType::Enum: storeInteger(data, dataSize, m.offset, m.filterType, values.GetEnum(m.id)); break;
            case ParamType::Double: {
                const double x = correctDouble(values.GetDouble(m.id), highRes, m.lrcorr, m.hrcorr);
                storeDouble(data, dataSize, m.offset, m.filterType, x);
                break;
            }
            case ParamType::Integer: {
                const int32_t v = correctInteger(values.GetLong(m.id), highRes, m.lrcorr, m.hrcorr);
                storeInteger(data, dataSize, m.offset, m.filterType, v);
                break;
            }
            // Any other host type is skipped without writing.
            default: break;
        }
    }
}
