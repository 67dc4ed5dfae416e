// ParamSetBuilder and ParamSetReader against the test host's parameter set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/param_set.h"
#include "host/host_objects.h"

namespace {

using Calls = std::vector<std::string>;

// Each test gets a fresh parameter set and factory, made in a HostScope that records references on
// the ledger. SetUp adds a host reference to both, so they stay alive while builders and readers
// take and drop their own.
class ParamSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        set = scope.make<HostParamSet>();
        factory = scope.make<HostParamFactory>();
        set->hostAddRef();
        factory->hostAddRef();
    }
    // Every reference the builder or reader took must be back once they are done.
    void TearDown() override {
        // Checked before the fixture lets go of anything, so a reference left behind by the
        // builder or reader fails the test. The set's parameters are then released before the host
        // references on the set and the factory.
        EXPECT_EQ(scope.audit(), std::vector<std::string>{});
        EXPECT_EQ(ledger.problems(), std::vector<std::string>{});
        set->releaseAll();
        set->hostRelease();
        factory->hostRelease();
    }

    // Declared before scope because scope is built from it, and members are initialised in
    // declaration order.
    RefLedger ledger;
    HostScope scope{ledger, "test"};
    HostParamSet* set = nullptr;
    HostParamFactory* factory = nullptr;
};

TEST_F(ParamSetTest, LongWithSecondMinimumMinusOneUsesTheRangeTwice) {
    ParamSetBuilder builder(set, factory);
    // Arguments in order: name, id 7, value 5, step 1, minimum 0, maximum 10, then a second
    // minimum and maximum of -1. The second range comes out as 0 and 10, copied from the first.
    EXPECT_EQ(builder.AddLong(L"Radius", 7, 5, 1, 0, 10, -1, -1), kFxOk);
    HostParameter* p = set->find(7);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, kFxParamLong);
    // The recorded calls show the order the builder keeps: name, identity, step, range, second
    // range, then the current value before the default.
    EXPECT_EQ(p->calls,
              (Calls{"SetName(Radius)", "SetIdentity(7)", "SetStep(1)", "SetMinimum(0)", "SetMaximum(10)",
                     "SetSecondMinimum(0)", "SetSecondMaximum(10)", "current.SetValue(5)", "default.SetValue(5)"}));
    // The reader gets the current value back through the same set the builder filled.
    EXPECT_EQ(ParamSetReader(set).GetLong(7), 5);
}

// Only a second minimum of exactly -1 stands for "the same as the range".
TEST_F(ParamSetTest, DoubleSecondRangeRule) {
    // Tracing the cases: {-1.0, 99.0} yields a second range of -2..8 copied from the main range,
    // so the 99 is dropped. {-1.0000001, 3.0} is kept as given, so the test is an exact equality
    // and not a closeness check.
    struct Case {
        double secondMinimum, secondMaximum;
        const char* expectMin;
        const char* expectMax;
    } cases[] = {
        {-0.5, 7.5, "SetSecondMinimum(-0.5)", "SetSecondMaximum(7.5)"},
        {-1.0, 99.0, "SetSecondMinimum(-2)", "SetSecondMaximum(8)"},
        {-1.0000001, 3.0, "SetSecondMinimum(-1.0000001)", "SetSecondMaximum(3)"},
        {0.0, 0.0, "SetSecondMinimum(0)", "SetSecondMaximum(0)"},
    };
    ParamSetBuilder builder(set, factory);
    // Each case gets its own id, 100 to 103, so the four parameters sit side by side in one set
    // and each can be found again.
    const char* ids[] = {"SetIdentity(100)", "SetIdentity(101)", "SetIdentity(102)", "SetIdentity(103)"};
    for (int32_t i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.expectMin);
        EXPECT_EQ(builder.AddDouble(L"Gain", 100 + i, 1.25, 0.25, -2.0, 8.0, c.secondMinimum, c.secondMaximum), kFxOk);
        HostParameter* p = set->find(100 + i);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->calls, (Calls{"SetName(Gain)", ids[i], "SetStep(0.25)", "SetMinimum(-2)", "SetMaximum(8)",
                                   c.expectMin, c.expectMax, "current.SetValue(1.25)", "default.SetValue(1.25)"}));
        // The value is read back unchanged whatever the second range turned out to be.
        EXPECT_EQ(ParamSetReader(set).GetDouble(100 + i), 1.25);
    }
}

