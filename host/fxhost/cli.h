#pragma once
// fxhost's command-line words: options, numbers, sizes, dates. Portable: the fuzz target and the unit
// tests parse with the same code as fxhost. A bad word is an FxhostError with one line that names
// the option and what it must be.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct FxhostError : std::runtime_error {
    explicit FxhostError(const std::string& message, int code = 1) : std::runtime_error(message), exitCode(code) {}
    int exitCode;
};

// Options after the positional arguments: "--name value", "--flag"; repeatable options collect.
class Options {
public:
    // `valued`: options that take a value; `flags`: options without one.
    Options(const std::vector<std::string>& args, size_t positionalCount, const std::vector<std::string>& valued,
            const std::vector<std::string>& flags, const char* usage);
    const std::string& positional(size_t i) const { return positional_[i]; }
    bool has(const std::string& name) const;
    std::string value(const std::string& name, const std::string& fallback = "") const;  // the last one given
    std::vector<std::string> values(const std::string& name) const;                      // all, in order

private:
    std::vector<std::string> positional_;
    std::vector<std::pair<std::string, std::string>> given_;
};

// "ID=TEXT" of an option such as --set ID=VALUE (`form` names the form in the error).
std::pair<int32_t, std::string> parseAssignment(const std::string& text, const char* option, const char* form);

std::string jsonString(const std::string& text);
std::string formatNumber(double value);  // shortest text that reads back to the same double
int64_t parseInteger(const std::string& text, int64_t minimum, int64_t maximum, const std::string& what);

struct Size {
    int32_t width = 0, height = 0;
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
    bool operator<(const Size& o) const { return width != o.width ? width < o.width : height < o.height; }
};
std::string sizeText(Size s);  // "WxH"
// WxH, bounded (each side up to 16384, a frame up to 1 GiB); `what` names the option in the error.
Size parseSize(const std::string& text, const std::string& what = "--size");

// fxhost render --rate NUM/DEN (or NUM).
struct Rate {
    int32_t num = 25, den = 1;
};
Rate parseRate(const std::string& text);

// fxhost render --clock "YYYY-MM-DD HH:MM:SS": a local date and time, checked field by field.
struct LocalClock {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
LocalClock parseClock(const std::string& text);
