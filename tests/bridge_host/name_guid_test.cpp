// Name-based GUIDs of module files.
#include <gtest/gtest.h>

#include "bridge/name_guid.h"

namespace {

TEST(NameGuid, KnownVersion5Value) {
    // The DNS namespace and "www.example.com": a published version-5 value.
    FxGuid dns;
    ASSERT_TRUE(parseGuid(std::wstring(L"{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}"), dns));
    EXPECT_EQ(formatGuid(nameBasedGuid(dns, "www.example.com")), L"{2ED6657D-E927-568B-95E1-2665A8AEA6A2}");
}

TEST(NameGuid, ModuleFileGuidIgnoresCaseAndDiffersByName) {
    const FxGuid a = moduleFileGuid(L"Film.vdf");
    EXPECT_EQ(a, moduleFileGuid(L"FILM.VDF"));
    EXPECT_EQ(moduleFileGuid(L"\u00C9t\u00E9.vdf"), moduleFileGuid(L"\u00E9T\u00C9.VDF"));
    EXPECT_NE(a, moduleFileGuid(L"Film2.vdf"));
    EXPECT_EQ(a.data3 >> 12, 5);
    EXPECT_EQ(a.data4[0] & 0xC0, 0x80);
}

}  // namespace
