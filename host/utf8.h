#pragma once
// Wide text to UTF-8 and back (UTF-16 on Windows, UTF-32 on Linux). A UTF-16 surrogate pair becomes
// one character; a byte that starts no UTF-8 sequence, or a sequence cut short by the end of the
// text, becomes U+FFFD.
#include <string>

std::string toUtf8(const std::wstring& text);
std::wstring fromUtf8(const std::string& text);
