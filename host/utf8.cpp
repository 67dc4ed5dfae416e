/*
 * Converts between wide strings and UTF-8 by hand, one code point at a time. toUtf8 joins a UTF-16
 * surrogate pair when wchar_t is two bytes wide and then writes one to four bytes chosen by the
 * code point's range. fromUtf8 reads the length from the lead byte, folds in six bits from each
 * following byte, and on two-byte wchar_t splits code points above U+FFFF back into a pair.
 */
#include "host/utf8.h"

#include <cstdint>

std::string toUtf8(const std::wstring& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = uint32_t(text[i]);
        // Only a high surrogate that is directly followed by a low one is joined. For example,
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (sizeof(wchar_t) == 2 && c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
            uint32_t low = uint32_t(text[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // The bit patterns are 7 bits in one byte, 11 in two, 16 in three and 21 in four. For
        // example, U+00E9 becomes 0xC0|3 = C3 and 0x80|0x29 = A9.
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring fromUtf8(const std::string& text) {
    std::wstring out;
    for (size_t i = 0; i < text.size();) {
        uint8_t b = uint8_t(text[i]);
        uint32_t c;
        size_t n;
        // The lead byte gives both the sequence length and its own payload bits: 7, 5, 4 or 3 of
        // them.
        if (b < 0x80) {
            c = b;
            n = 1;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            n = 2;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            n = 3;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            n = 4;
        } else {
            out += wchar_t(0xFFFD);
            ++i;
            continue;
        }
        // When a sequence would run past the end, it yields one U+FFFD and decoding stops there.
        if (i + n > text.size()) {
            out += wchar_t(0xFFFD);
            break;
        }
        // Each following byte adds its low six bits. For C3 A9: (3 << 6) | 0x29 = 0xE9.
        for (size_t k = 1; k < n; ++k) c = (c << 6) | (uint8_t(text[i + k]) & 0x3F);
        i += n;
        // From 0x10000 upward: subtract 0x10000, then the top ten bits go into D800 and the low
        // ten into DC00.
        if (sizeof(wchar_t) == 2 && c >= 0x10000) {
            c -= 0x10000;
            out += wchar_t(0xD800 + (c >> 10));
            out += wchar_t(0xDC00 + (c & 0x3FF));
        } else {
            out += wchar_t(c);
        }
    }
    return out;
}
