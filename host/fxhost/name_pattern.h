#pragma once
// File names that carry a frame number, as fxhost render reads and writes PNG frames:
// "frame%04d.png" names frame 7 "frame0007.png". Portable, and bounded: at most one conversion, %d
// or %Nd / %0Nd with a width of at most kMaxPatternWidth digits, so that no name grows past what the
// pattern and a frame number need.
#include <cstdint>
#include <string>

#include "host/fxhost/cli.h"

inline constexpr int kMaxPatternWidth = 10;  // a 32-bit frame number has at most 10 digits

class NamePattern {
public:
    NamePattern() = default;
    // Throws FxhostError (exit code 2) naming `option` when the text holds a '%' that is not one
    // %d, %Nd or %0Nd.
    NamePattern(const std::string& text, const char* option);
    bool numbered() const { return numbered_; }
    const std::string& text() const { return text_; }
    std::string name(int64_t frame) const;  // the text itself when not numbered
    // The name with every frame number matched by '*' (for listing what a run may leave).
    std::string glob() const;

private:
    std::string text_, head_, tail_;
    bool numbered_ = false;
    bool zeroPad_ = false;
    int width_ = 0;
};

// "out.raw" with the size of the frames it holds: "out-64x48.raw" ("out" gives "out-64x48"); for a
// session whose frames come in several sizes, one file per size.
std::string sizedName(const std::string& name, Size size);
