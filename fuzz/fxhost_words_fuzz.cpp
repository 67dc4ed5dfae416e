// Feeds arbitrary bytes through fxhost's command-line words: the bytes split at NUL bytes are
// `fxhost render`'s arguments (options, sizes, rates, numbers, dates, PNG name patterns, per-size
// output names), and the same bytes are a session file. A bad word is the one defined throw
// (FxhostError); whatever is accepted stays within its bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/fxhost/cli.h"
#include "host/fxhost/name_pattern.h"
#include "host/fxhost/session.h"

namespace {

// Traps on a broken bound, so the fuzzer reports it as a crash.
void check(bool holds) {
    if (!holds) __builtin_trap();
}

void checkSize(Size s) {
    check(s.width >= 1 && s.width <= 16384 && s.height >= 1 && s.height <= 16384);
    // The product is computed in 64 bits: 16384 x 16384 x 4 bytes is exactly 2^30, so the largest
    // accepted size just passes.
    check(uint64_t(s.width) * uint64_t(s.height) * 4 <= (uint64_t(1) << 30));
    const Size p = previewSize(s);
    // The preview must be at least 1 x 1, no wider than kPreviewMaxWidth and no taller than the
    // frame it previews.
    check(p.width >= 1 && p.width <= kPreviewMaxWidth && p.height >= 1 && p.height <= s.height);
    check(sizedName("out.raw", s).size() <= 8 + 12);
}

template <typename F>
void tryWord(F f) {
    try {
        f();
    } catch (const FxhostError& e) {
        check(e.exitCode == 2 || e.exitCode == 1);
    }
}

// Each option's value goes to that option's parser and its bounds are checked; every value,
// whatever the option, also goes through jsonString.
void words(const std::string& option, const std::string& value) {
    if (option == "size") tryWord([&] { checkSize(parseSize(value)); });
    if (option == "rate")
        tryWord([&] {
            const Rate r = parseRate(value);
            check(r.num >= 1 && r.den >= 1);
        });
    if (option == "frames" || option == "preview-every") tryWord([&] { check(parseFrameCount(value, option) >= 1); });
    if (option == "origin") tryWord([&] { parseOrigin(value, option); });
    if (option == "pitch-pad") tryWord([&] { check(parsePitchPad(value, option) <= 65536); });
    if (option == "clock")
        tryWord([&] {
            const LocalClock c = parseClock(value);
            check(c.month >= 1 && c.month <= 12 && c.day >= 1 && c.day <= 31);
        });
    if (option == "set" || option == "opaque") tryWord([&] { parseAssignment(value, "--set", "ID=VALUE"); });
    if (option == "out" || option == "in" || option == "preview-out")
        tryWord([&] {
            const NamePattern p(value, "--out");
            // Even for frame INT32_MAX, a name may grow by at most kMaxPatternWidth over the
            // pattern text, and the glob never grows.
            for (int64_t frame : {int64_t(0), int64_t(7), int64_t(INT32_MAX)})
                check(p.name(frame).size() <= value.size() + kMaxPatternWidth);
            check(p.glob().size() <= value.size());
            sizedName(value, {16384, 16384});
        });
    jsonString(value);
}

}  // namespace

// The bytes are split at every NUL, and the piece after the last NUL is also an argument, even
// when empty. So "a\0b" gives "a" and "b", and "a\0" gives "a" and "".
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    size_t start = 0;
    for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        args.push_back(bytes.substr(start, end - start));
    args.push_back(bytes.substr(start));

    tryWord([&] {
        // If the words do not parse as options, the throw is caught here and no value reaches
        // words.
        const Options options(args, 2, kRenderValuedOptions, kRenderFlags, "fxhost render PLUGIN EFFECT ...");
        for (const std::string& name : kRenderValuedOptions)
            for (const std::string& value : options.values(name)) words(name, value);
    });
    tryWord([&] {
        // The same bytes are read as a session file, and every clip it yields must keep its size,
        // frame count and padding within bounds.
        for (const ClipSpec& clip : parseSession(bytes, "fuzz/session.txt")) {
            checkSize(clip.size);
            check(clip.frames >= 0 && clip.frames <= kMaxClipFrames && clip.pitchPad >= 0 && clip.pitchPad <= 65536);
        }
    });
    return 0;
}
