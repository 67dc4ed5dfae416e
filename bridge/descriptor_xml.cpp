/*
 * Elements are found by plain text search, not by a grammar: each level is scanned for a tag, its
 * matching end tag and the content between them. XmlParser::walk hands that content to a deeper
 * walk when it holds a '<'. Positions are int32 indices into the current window, and ranges
 * include both ends. The tokenizer is reset on every step to the text after the previous element,
 * so its positions stay relative to that shorter window. Declarations and comments are skipped at
 * every level, recognised by the prefix of their name.
 */
#include "bridge/descriptor_xml.h"

#include <stdexcept>

namespace {
bool startsWith(const std::wstring& s, const wchar_t* prefix) { return s.rfind(prefix, 0) == 0; }
bool passedOver(const std::wstring& name) { return startsWith(name, L"?xml") || startsWith(name, L"!--"); }
}  // namespace

bool XmlTokenizer::reset(const wchar_t* window, int32_t length) {
    if (window == nullptr || length < 1) return false;
    window_ = window;
    length_ = length;
    position_ = 0;
    return true;
}

std::wstring XmlTokenizer::text(XmlRange r) const {
    const int32_t n = r.length();
    return n > 0 ? std::wstring(window_ + r.a, size_t(n)) : std::wstring();
}

int32_t XmlTokenizer::find(const std::wstring& what, int32_t from, int32_t limit) const {
    const auto m = int32_t(what.size());
    if (from < 0) from = 0;
    // A match must lie wholly before limit, since i + m <= limit.
    for (int32_t i = from; i + m <= limit; ++i) {
        int32_t k = 0;
        while (k < m && window_[i + k] == what[size_t(k)]) ++k;
        if (k == m) return i;
    }
    return -1;
}

bool XmlTokenizer::next() {
    const int32_t p = position_;
    tag_ = {p, p};
    endTag_ = {p, p};
    const int32_t lt = find(L"<", p, length_);
    if (lt < 0) return false;
    const int32_t gt = find(L">", lt, length_);
    if (gt < 0) return false;
    tag_ = {lt, gt};
    selfClosing_ = gt - 1 > lt && window_[gt - 1] == L'/';

    // The name runs to the tag's end, or to just before the first space.
    name_ = {lt + 1, selfClosing_ ? gt - 2 : gt - 1};
    for (int32_t i = name_.a; i <= name_.b; ++i) {
        if (window_[i] == L' ') {
            name_.b = i - 1;
            break;
        }
    }
    const int32_t tagLength = gt - lt + 1;
    const int32_t nameLength = name_.length();
    // A gap of at most 3 between tag and name leaves room only for '<', '>' and a '/' or a space;
    // for <a/> the tag is 4 long and the name 1, so there are no attributes.
    if (nameLength == 0 || (tagLength - nameLength >= 0 && tagLength - nameLength <= 3)) attributes_ = {};
    else attributes_ = {name_.b + 2, selfClosing_ ? gt - 2 : gt - 1};

    const std::wstring elementName = name();
    if (selfClosing_ || passedOver(elementName)) {
        content_ = {};
        position_ = gt + 1;
        return true;
    }

    const std::wstring endText = L"</" + elementName + L">";
    const std::wstring openText = L"<" + elementName + L">";
    int32_t e = find(endText, gt, length_);
    // A missing end tag ends this level's walk, so its later siblings are not reported.
    if (e < 0) return false;
    // Inner elements of the same name, written without attributes, move the end further.
    for (int32_t s = gt;;) {
        const int32_t c = find(openText, s, e);
        if (c < 0) break;
        // For <a><a>x</a></a> the first end found is at 7; the inner opener at 3 moves it to 11,
        // giving the content <a>x</a>.
        e = find(endText, e + 1, length_);
        if (e < 0) return false;
        s = c + 1;
    }
    const auto endLength = int32_t(endText.size());
    endTag_ = {e, e + endLength - 1};
    content_ = {gt + 1, e - 1};
    const int32_t after = find(L"<", e + endLength, length_);
    // Without a following '<' the position rests on the end tag's last character, so the next step
    // finds no '<' and the level ends.
    position_ = after >= 0 ? after : endTag_.b;
    return true;
}

bool XmlParser::parse(const wchar_t* text, int32_t length) {
    if (text == nullptr || length < 1) return false;
    text_.assign(text, size_t(length));
    walk(text_.data(), length, 0);
    return true;
}

void XmlParser::walk(const wchar_t* window, int32_t length, int depth) {
    if (depth >= kMaxDepth) return;
    XmlTokenizer level;
    // Each step resets the tokenizer to what follows the previous element; reset fails once
    // nothing is left.
    while (level.reset(window, length) && level.next()) {
        const std::wstring name = level.name();
        if (!passedOver(name)) {
            const XmlRange content = level.contentRange();
            const std::wstring value = level.content();
            // Content without a '<' makes a leaf reported with its text as value; otherwise the
            // content is walked one level deeper, between foundNode and endNode.
            if (level.selfClosing() || value.find(L'<') == std::wstring::npos) {
                if (!name.empty() && callbacks_) callbacks_->foundElement(name, value, level.attributes());
            } else {
                const std::wstring attributes = level.attributes();
                if (!name.empty() && callbacks_) callbacks_->foundNode(name, attributes);
                walk(level.window() + content.a, content.length(), depth + 1);
                if (callbacks_) callbacks_->endNode(name, attributes);
            }
        }
        window = level.remainingWindow();
        length = level.remainingLength();
    }
}

std::wstring attributeValue(const std::wstring& attributes, const std::wstring& name) {
    const size_t p = attributes.find(name);
    if (p == std::wstring::npos) return std::wstring();
    // The two characters passed over are the =" of id="3"; the value then ends before the closing
    // quote.
    const size_t s = p + name.size() + 2;
    if (s > attributes.size()) {
        std::string narrow;
        // The message is narrow text, so characters beyond ASCII show as '?'.
        for (wchar_t c : name) narrow.push_back(c < 0x80 ? char(c) : '?');
        throw std::out_of_range("the attribute \"" + narrow + "\" has no value");
    }
    const std::wstring rest = attributes.substr(s);
    const size_t k = rest.find(L' ');
    // For id="3" x="4" the rest is 3" x="4", the space is at 2, and the value is 3.
    if (k != std::wstring::npos && k > 0) return rest.substr(0, k - 1);
    return rest.empty() ? rest : rest.substr(0, rest.size() - 1);
}
