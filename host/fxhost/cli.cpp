/*
 * Turns fxhost's command-line words into checked values. Options splits the arguments once into
 * positional words and name/value pairs, kept in the order given, and its lookups scan those
 * pairs. The integer, size, rate and date parsers throw FxhostError with exit code 2 and a
 * one-line message naming the option, so callers catch a single type. jsonString and formatNumber
 * produce text for the commands' JSON and number output.
 */
#include "host/fxhost/cli.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

Options::Options(const std::vector<std::string>& args, size_t positionalCount, const std::vector<std::string>& valued,
                 const std::vector<std::string>& flags, const char* usage) {
    auto contains = [](const std::vector<std::string>& list, const std::string& s) {
        return std::find(list.begin(), list.end(), s) != list.end();
    };
    // Error messages quote only the usage text up to its first newline, or all of it when there is
    // none.
    std::string firstUsageLine(usage, std::find(usage, usage + std::strlen(usage), '\n'));
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A word counts as an option only when something follows the two dashes, so "--" and "-"
        // are positional words; options may stand before, between or after the positional ones.
        if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            std::string name = a.substr(2);
            if (contains(valued, name)) {
                if (i + 1 >= args.size()) throw FxhostError("option " + a + " needs a value", 2);
                // The pre-increment consumes the value so the loop does not read it again; the
                // value is taken even if it starts with "--".
                given_.emplace_back(name, args[++i]);
            } else if (contains(flags, name)) {
                given_.emplace_back(name, "");
            } else {
                throw FxhostError("unknown option " + a + " (usage: " + firstUsageLine + ")", 2);
            }
        } else if (positional_.size() < positionalCount) {
            positional_.push_back(a);
        } else {
            throw FxhostError("unexpected argument \"" + a + "\" (usage: " + firstUsageLine + ")", 2);
        }
    }
    if (positional_.size() < positionalCount) throw FxhostError("missing arguments (usage: " + firstUsageLine + ")", 2);
}

bool Options::has(const std::string& name) const {
    return std::any_of(given_.begin(), given_.end(), [&](const auto& g) { return g.first == name; });
}

// Scans every pair so the last one wins: --frames 5 --frames 7 gives "7"; with none given, the
// fallback.
std::string Options::value(const std::string& name, const std::string& fallback) const {
    std::string v = fallback;
    for (const auto& g : given_)
        if (g.first == name) v = g.second;
    return v;
}

std::vector<std::string> Options::values(const std::string& name) const {
    std::vector<std::string> v;
    for (const auto& g : given_)
        if (g.first == name) v.push_back(g.second);
    return v;
}

std::pair<int32_t, std::string> parseAssignment(const std::string& text, const char* option, const char* form) {
    // Splitting at the first '=' lets the value hold more: "3=a=b" gives {3, "a=b"}; an empty or
    // non-numeric id fails in parseInteger.
    const size_t eq = text.find('=');
    if (eq == std::string::npos)
        throw FxhostError(std::string(option) + " must be " + form + ", not \"" + text + "\"", 2);
    return {int32_t(parseInteger(text.substr(0, eq), INT32_MIN, INT32_MAX, std::string(option) + " id")),
            text.substr(eq + 1)};
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\u%04x", c);
                    out += hex;
                } else {
                    out += char(c);
                }
        }
    }
    return out + "\"";
}

std::string formatNumber(double value) {
    char text[32];
    // to_chars without a format gives the shortest text that reads back to the same double, such
    // as "0.1"; r.ptr marks its end.
    auto r = std::to_chars(text, text + sizeof text, value);
    return std::string(text, r.ptr);
}

int64_t parseInteger(const std::string& text, int64_t minimum, int64_t maximum, const std::string& what) {
    // errno is cleared so that an out-of-range value, which strtoll reports as ERANGE, is told
    // apart from a leftover error.
    errno = 0;
    char* end = nullptr;
    long long v = text.empty() ? 0 : std::strtoll(text.c_str(), &end, 10);
    // text.empty() is tested first because end stays null when strtoll is skipped; *end != 0
    // rejects trailing text such as "12px", while strtoll still accepts leading blanks and a sign.
    if (text.empty() || errno != 0 || *end != 0 || v < minimum || v > maximum)
        throw FxhostError(what + " must be a whole number from " + std::to_string(minimum) + " to " +
                              std::to_string(maximum) + ", not \"" + text + "\"",
                          2);
    return v;
}

std::string sizeText(Size s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

Size parseSize(const std::string& text, const std::string& what) {
    constexpr int32_t kMaxSide = 16384;
    constexpr uint64_t kMaxFrameBytes = uint64_t(1) << 30;
    // The first 'x' splits the sides, so "640x480x2" fails on the height text "480x2"; a capital X
    // is not a separator.
    size_t x = text.find('x');
    if (x == std::string::npos) throw FxhostError(what + " must be WxH, such as 640x480, not \"" + text + "\"", 2);
    Size s;
    s.width = int32_t(parseInteger(text.substr(0, x), 1, kMaxSide, what + " width"));
    s.height = int32_t(parseInteger(text.substr(x + 1), 1, kMaxSide, what + " height"));
    if (uint64_t(s.width) * uint64_t(s.height) * 4 > kMaxFrameBytes)
        throw FxhostError(what + " " + text + " is too large", 2);
    return s;
}

Rate parseRate(const std::string& text) {
    Rate r;
    const size_t slash = text.find('/');
    // Without a slash, substr(0, npos) is the whole text and the denominator stays 1: "30000/1001"
    // gives 30000 and 1001, "25" gives 25/1.
    r.num = int32_t(parseInteger(text.substr(0, slash), 1, 1000000, "--rate numerator"));
    r.den = slash == std::string::npos
                ? 1
                : int32_t(parseInteger(text.substr(slash + 1), 1, 1000000, "--rate denominator"));
    return r;
}

LocalClock parseClock(const std::string& text) {
    LocalClock c;
    char tail = 0;
    // The trailing %c makes sscanf return 7 when anything follows the seconds, so only exactly six
    // fields pass.
    bool parsed = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &c.year, &c.month, &c.day, &c.hour, &c.minute,
                              &c.second, &tail) == 6;
    // February holds 29 here and loses one day below in common years: 2023-02-29 fails against 28.
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = c.year % 4 == 0 && (c.year % 100 != 0 || c.year % 400 == 0);
    // !parsed and the month range are tested before kDays is indexed, so short-circuiting keeps
    // the index within 0 to 11.
    if (!parsed || c.year < 1970 || c.year > 2037 || c.month < 1 || c.month > 12 || c.day < 1 ||
        c.day > kDays[c.month - 1] - (c.month == 2 && !leap) || c.hour > 23 || c.minute > 59 || c.second > 59 ||
        c.hour < 0 || c.minute < 0 || c.second < 0)
        throw FxhostError(
            "--clock must be a date and time from 1970 to 2037 as \"YYYY-MM-DD HH:MM:SS\", not \"" + text + "\"", 2);
    return c;
}
