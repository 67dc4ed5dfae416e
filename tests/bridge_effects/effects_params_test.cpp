// The storing table, the resolution corrections, the typed mappings and the opaque copy window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "bridge/effects_params.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the bridge's parameter helpers without a host. The store functions write one typed value
// into a byte block at an offset and return how many bytes they wrote. The correct functions scale
// a value by one factor at low resolution or another at high resolution. applyTypedMappings pulls
// host values through a TypedValueSource and stores each mapping into the filter's data, and
// opaqueCopyWindow cuts a copy range to fit both the value and the block. bytesOf and read move a
// value's object representation in and out of bytes, so every expectation compares raw bytes.
// FakeValues records each getter it is asked for, so the tests can see which typed read a variant
// chose.
template <typename T>
Bytes bytesOf(T v) {
    Bytes b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}

// Stores into a block of 0xAA bytes at offset 1 and returns the bytes written there.
template <typename Store>
Bytes stored(Store store) {
    // Twelve bytes of 0xAA act as guards: target offset 1 leaves one byte in front, and everything
    // past the written count must stay 0xAA.
    Bytes block(12, 0xAA);
    // n is the count the store reports, and only those n bytes are returned; a store that writes
    // nothing yields an empty vector.
    const int32_t n = store(block.data(), int32_t(block.size()), 1);
    EXPECT_EQ(block[0], 0xAA) << "byte before the target";
    // The check starts at 1 + n, so a store that writes more than it reports fails here.
    for (size_t i = 1 + size_t(n); i < block.size(); ++i) EXPECT_EQ(block[i], 0xAA) << "byte after the target";
    return Bytes(block.begin() + 1, block.begin() + 1 + n);
}

// Each row gives a filter type, an input and the bytes expected at offset 1. Byte keeps the low
// eight bits (300 gives 44 and -1 gives 0xFF). Float rounds 16777217, which single precision
// cannot hold, down to 2^24. Long is written as four bytes. Enum writes nothing.
TEST(EffectsParams, StoringTable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct IntRow {
        ParamType type;
        int32_t v;
        Bytes expected;
    };
    const IntRow intRows[] = {
        {ParamType::Boolean, -1, {1}},
        {ParamType::Boolean, 0, {0}},
        {ParamType::Double, 3, bytesOf(3.0)},
        {ParamType::Float, 16777217, bytesOf(16777216.0f)},  // rounded to single precision
        {ParamType::Byte, 300, {44}},
        {ParamType::Byte, -1, {0xFF}},
        {ParamType::Integer, -7, bytesOf<int32_t>(-7)},
        {ParamType::Long, 123456, bytesOf<int32_t>(123456)},
        {ParamType::Enum, 5, {}},
    };
    for (const IntRow& r : intRows) {
        // The lambda adapts storeInteger to the (data, size, offset) shape that stored calls.
        EXPECT_EQ(stored([&](uint8_t* d, int32_t n, int32_t o) { return storeInteger(d, n, o, r.type, r.v); }),
                  r.expected)
            << "integer " << r.v << " as type " << int(r.type);
    }
    struct DoubleRow {
        ParamType type;
        double x;
        Bytes expected;
    };
    // Doubles truncate toward zero before narrowing: 2.9 gives 2, -2.9 gives -2, and -1.5 becomes
    // -1 and so byte 0xFF. For Boolean, -0.5 and NaN give 0 while 0.7 gives 1. A float out of
    // range, such as 1e300, becomes infinity.
    const DoubleRow doubleRows[] = {
        {ParamType::Boolean, -0.5, {0}},
        {ParamType::Boolean, 0.7, {1}},
        {ParamType::Boolean, nan, {0}},
        {ParamType::Double, -2.25, bytesOf(-2.25)},
        {ParamType::Float, 0.1, bytesOf(0.1f)},
        {ParamType::Float, 1e300, bytesOf(std::numeric_limits<float>::infinity())},
        {ParamType::Byte, 2.9, {2}},
        {ParamType::Byte, 300.0, {44}},
        {ParamType::Byte, -1.5, {0xFF}},
        {ParamType::Byte, nan, {0}},  // the processor's "indefinite" integer has low bits 0
        {ParamType::Integer, -2.9, bytesOf<int32_t>(-2)},
        {ParamType::Long, 4294967297.0, bytesOf<int32_t>(1)},  // low 32 bits of 2^32 + 1
        {ParamType::Integer, 1e30, bytesOf<int32_t>(0)},
        {ParamType::Enum, 1.0, {}},
    };
    for (const DoubleRow& r : doubleRows) {
        // The same harness is used for the double entry point.
        EXPECT_EQ(stored([&](uint8_t* d, int32_t n, int32_t o) { return storeDouble(d, n, o, r.type, r.x); }),
                  r.expected)
            << "double " << r.x << " as type " << int(r.type);
    }
    // storeBool takes no type and writes a single byte.
    EXPECT_EQ(stored([](uint8_t* d, int32_t n, int32_t o) { return storeBool(d, n, o, true); }), Bytes{1});
}

