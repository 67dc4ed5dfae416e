/*
 * Derives stable GUIDs from names. nameBasedGuid hashes a namespace GUID's 16 bytes followed by
 * the name's bytes with SHA-1, then stamps version and variant bits into the digest's first 16
 * bytes. moduleFileGuid and moduleFilterGuid first lower-case a wide file name and encode it as
 * UTF-8 through lowerUtf8, so names that differ only in ASCII or Latin-1 case share a GUID.
 * filterKey builds the per-filter part that moduleFilterGuid joins to the file name with "|".
 */
#include "bridge/name_guid.h"

#include <cstring>
#include <vector>

namespace {

// Callers pass only 1, 5 and 30, so the right shift by 32-n never reaches 32.
uint32_t rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

// The message is copied and padded with 0x80, then zeros up to 56 mod 64, then its bit length as 8
// big-endian bytes. Example: a 3-byte message becomes one 64-byte block made of 3 bytes, 0x80, 52
// zeros and 8 length bytes holding 24.
void sha1(const std::vector<uint8_t>& message, uint8_t digest[20]) {
    uint32_t h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    std::vector<uint8_t> m = message;
    const uint64_t bits = uint64_t(message.size()) * 8;
    m.push_back(0x80);
    while (m.size() % 64 != 56) m.push_back(0);
    for (int i = 7; i >= 0; --i) m.push_back(uint8_t(bits >> (i * 8)));
    for (size_t block = 0; block < m.size(); block += 64) {
        uint32_t w[80];
        // Each block's first 16 words are read big-endian and expanded to 80.
        for (int i = 0; i < 16; ++i)
            w[i] = uint32_t(m[block + 4 * i]) << 24 | uint32_t(m[block + 4 * i + 1]) << 16 |
                   uint32_t(m[block + 4 * i + 2]) << 8 | m[block + 4 * i + 3];
        for (int i = 16; i < 80; ++i) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            uint32_t f, k;
            if (i < 20) f = (b & c) | (~b & d), k = 0x5A827999u;
            else if (i < 40) f = b ^ c ^ d, k = 0x6ED9EBA1u;
            else if (i < 60) f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDCu;
            else f = b ^ c ^ d, k = 0xCA62C1D6u;
            const uint32_t t = rotl(a, 5) + f + e + k + w[i];
            e = d, d = c, c = rotl(b, 30), b = a, a = t;
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
    }
    // The digest is the five state words, each written most significant byte first.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) digest[4 * i + j] = uint8_t(h[i] >> (24 - 8 * j));
}

// Writes 1 to 4 bytes by range. Example: 0xE9 lies between 0x80 and 0x800, so it gives 0xC3 0xA9.
void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

}  // namespace

// The namespace fields are serialized most significant byte first, so the hash does not depend on
// the machine's byte order.
FxGuid nameBasedGuid(const FxGuid& ns, const std::string& name) {
    std::vector<uint8_t> message = {
        uint8_t(ns.data1 >> 24), uint8_t(ns.data1 >> 16), uint8_t(ns.data1 >> 8), uint8_t(ns.data1),
        uint8_t(ns.data2 >> 8),  uint8_t(ns.data2),       uint8_t(ns.data3 >> 8), uint8_t(ns.data3),
    };
    message.insert(message.end(), ns.data4, ns.data4 + 8);
    message.insert(message.end(), name.begin(), name.end());
    // Only bytes 0 to 15 of the 20-byte digest become the GUID.
    uint8_t d[20];
    sha1(message, d);
    d[6] = uint8_t((d[6] & 0x0F) | 0x50);  // version 5
    d[8] = uint8_t((d[8] & 0x3F) | 0x80);  // RFC 4122 variant
    FxGuid g;
    // The fields are read back big-endian, the inverse of the serialization above, so the version
    // nibble ends up at the top of data3.
    g.data1 = uint32_t(d[0]) << 24 | uint32_t(d[1]) << 16 | uint32_t(d[2]) << 8 | d[3];
    g.data2 = uint16_t(d[4] << 8 | d[5]);
    g.data3 = uint16_t(d[6] << 8 | d[7]);
    std::memcpy(g.data4, d + 8, 8);
    return g;
}

// {6B3C1E52-8F0A-4D27-9C41-5E7A2B90D3F6}
const FxGuid kModuleFileNamespace = {0x6B3C1E52, 0x8F0A, 0x4D27, {0x9C, 0x41, 0x5E, 0x7A, 0x2B, 0x90, 0xD3, 0xF6}};

namespace {
// A file name lower-cased in ASCII and Latin-1, as UTF-8.
std::string lowerUtf8(const std::wstring& fileName) {
    std::string utf8;
    for (size_t i = 0; i < fileName.size(); ++i) {
        uint32_t c = uint32_t(fileName[i]);
        // UTF-16 surrogate pairs (Windows); wchar_t holds whole code points elsewhere.
        if (sizeof(wchar_t) == 2 && c >= 0xD800 && c < 0xDC00 && i + 1 < fileName.size()) {
            const uint32_t lo = uint32_t(fileName[i + 1]);
            // A high surrogate with no low surrogate after it is left as it stands and encoded
            // alone.
            if (lo >= 0xDC00 && lo < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        // Latin-1 capitals 0xC0 to 0xDE, except 0xD7, move 0x20 up to their lower-case forms.
        // Example: 0xC4 becomes 0xE4, while 0x100 is left unchanged.
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c += 0x20;
        appendUtf8(utf8, c);
    }
    return utf8;
}
}  // namespace

FxGuid moduleFileGuid(const std::wstring& fileName) { return nameBasedGuid(kModuleFileNamespace, lowerUtf8(fileName)); }

// {2D7F4B90-1A6C-4E35-8B2E-93C05A61F7D8}
const FxGuid kModuleFilterNamespace = {0x2D7F4B90, 0x1A6C, 0x4E35, {0x8B, 0x2E, 0x93, 0xC0, 0x5A, 0x61, 0xF7, 0xD8}};

// The text is hashed under a different namespace than moduleFileGuid, so the same text gives a
// different GUID.
FxGuid moduleFilterGuid(const std::wstring& fileName, const std::string& key) {
    return nameBasedGuid(kModuleFilterNamespace, lowerUtf8(fileName) + "|" + key);
}

// Example: name "Blur" with earlierNames {"Blur", "Sharpen", "Blur"} gives same = 3 and the key
// "Blur#3".
std::string filterKey(const std::string& name, const std::vector<std::string>& earlierNames) {
    size_t same = 1;
    for (const std::string& earlier : earlierNames) same += earlier == name ? 1 : 0;
    return same == 1 ? name : name + "#" + std::to_string(same);
}