TEST_F(ParamSetTest, BoolEnumAndOpaqueAreBuiltAndReadBack) {
    ParamSetBuilder builder(set, factory);
    EXPECT_EQ(builder.AddBool(L"On", 1, true), kFxOk);
    // An enum with 5 entries records SetEntryCount(5). The one with a count of 0 below records no
    // such call at all.
    EXPECT_EQ(builder.AddEnum(L"Mode", 2, 3, 5, nullptr), kFxOk);
    EXPECT_EQ(builder.AddEnum(L"Plain", 3, 0, 0, nullptr), kFxOk);
    const uint8_t bytes[] = {1, 2, 3};
    // An opaque parameter records Set with the byte count, here 3, for both its current and
    // default values.
    EXPECT_EQ(builder.AddOpaque(L"DATA", 4, bytes, sizeof bytes), kFxOk);

    EXPECT_EQ(set->find(1)->calls,
              (Calls{"SetName(On)", "SetIdentity(1)", "current.SetValue(1)", "default.SetValue(1)"}));
    EXPECT_EQ(set->find(2)->calls, (Calls{"SetName(Mode)", "SetIdentity(2)", "SetEntryCount(5)", "current.SetValue(3)",
                                          "default.SetValue(3)"}));
    EXPECT_EQ(set->find(2)->entryCount, 5);
    EXPECT_EQ(set->find(3)->calls,
              (Calls{"SetName(Plain)", "SetIdentity(3)", "current.SetValue(0)", "default.SetValue(0)"}));
    EXPECT_EQ(set->find(4)->calls, (Calls{"SetName(DATA)", "SetIdentity(4)", "current.Set(3)", "default.Set(3)"}));
    EXPECT_EQ(set->GetCount(), 4);

    ParamSetReader reader(set);
    EXPECT_TRUE(reader.GetBool(1));
    EXPECT_EQ(reader.GetEnum(2), 3);
    uint32_t size = 0;
    void* data = nullptr;
    // GetOpaque reports its result through the size and data references, not its return value.
    reader.GetOpaque(4, size, data);
    ASSERT_EQ(size, 3u);
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + 3),
              (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(ParamSetTest, OpaqueOf84BytesIsLentNotCopied) {
    std::vector<uint8_t> block(84);
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 3);
    ParamSetBuilder(set, factory).AddOpaque(L"FILTERDATA", 0, block.data(), uint32_t(block.size()));
    ParamSetReader reader(set);
    uint32_t size = 0;
    void* data = nullptr;
    reader.GetOpaque(0, size, data);
    EXPECT_EQ(size, 84u);
    // The pointer handed out is the host's own storage for the current value, so the plug-in reads
    // the bytes in place.
    EXPECT_EQ(data, set->find(0)->current->bytes.data());  // the host's own bytes
    EXPECT_EQ(reader.lastResult(), kFxOk);

    const uint8_t replacement[] = {9, 8, 7, 6};
    // SetOpaque replaces only the current value with the 4 new bytes. The default keeps the
    // original 84-byte block, as the next two checks show.
    EXPECT_EQ(reader.SetOpaque(0, replacement, sizeof replacement), kFxOk);
    EXPECT_EQ(set->find(0)->current->bytes, (std::vector<uint8_t>{9, 8, 7, 6}));
    EXPECT_EQ(set->find(0)->defaultValue->bytes, block);
}

// Any failing step gives 0 (false, 0.0, entry 0, null data) and keeps the failure code.
TEST_F(ParamSetTest, GettersGiveZeroWhenTheValueCannotBeReached) {
    ParamSetBuilder builder(set, factory);
    // Id 1 holds a Double and id 2 a Long. The failing reads below either ask for a missing id or
    // ask a parameter for a kind it does not have.
    builder.AddDouble(L"Gain", 1, 2.5, 1, 0, 10, -1, -1);
    builder.AddLong(L"Count", 2, 9, 1, 0, 10, -1, -1);
    ParamSetReader reader(set);

    EXPECT_EQ(reader.GetLong(42), 0);  // no such id
    EXPECT_NE(reader.lastResult(), kFxOk);
    EXPECT_EQ(reader.GetLong(1), 0);  // a Double answers no Long value interface
    EXPECT_EQ(reader.lastResult(), kFxNoInterface);
    EXPECT_EQ(reader.GetDouble(2), 0.0);
    EXPECT_FALSE(reader.GetBool(2));
    EXPECT_EQ(reader.GetEnum(1), 0);
    // Set to non-zero values first, so the check proves the failed GetOpaque writes 0 and null
    // rather than leaving them alone.
    uint32_t size = 5;
    void* data = &size;
    reader.GetOpaque(1, size, data);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(data, nullptr);
    EXPECT_NE(reader.SetOpaque(1, "x", 1), kFxOk);

    // The successful read resets lastResult to kFxOk, so lastResult reflects only the most recent
    // call.
    EXPECT_EQ(reader.GetDouble(1), 2.5);  // and a good read clears the code
    EXPECT_EQ(reader.lastResult(), kFxOk);

    ParamSetReader noSet(nullptr);
    // A reader with no set gives 0 and a failure code instead of touching a null set.
    EXPECT_EQ(noSet.GetLong(2), 0);
    EXPECT_NE(noSet.lastResult(), kFxOk);
}

TEST_F(ParamSetTest, MissingSetOrFactoryAddsNothing) {
    // Both a set and a factory are required. Without either, the adder reports failure and the set
    // stays empty, as the count below confirms.
    EXPECT_NE(ParamSetBuilder(nullptr, factory).AddBool(L"A", 1, true), kFxOk);
    EXPECT_NE(ParamSetBuilder(set, nullptr).AddLong(L"B", 2, 1, 1, 0, 1, -1, -1), kFxOk);
    EXPECT_NE(ParamSetBuilder(nullptr, nullptr).AddOpaque(L"C", 3, "x", 1), kFxOk);
    EXPECT_EQ(set->GetCount(), 0);
}

// A host that refuses a step leaves the parameter out and the adder reports the host's code.
TEST_F(ParamSetTest, RefusedStepLeavesTheParameterOut) {
    ParamSetBuilder builder(set, factory);
    // Each adder fails at a different step: a negative entry count, a byte count with no bytes,
    // and a missing name. Each returns the host's kFxFailed, and TearDown's audit then checks that
    // the discarded parameters' references were given back.
    EXPECT_EQ(builder.AddEnum(L"Bad list", 1, 0, -3, nullptr), kFxFailed);  // the host refuses a negative count
    EXPECT_EQ(builder.AddOpaque(L"Bad data", 2, nullptr, 16), kFxFailed);   // bytes announced, none given
    EXPECT_EQ(builder.AddBool(nullptr, 3, true), kFxFailed);                // no name
    EXPECT_EQ(set->GetCount(), 0);
}

}  // namespace
