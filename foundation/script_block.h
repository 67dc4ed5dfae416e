#pragma once
// The form in which the bridge keeps a filter's settings in an editor's project when the filter
// writes them as a script call: this mark, the call's text, a terminating NUL. fxhost shows such a
// block as its text.
#include <cstddef>
#include <cstring>
#include <string>

inline constexpr char kScriptBlockMark[] = "#vdf-script 1\n";

// Whether `data` is such a block, and the call it keeps (empty when it is none); a block cut
// before its terminator keeps what it has.
inline bool isScriptBlock(const void* data, size_t size) {
    const size_t n = sizeof kScriptBlockMark - 1;
    return data != nullptr && size > n && std::memcmp(data, kScriptBlockMark, n) == 0;
}
inline std::string scriptBlockText(const void* data, size_t size) {
    if (!isScriptBlock(data, size)) return {};
    const char* text = static_cast<const char*>(data) + sizeof kScriptBlockMark - 1;
    const size_t room = size - (sizeof kScriptBlockMark - 1);
    return std::string(text, strnlen(text, room));
}