// A store either fits entirely inside the block or returns 0 and writes nothing. The block is
// compared whole afterwards to prove that none of the four rejected calls touched it.
TEST(EffectsParams, NothingIsWrittenBeyondTheBlock) {
    Bytes block(8, 0xAA);
    EXPECT_EQ(storeDouble(block.data(), 8, 1, ParamType::Double, 1.0), 0);  // 1 + 8 > 8
    EXPECT_EQ(storeInteger(block.data(), 8, 5, ParamType::Integer, 1), 0);  // 5 + 4 > 8
    // A negative offset is rejected even though the value itself would fit.
    EXPECT_EQ(storeInteger(block.data(), 8, -1, ParamType::Byte, 1), 0);
    // Offset 8 in an 8-byte block leaves no room even for one byte.
    EXPECT_EQ(storeBool(block.data(), 8, 8, true), 0);
    EXPECT_EQ(block, Bytes(8, 0xAA));
    EXPECT_EQ(storeInteger(block.data(), 8, 4, ParamType::Integer, 1), 4);  // the last four bytes fit
}

// With high resolution off, the value is divided by the first factor; with it on, multiplied by
// the second. 100 becomes 100 / 4 = 25 at low resolution and 100 * 2 = 200 at high resolution.
TEST(EffectsParams, Corrections) {
    EXPECT_EQ(correctInteger(100, false, 4, 2), 25);
    EXPECT_EQ(correctInteger(100, true, 4, 2), 200);
    // -7 / 4 = -1.75, which truncates to -1.
    EXPECT_EQ(correctInteger(-7, false, 4, 2), -1);  // toward zero
    EXPECT_EQ(correctInteger(9, false, 0, 0), 9);    // 0: no correction
    EXPECT_EQ(correctInteger(9, true, 0, 0), 9);
    // INT_MIN / -1 has no int32 result, and the expected output is the unchanged input.
    EXPECT_EQ(correctInteger(std::numeric_limits<int32_t>::min(), false, -1, 1), std::numeric_limits<int32_t>::min());
    // 0x40000000 * 4 = 2^32, whose low 32 bits are 0.
    EXPECT_EQ(correctInteger(0x40000000, true, 1, 4), 0);  // wraps in 32 bits
    // 3.0 / 4 = 0.75, and at high resolution 3.0 * 2 = 6.0.
    EXPECT_DOUBLE_EQ(correctDouble(3.0, false, 4, 2), 0.75);
    EXPECT_DOUBLE_EQ(correctDouble(3.0, true, 4, 2), 6.0);
    EXPECT_DOUBLE_EQ(correctDouble(3.0, false, 0, 0), 3.0);
}

// Host values by id, as a ParamSetReader would give them.
struct FakeValues : TypedValueSource {
    // Host values by id. An id that is not present reads as 0, because operator[] inserts a zero
    // entry for it.
    std::map<int32_t, double> values;
    // Each entry is the getter name followed by the id, in call order.
    std::vector<std::string> calls;
    bool GetBool(int32_t id) override {
        calls.push_back("bool " + std::to_string(id));
        // Any nonzero stored value reads as true.
        return values[id] != 0;
    }
    int32_t GetLong(int32_t id) override {
        calls.push_back("long " + std::to_string(id));
        // The cast truncates, so 2.9 would read as 2.
        return int32_t(values[id]);
    }
    double GetDouble(int32_t id) override {
        calls.push_back("double " + std::to_string(id));
        return values[id];
    }
    int32_t GetEnum(int32_t id) override {
        calls.push_back("enum " + std::to_string(id));
        return int32_t(values[id]);
    }
};

// memcpy reads from any offset, including unaligned ones such as the int32 at offset 1 in the
// Liquid test.
template <typename T>
T read(const Bytes& b, size_t at) {
    T v;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}

