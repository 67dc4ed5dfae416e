/*
 * Parses a file name holding at most one frame-number conversion and builds names from it. The
 * constructor splits the text around the conversion into head and tail, records padding and width,
 * and throws on any other use of '%'. name puts the number between head and tail, and glob puts
 * '*' there. sizedName inserts a size tag before a name's extension.
 */
#include "host/fxhost/name_pattern.h"

#include <cctype>

NamePattern::NamePattern(const std::string& text, const char* option) : text_(text) {
    const size_t p = text.find('%');
    if (p == std::string::npos) return;
    auto refuse = [&]() {
        throw FxhostError(std::string(option) + " pattern must hold one %d, %Nd or %0Nd with N up to " +
                              std::to_string(kMaxPatternWidth) + ": " + text,
                          2);
    };
    size_t q = p + 1;
    // A '0' right after '%' asks for zero padding, but a digit must still follow, so "%0d" is
    // refused below.
    if (q < text.size() && text[q] == '0') {
        zeroPad_ = true;
        ++q;
    }
    int width = 0;
    size_t digits = 0;
    while (q < text.size() && std::isdigit(static_cast<unsigned char>(text[q]))) {
        // A third digit is refused before width can grow, so width stays under 100 until it is
        // compared with kMaxPatternWidth.
        if (++digits > 2) refuse();
        width = width * 10 + (text[q] - '0');
        ++q;
    }
    // Example: "f%04d.png" gives p=1, zero padding, width 4 and q on the 'd'. The head is "f" and
    // the tail is ".png". Any later '%' is refused.
    if (q >= text.size() || text[q] != 'd' || width > kMaxPatternWidth || (zeroPad_ && digits == 0) ||
        text.find('%', q) != std::string::npos)
        refuse();
    width_ = width;
    head_ = text.substr(0, p);
    tail_ = text.substr(q + 1);
    numbered_ = true;
}

std::string NamePattern::name(int64_t frame) const {
    if (!numbered_) return text_;
    // The magnitude of a negative frame is taken in unsigned arithmetic, so INT64_MIN does not
    // overflow.
    const std::string digits = std::to_string(frame < 0 ? -(frame + 1) + uint64_t(1) : uint64_t(frame));
    const size_t length = digits.size() + (frame < 0 ? 1 : 0);
    // The minus sign counts toward the width. With %05d, frame -7 gives "-0007"; with %5d it gives
    // "   -7".
    const size_t fill = length < size_t(width_) ? size_t(width_) - length : 0;
    std::string out = head_;
    if (!zeroPad_) out.append(fill, ' ');
    if (frame < 0) out += '-';
    if (zeroPad_) out.append(fill, '0');
    out += digits;
    out += tail_;
    return out;
}

std::string NamePattern::glob() const { return numbered_ ? head_ + "*" + tail_ : text_; }

std::string sizedName(const std::string& name, Size size) {
    const size_t slash = name.find_last_of("/\\");
    const size_t dot = name.find_last_of('.');
    // Example: with "dir.v/out" the only dot lies before the name, so the tag is appended at the
    // end, giving "dir.v/out-64x48".
    const size_t start = slash == std::string::npos ? 0 : slash + 1;  // a leading dot starts no extension
    const bool hasExtension = dot != std::string::npos && dot > start;
    std::string tag(1, '-');
    tag += sizeText(size);
    std::string out = name;
    out.insert(hasExtension ? dot : out.size(), tag);
    return out;
}
