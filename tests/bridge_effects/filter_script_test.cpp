// A filter's settings as script calls: parsing what fssProc writes, the project's block form, and
// the argument records for the function that restores them.
#include "bridge/filter_script.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using K = ScriptArg::Kind;

// Renders a call as its name and a colon, then one token per argument: i or l with the integer, d
// through std::to_string (hence six decimals, 1.5 as 1.500000), s with the text in brackets.
std::string describe(const ScriptCall& c) {
    std::string s = c.name + ":";
    for (const ScriptArg& a : c.args) {
        switch (a.kind) {
            case K::Int: s += " i" + std::to_string(a.integer); break;
            case K::Int64: s += " l" + std::to_string(a.integer); break;
            case K::Double: s += " d" + std::to_string(a.real); break;
            case K::String: s += " s[" + a.text + "]"; break;
        }
    }
    return s;
}

}  // namespace

// The cases show repeated signs folding (--5 is 5), a leading 0 meaning octal (010 is 8), hex in
// either case, an integer past 2147483647 becoming 64-bit, escapes decoded in plain strings, and
// backslashes kept as they stand after U.
TEST(ScriptCallText, ParsesWhatFiltersWrite) {
    struct {
        const char* text;
        const char* parsed;
    } const cases[] = {
        {"Config(128, 0)", "Config: i128 i0"},
        {"Config()", "Config:"},
        {"  Config ( 1 ,2 ) ; ", "Config: i1 i2"},
        {"Config(-5, --5, - 7)", "Config: i-5 i5 i-7"},
        {"Config(010, 0x1F, 0XfF)", "Config: i8 i31 i255"},
        {"Config(2147483647, 2147483648, 0x100000000)", "Config: i2147483647 l2147483648 l4294967296"},
        {"Config(1.5, -2e3, 3E-1, .25)", "Config: d1.500000 d-2000.000000 d0.300000 d0.250000"},
        {R"x(Config("a\tb\x41\q\"", U"c:\dir\"))x", "Config: s[a\tbAq\"] s[c:\\dir\\]"},
        {"Set_2(0)", "Set_2: i0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ScriptCall call;
        std::string error;
        // A refused text ends the whole test here, with the parser's message.
        ASSERT_TRUE(parseScriptCall(c.text, call, error)) << error;
        EXPECT_EQ(describe(call), c.parsed);
    }
}

// Each text must be refused with a message: no call, unclosed or trailing-comma lists, two calls,
// numbers beyond their range or with no digits, 09 as octal, a \x00 escape, a bare word.
TEST(ScriptCallText, RefusesWhatIsNotOneCall) {
    const char* const cases[] = {
        "",
        "Config",
        "Config(1",
        "Config(1,)",
        "Config(1) Config(2)",
        "2Config(1)",
        "Config(\"open)",
        "Config(-\"a\")",
        "Config(0x)",
        "Config(99999999999999999999)",
        "Config(1e999)",
        "Config(09)",
        "Config(\"\\x00\")",
        "Config(a)",
        "Config(1;2)",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        ScriptCall call;
        std::string error;
        EXPECT_FALSE(parseScriptCall(text, call, error));
        EXPECT_FALSE(error.empty());
    }
    // With the name and brackets around kScriptTextMax digits, the text is refused.
    std::string longCall = "Config(" + std::string(kScriptTextMax, '1') + ")";
    ScriptCall call;
    std::string error;
    EXPECT_FALSE(parseScriptCall(longCall, call, error));
    std::string many = "Config(0";
    // kScriptArgsMax commas after the first 0 give one argument more than kScriptArgsMax.
    for (size_t i = 0; i < kScriptArgsMax; ++i) many += ",0";
    EXPECT_FALSE(parseScriptCall(many + ")", call, error));
}

// The last byte is the terminator; cutting 3 bytes removes it along with "2)", and the text up to
// the cut is still returned.
TEST(ScriptBlock, KeepsTheCallAndIsToldFromRawData) {
    const std::vector<uint8_t> block = scriptBlock("Config(1, 2)");
    EXPECT_TRUE(isScriptBlock(block.data(), block.size()));
    EXPECT_EQ(scriptBlockText(block.data(), block.size()), "Config(1, 2)");
    EXPECT_EQ(block.back(), 0);

    const uint8_t raw[12] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
    EXPECT_FALSE(isScriptBlock(raw, sizeof raw));
    EXPECT_EQ(scriptBlockText(raw, sizeof raw), "");
    EXPECT_FALSE(isScriptBlock(block.data(), 5)) << "a block cut inside its mark is raw data";
    // A block cut before its terminator keeps what it has.
    EXPECT_EQ(scriptBlockText(block.data(), block.size() - 3), "Config(1, ");
}

TEST(ScriptArgRecordsTest, ConvertsToTheFunctionsKinds) {
    ScriptCall call;
    std::string error;
    ASSERT_TRUE(parseScriptCall("Config(7, 2.75, 3, \"x\")", call, error));
    ScriptArgRecords r;
    // Kinds convert per letter: d takes 7 as 7.0, i gives 2 for 2.75, l takes 3, s takes the text.
    ASSERT_TRUE(scriptArgRecords("dils", call, r));
    ASSERT_EQ(r.values.size(), 4u);
    EXPECT_EQ(r.values[0].type, kScriptDouble);
    EXPECT_EQ(r.values[0].d, 7.0);
    EXPECT_EQ(r.values[1].type, kScriptInt);
    EXPECT_EQ(r.values[1].i, 2);
    EXPECT_EQ(r.values[2].type, kScriptInt64);
    EXPECT_EQ(r.values[2].l, 3);
    EXPECT_EQ(r.values[3].type, kScriptString);
    EXPECT_STREQ(*r.values[3].s, "x");

    ASSERT_TRUE(scriptArgRecords("v.", call, r)) << "any value, then any number of any";
    // v keeps each argument's parsed kind: 7 stays Int and 2.75 Double.
    EXPECT_EQ(r.values[0].type, kScriptInt);
    EXPECT_EQ(r.values[1].type, kScriptDouble);
    EXPECT_EQ(r.values[3].type, kScriptString);

    struct {
        const char* kinds;
        bool fits;
    } const fits[] = {
        {"diii", false},   // a string where an integer goes
        {"dil", false},    // one argument too many
        {"dilss", false},  // one missing
        {"dil.", true},
        {"", false},
    };
    // A kinds string must match the argument count exactly unless it ends in a dot, and each
    // letter must accept its argument.
    for (const auto& f : fits) {
        SCOPED_TRACE(f.kinds);
        EXPECT_EQ(scriptArgRecords(f.kinds, call, r), f.fits);
    }

    ScriptCall none;
    ASSERT_TRUE(parseScriptCall("Reset()", none, error));
    ASSERT_TRUE(scriptArgRecords("", none, r));
    // Even with no arguments one record comes back, and a kind with nothing to fill it fails.
    EXPECT_EQ(r.values.size(), 1u) << "a function is always given one record";
    EXPECT_FALSE(scriptArgRecords("i", none, r));
}
