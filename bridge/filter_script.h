#pragma once
// A filter's settings as the filter itself saves them: the script call its fssProc writes (such as
// `Config(128, 0, "abc")`), parsed into a function name and arguments, matched against the
// functions the filter's script object names, and converted into the argument records the matching
// function takes. And the form in which the bridge keeps such a call in the editor's project: a
// block that begins with kScriptBlockMark, then the call's text and a terminating NUL. Portable.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/vdub_filter_interface.h"
#include "foundation/script_block.h"

// One literal argument of a script call.
struct ScriptArg {
    enum class Kind : uint8_t { Int, Int64, Double, String };
    Kind kind = Kind::Int;
    int64_t integer = 0;  // Int (within 32 bits) and Int64
    double real = 0.0;
    std::string text;
};

struct ScriptCall {
    std::string name;
    std::vector<ScriptArg> args;
};

// The longest call text the bridge asks a filter for, and restores.
inline constexpr size_t kScriptTextMax = 4096;
inline constexpr size_t kScriptArgsMax = 64;

// Parses `Name(arg, ...)`, with an optional final ';' and blanks anywhere between the parts.
// Integers are decimal, 0-prefixed octal or 0x-prefixed hexadecimal (an integer above 0x7FFFFFFF
// is a 64-bit one); a number with '.', 'e' or 'E' is a double; '-' negates; strings are "..." with
// the escapes \a \b \f \n \r \t \v \xHH (any other escaped character stands for itself) or U"..."
// unescaped. False with `error` (a short reason) for anything else.
bool parseScriptCall(std::string_view text, ScriptCall& call, std::string& error);

// The block of a saved call (foundation/script_block.h reads it).
std::vector<uint8_t> scriptBlock(std::string_view callText);

// The argument records of a call for a function whose argument list (after its result character)
// is `argKinds`: 'i' int, 'l' 64-bit, 'd' double, 's' string, 'v' any, '.' any number more.
// Numbers convert between the three numeric kinds; a string goes only where a string or any value
// is taken. The records point into `strings`, which must outlive them. False when the call's
// arguments do not fit the list.
struct ScriptArgRecords {
    std::vector<ScriptValue> values;
    std::vector<std::unique_ptr<char[]>> texts;
    std::vector<std::unique_ptr<char*>> handles;
};
bool scriptArgRecords(const char* argKinds, const ScriptCall& call, ScriptArgRecords& records);
