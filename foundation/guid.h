#pragma once
// The platform's 16-byte GUID record, compared byte for byte, and its registry text form.
#include <cstdint>
#include <cstring>
#include <string>

struct FxGuid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};
static_assert(sizeof(FxGuid) == 16, "a GUID is 16 bytes");

inline bool operator==(const FxGuid& a, const FxGuid& b) { return std::memcmp(&a, &b, sizeof(FxGuid)) == 0; }
inline bool operator!=(const FxGuid& a, const FxGuid& b) { return !(a == b); }

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces required, hex digits of either case).
bool parseGuid(const std::wstring& text, FxGuid& out);
bool parseGuid(const std::string& text, FxGuid& out);
// Upper-case registry form with braces.
std::wstring formatGuid(const FxGuid& g);
std::string formatGuidA(const FxGuid& g);