// A mapping lists host id, byte offset, host type, filter type, low-resolution factor and
// high-resolution factor. The host type picks the getter. Mapping 3 stores 1.5 as a float: 1.5 / 2
// = 0.75 at low resolution, 1.5 * 3 = 4.5 at high resolution.
TEST(EffectsParams, StudioMappingsAt352And720Pixels) {
    const std::vector<ParamMapping> params = {
        {1, 4, ParamType::Integer, ParamType::Integer, 4, 2},
        {2, 0, ParamType::Boolean, ParamType::Integer, 1, 1},  // one byte, whatever the filter type
        {3, 16, ParamType::Double, ParamType::Float, 2, 3},
        {4, 8, ParamType::Enum, ParamType::Double, 4, 4},       // no correction for enums
        {5, 22, ParamType::Integer, ParamType::Integer, 1, 1},  // would reach beyond 24 bytes: skipped
    };
    FakeValues values;
    values.values = {{1, 100}, {2, 1}, {3, 1.5}, {4, 3}, {5, 9}};
    for (bool highRes : {false, true}) {
        // Each pass starts from a fresh 0xAA block, so an untouched byte stays visible.
        Bytes data(24, 0xAA);
        applyTypedMappings(params, UIVariant::StudioUI, highRes, values, data.data(), 24);
        EXPECT_EQ(read<int32_t>(data, 4), highRes ? 200 : 25);
        EXPECT_EQ(data[0], 1);
        EXPECT_EQ(data[1], 0xAA);  // the three bytes after a boolean keep their contents
        EXPECT_EQ(read<float>(data, 16), highRes ? 4.5f : 0.75f);
        // Enum 3 reaches the double slot as 3.0 in both passes, even though its factors are 4 and
        // 4.
        EXPECT_EQ(read<double>(data, 8), 3.0);
        // Mapping 5 needs offsets 22 to 25, which passes the end of the 24-byte block.
        EXPECT_EQ(data[22], 0xAA);
        EXPECT_EQ(data[23], 0xAA);
    }
    // The first four calls come from the first pass and show the getter chosen per host type:
    // Integer uses GetLong, Boolean GetBool, Double GetDouble, Enum GetEnum.
    EXPECT_EQ(values.calls[0], "long 1");
    EXPECT_EQ(values.calls[1], "bool 2");
    EXPECT_EQ(values.calls[2], "double 3");
    EXPECT_EQ(values.calls[3], "enum 4");
}

TEST(EffectsParams, LiquidReadsEveryMappingAsADouble) {
    const std::vector<ParamMapping> params = {
        {1, 0, ParamType::Boolean, ParamType::Boolean, 1, 1},
        {2, 1, ParamType::Integer, ParamType::Integer, 4, 1},
    };
    FakeValues values;
    values.values = {{1, 0.7}, {2, 10}};
    // Five bytes hold the boolean at 0 and the int32 at offsets 1 to 4.
    Bytes data(5, 0);
    applyTypedMappings(params, UIVariant::LiquidUI, false, values, data.data(), 5);
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(read<int32_t>(data, 1), 2);  // 10 / 4 = 2.5, truncated
    EXPECT_EQ(values.calls, (std::vector<std::string>{"double 1", "double 2"}));
}

// A size of 0 means the whole value. The count is the smaller of value and block, minus the
// offset, cut further by the window. For example, window 80 + 10 over 84 bytes leaves 4, and a
// 20-byte block from offset 8 leaves 12.
TEST(EffectsParams, OpaqueCopyWindowIsCutToBothBlocks) {
    struct Case {
        size_t value, data;
        int32_t offset, size;
        size_t atExpected, countExpected;
    };
    const Case cases[] = {
        {84, 84, 0, 0, 0, 84},    // whole value
        {84, 84, 8, 4, 8, 4},     // only bytes 8 to 11
        {100, 84, 0, 0, 0, 84},   // longer value: cut to the block
        {40, 84, 0, 0, 0, 40},    // shorter value: only what it holds
        {84, 84, 80, 10, 80, 4},  // window reaching beyond both
        {84, 20, 8, 40, 8, 12},   // window reaching beyond the block
        {10, 84, 8, 40, 8, 2},    // window reaching beyond the value
        {84, 84, 90, 4, 0, 0},    // window outside both
        {84, 84, -4, 8, 0, 0},    // negative offset
        {84, 84, 4, -8, 0, 0},    // negative size
        {0, 84, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const CopyWindow w = opaqueCopyWindow(c.value, c.data, c.offset, c.size);
        EXPECT_EQ(w.count, c.countExpected) << c.value << " " << c.data << " " << c.offset << " " << c.size;
        // The offset is compared only when something is copied.
        if (w.count) {
            EXPECT_EQ(w.offset, c.atExpected);
        }
    }
}

}  // namespace
