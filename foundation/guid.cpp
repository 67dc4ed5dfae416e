/*
 * Converts between FxGuid and its 38-character braced hex text, for narrow and wide strings alike.
 * Both parse overloads share one template: it checks the braces and dash positions and decodes 32
 * hex digits into 16 bytes. It packs the first eight bytes big-endian into data1 to data3 and
 * copies the rest into data4 in order. Formatting uses snprintf in upper case and widens the
 * result.
 */
#include "foundation/guid.h"

#include <cstdio>

namespace {

int hexValue(unsigned c) {
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    return -1;
}

template <typename Str>
bool parseGeneric(const Str& t, FxGuid& out) {
    // {8-4-4-4-12}: 38 characters.
    if (t.size() != 38 || t[0] != '{' || t[37] != '}') return false;
    // Dash indexes: with the brace at 0 and digit groups of 8, 4, 4, 4 and 12, the dashes fall at
    // 9, 14, 19 and 24.
    static const int dashes[] = {9, 14, 19, 24};
    for (int d : dashes)
        if (t[d] != '-') return false;
    uint8_t bytes[16];
    int n = 0;
    for (size_t i = 1; i < 37;) {
        if (t[i] == '-') {
            ++i;
            continue;
        }
        int hi = hexValue(unsigned(t[i])), lo = hexValue(unsigned(t[i + 1]));
        if (hi < 0 || lo < 0) return false;
        bytes[n++] = uint8_t(hi * 16 + lo);
        i += 2;
    }
    if (n != 16) return false;
    FxGuid g;
    g.data1 = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    g.data2 = uint16_t(bytes[4] << 8 | bytes[5]);
    g.data3 = uint16_t(bytes[6] << 8 | bytes[7]);
    std::memcpy(g.data4, bytes + 8, 8);
    // out is written only on success; a rejected text leaves it untouched.
    out = g;
    return true;
}

}  // namespace

bool parseGuid(const std::wstring& text, FxGuid& out) { return parseGeneric(text, out); }
bool parseGuid(const std::string& text, FxGuid& out) { return parseGeneric(text, out); }

std::string formatGuidA(const FxGuid& g) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.data1),
                  unsigned(g.data2), unsigned(g.data3), g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4],
                  g.data4[5], g.data4[6], g.data4[7]);
    return buf;
}

std::wstring formatGuid(const FxGuid& g) {
    std::string a = formatGuidA(g);
    return std::wstring(a.begin(), a.end());
}
