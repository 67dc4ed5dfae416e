/*
 * Turns the text of a saved script call into a function name and literal arguments, and those
 * arguments into the value records a filter's script function takes. Parser walks the text once
 * with a single cursor, each step consuming what it recognises and failing with a short reason at
 * the first thing it does not. parseScriptCall wraps it with a length limit. scriptArgRecords
 * matches the parsed arguments against an argument-kind string, converting numbers between kinds
 * and copying strings into storage the records own, and scriptBlock builds the saved form of a
 * call.
 */
#include "bridge/filter_script.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bridge/effects_params.h"

namespace {

class Parser {
public:
    explicit Parser(std::string_view t) : t_(t) {}

    // Reads the whole text as one call. Any characters left over, other than blanks and one ';',
    // make it fail, so `Set(1) x` is refused.
    bool call(ScriptCall& c, std::string& error) {
        blanks();
        const size_t start = at_;
        while (at_ < t_.size() && (isalnum(uint8_t(t_[at_])) || t_[at_] == '_')) ++at_;
        // The name is letters, digits and '_', not starting with a digit, so `2f(1)` and `(1)`
        // both fail here.
        if (at_ == start || isdigit(uint8_t(t_[start]))) return fail(error, "no function name");
        c.name.assign(t_.substr(start, at_ - start));
        blanks();
        if (!take('(')) return fail(error, "no '(' after the function name");
        blanks();
        if (!take(')')) {
            for (;;) {
                // Checked before each argument is read, so a call holds at most kScriptArgsMax
                // arguments and the 65th fails.
                if (c.args.size() == kScriptArgsMax) return fail(error, "too many arguments");
                ScriptArg a;
                if (!argument(a, error)) return false;
                c.args.push_back(std::move(a));
                blanks();
                if (take(')')) break;
                if (!take(',')) return fail(error, "no ',' or ')' after an argument");
                blanks();
            }
        }
        blanks();
        // The ';' is optional, and a second one is left over and refused below.
        take(';');
        blanks();
        if (at_ != t_.size()) return fail(error, "text after the call");
        return true;
    }

private:
    bool fail(std::string& error, const char* why) {
        error = why;
        return false;
    }
    void blanks() {
        while (at_ < t_.size() && (t_[at_] == ' ' || t_[at_] == '\t' || t_[at_] == '\r' || t_[at_] == '\n')) ++at_;
    }
    bool take(char c) {
        if (at_ < t_.size() && t_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    bool argument(ScriptArg& a, std::string& error) {
        bool negative = false;
        // Each '-' flips the sign and may be followed by blanks, so `- -3` and `--3` are both 3.
        while (take('-')) {
            negative = !negative;
            blanks();
        }
        // A 'U' counts as a string prefix only when a quote follows at once. Otherwise the word
        // goes to number() and fails there, since it does not start with a digit.
        if (at_ < t_.size() && (t_[at_] == '"' || (t_[at_] == 'U' && at_ + 1 < t_.size() && t_[at_ + 1] == '"'))) {
            if (negative) return fail(error, "a negated string");
            return string(a, error);
        }
        return number(a, negative, error);
    }

    bool string(ScriptArg& a, std::string& error) {
        // In a U"..." string a backslash is an ordinary character, so such a string cannot contain
        // a quote.
        const bool raw = take('U');
        take('"');
        a.kind = ScriptArg::Kind::String;
        while (at_ < t_.size() && t_[at_] != '"') {
            char c = t_[at_++];
            // Together with the \x check below, this keeps a string from holding a NUL, whether
            // written directly or as \x00.
            if (c == '\0') return fail(error, "a NUL in a string");
            if (c == '\\' && !raw) {
                // A backslash as the last character ends the loop, and the missing closing quote
                // then fails the string.
                if (at_ >= t_.size()) break;
                c = t_[at_++];
                // An escaped quote or backslash falls to default and is kept as it is, and the
                // loop does not take that quote as the end of the string.
                switch (c) {
                    case 'a': c = '\a'; break;
                    case 'b': c = '\b'; break;
                    case 'f': c = '\f'; break;
                    case 'n': c = '\n'; break;
                    case 'r': c = '\r'; break;
                    case 't': c = '\t'; break;
                    case 'v': c = '\v'; break;
                    case 'x': {
                        int v = 0, digits = 0;
                        // At most two hex digits are read, so `\x414` gives 'A' followed by '4'.
                        while (digits < 2 && at_ < t_.size() && isxdigit(uint8_t(t_[at_]))) {
                            const char h = t_[at_++];
                            v = v * 16 + (isdigit(uint8_t(h)) ? h - '0' : (tolower(uint8_t(h)) - 'a' + 10));
                            ++digits;
                        }
                        if (digits == 0 || v == 0) return fail(error, "a bad \\x escape");
                        c = char(v);
                        break;
                    }
                    default: break;  // the character itself
                }
            }
            a.text.push_back(c);
        }
        if (!take('"')) return fail(error, "a string without its closing quote");
        return true;
    }

    bool number(ScriptArg& a, bool negative, std::string& error) {
        const size_t start = at_;
        // The word runs over letters, digits and '.', and over a '+' or '-' only right after an
        // 'e' or 'E' of a word not starting with 0x. So `1e-3` is one word, while `0x1e-3` stops
        // before the '-' (there the 'e' is a hex digit) and the '-' then fails the call as text
        // between arguments.
        while (at_ < t_.size() && (isalnum(uint8_t(t_[at_])) || t_[at_] == '.' ||
                                   ((t_[at_] == '+' || t_[at_] == '-') && at_ > start &&
                                    (t_[at_ - 1] == 'e' || t_[at_ - 1] == 'E') &&
                                    !(t_.substr(start, 2) == "0x" || t_.substr(start, 2) == "0X"))))
            ++at_;
        const std::string word(t_.substr(start, at_ - start));
        // Only a digit or '.' may begin a number, which refuses bare words such as `abc` or
        // `true`.
        if (word.empty() || !(isdigit(uint8_t(word[0])) || word[0] == '.')) return fail(error, "a bad argument");
        const bool hex = word.size() > 1 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
        // A '.', 'e' or 'E' makes a double, except in hex words, where 'e' is a digit: `0x1E` is
        // the integer 30.
        if (!hex && word.find_first_of(".eE") != std::string::npos) {
            char* end = nullptr;
            errno = 0;
            const double d = std::strtod(word.c_str(), &end);
            // The whole word must convert and stay finite. `1.5e` leaves the 'e' unread and
            // `1e999` gives infinity, and both fail.
            if (*end != '\0' || !std::isfinite(d)) return fail(error, "a bad number");
            a.kind = ScriptArg::Kind::Double;
            a.real = negative ? -d : d;
            return true;
        }
        char* end = nullptr;
        errno = 0;
        // A leading 0 selects octal, so `010` is 8 and `09` fails on the 9, while `0` alone is
        // still zero.
        const unsigned long long v = std::strtoull(word.c_str(), &end, hex ? 16 : (word[0] == '0' ? 8 : 10));
        // `0x` with no digits is refused, and ERANGE refuses values above 2^64-1.
        if (*end != '\0' || errno == ERANGE || (hex && word.size() == 2)) return fail(error, "a bad number");
        a.integer = int64_t(v);
        // The negation is done in unsigned arithmetic, so it is defined for every value: `-5`
        // gives v 5 and integer -5.
        if (negative) a.integer = int64_t(0ull - v);
        // The kind follows the magnitude before the sign, so `-2147483648` (v 2147483648) becomes
        // Int64 while `2147483647` stays Int.
        a.kind = v > 0x7FFFFFFFull ? ScriptArg::Kind::Int64 : ScriptArg::Kind::Int;
        return true;
    }

    std::string_view t_;
    size_t at_ = 0;
};

}  // namespace

bool parseScriptCall(std::string_view text, ScriptCall& call, std::string& error) {
    // The call is reset first, so a failed parse never leaves a previous call's name or arguments
    // in it.
    call = ScriptCall{};
    if (text.size() > kScriptTextMax) {
        error = "longer than 4096 characters";
        return false;
    }
    return Parser(text).call(call, error);
}

std::vector<uint8_t> scriptBlock(std::string_view callText) {
    std::string text(kScriptBlockMark);
    text.append(callText);
    // The +1 takes in the NUL that c_str() puts after the text, giving the block its terminating
    // byte.
    return std::vector<uint8_t>(text.c_str(), text.c_str() + text.size() + 1);
}

bool scriptArgRecords(const char* argKinds, const ScriptCall& call, ScriptArgRecords& records) {
    records = ScriptArgRecords{};
    if (argKinds == nullptr) return false;
    // strnlen stops after kScriptArgsMax + 1 characters, so an unterminated or overlong list is
    // not read any further.
    const size_t kinds = strnlen(argKinds, kScriptArgsMax + 1);
    size_t k = 0;
    bool rest = false;  // '.': any number of further arguments of any kind
    for (const ScriptArg& a : call.args) {
        char want = 'v';
        if (!rest) {
            // A '.' is not consumed. It sets rest, and this argument and every later one are taken
            // as 'v'.
            if (k < kinds && argKinds[k] == '.') rest = true;
            else if (k >= kinds) return false;
            else want = argKinds[k++];
        }
        ScriptValue v{};
        const bool numeric = a.kind != ScriptArg::Kind::String;
        const double asReal = a.kind == ScriptArg::Kind::Double ? a.real : double(a.integer);
        // A double beyond the 64-bit range gives no integer (refused below); the conversion itself
        // stays defined for any value.
        const int64_t asInteger = a.kind == ScriptArg::Kind::Double ? truncateToInt64(a.real) : a.integer;
        // Outside about ±9.2e18 a double has no 64-bit integer, so such an argument is refused
        // unless it goes to a double or to any value.
        if (a.kind == ScriptArg::Kind::Double && !(a.real > -9.2e18 && a.real < 9.2e18) && want != 'd' && want != 'v')
            return false;
        switch (want) {
            case 'i':
                if (!numeric) return false;
                v.type = kScriptInt;
                // Keeps the low 32 bits of the 64-bit value, so 4294967301 gives 5.
                v.i = int32_t(uint32_t(uint64_t(asInteger)));
                break;
            case 'l':
                if (!numeric) return false;
                v.type = kScriptInt64;
                v.l = asInteger;
                break;
            case 'd':
                if (!numeric) return false;
                v.type = kScriptDouble;
                v.d = asReal;
                break;
            case 's':
            case 'v':
                if (a.kind == ScriptArg::Kind::String) {
                    // The text is copied into a buffer of its own, and the value points at a
                    // pointer to that buffer. Both are moved into records, whose unique_ptrs keep
                    // the heap addresses fixed as the vectors grow, so v.s stays valid as long as
                    // records does.
                    auto text = std::make_unique<char[]>(a.text.size() + 1);
                    std::memcpy(text.get(), a.text.c_str(), a.text.size() + 1);
                    auto handle = std::make_unique<char*>(text.get());
                    v.type = kScriptString;
                    v.s = handle.get();
                    records.texts.push_back(std::move(text));
                    records.handles.push_back(std::move(handle));
                } else if (want == 's') {
                    return false;
                } else if (a.kind == ScriptArg::Kind::Int) {
                    v.type = kScriptInt;
                    // An Int argument fits 32 bits, since number() chooses Int only for magnitudes
                    // up to 0x7FFFFFFF.
                    v.i = int32_t(a.integer);
                } else if (a.kind == ScriptArg::Kind::Int64) {
                    v.type = kScriptInt64;
                    v.l = a.integer;
                } else {
                    v.type = kScriptDouble;
                    v.d = a.real;
                }
                break;
            default: return false;
        }
        records.values.push_back(v);
    }
    // For example, the list `is` with the call `(3)` stops at k 1 with 's' unmatched and fails,
    // while the list `i.` with `(3)` succeeds, because the '.' allows no further arguments as well
    // as more.
    if (!rest && k < kinds && argKinds[k] != '.') return false;  // arguments missing
    // The function gets at least one record, even for a call without arguments.
    if (records.values.empty()) records.values.push_back(ScriptValue{});
    return true;
}
