#pragma once
// The descriptor reader's small XML walker. It accepts a deliberately narrow language, defined by
// the algorithms below and not by XML: descriptors in use depend on its exact readings.
//
// The walk reads the text once, depth first, and reports each element: one with child elements
// through foundNode/endNode, one without through foundElement. No tree is built.
#include <cstdint>
#include <string>

class XmlCallbacks {
public:
    virtual void foundNode(const std::wstring& name, const std::wstring& attributes) = 0;
    virtual void foundElement(const std::wstring& name, const std::wstring& value, const std::wstring& attributes) = 0;
    virtual void endNode(const std::wstring& name, const std::wstring& attributes) = 0;

protected:
    ~XmlCallbacks() = default;
};

// A range of positions (a, b), both ends inclusive; empty when either end is -1 or a > b.
struct XmlRange {
    int32_t a = -1, b = -1;
    int32_t length() const { return (a >= 0 && b >= 0 && a <= b) ? b - a + 1 : 0; }
};

// Finds the elements of one nesting level, one after the other.
class XmlTokenizer {
public:
    bool reset(const wchar_t* window, int32_t length);
    bool next();
    std::wstring name() const { return text(name_); }
    std::wstring attributes() const { return text(attributes_); }
    std::wstring content() const { return text(content_); }
    bool selfClosing() const { return selfClosing_; }
    XmlRange contentRange() const { return content_; }
    const wchar_t* window() const { return window_; }
    // The text after the element just read.
    const wchar_t* remainingWindow() const { return window_ + position_; }
    int32_t remainingLength() const { return length_ - position_; }

private:
    std::wstring text(XmlRange r) const;
    // First occurrence of `what` at or after `from` that ends before `limit`; -1 when none.
    int32_t find(const std::wstring& what, int32_t from, int32_t limit) const;

    const wchar_t* window_ = nullptr;
    int32_t length_ = 0;
    int32_t position_ = 0;
    XmlRange tag_, endTag_, name_, attributes_, content_;
    bool selfClosing_ = false;
};

class XmlParser {
public:
    // Deeper levels are not walked: their elements are passed over like text.
    static constexpr int kMaxDepth = 64;

    void setCallbacks(XmlCallbacks* callbacks) { callbacks_ = callbacks; }
    // False, with nothing reported, for null text or a length below 1.
    bool parse(const wchar_t* text, int32_t length);

private:
    void walk(const wchar_t* window, int32_t length, int depth);

    XmlCallbacks* callbacks_ = nullptr;
    std::wstring text_;
};

// The value of one attribute, looked up by a plain substring search of its name (so a name found
// inside an earlier attribute is found there). The two characters after the name are passed over;
// the value ends before the character preceding the first space after them, or before the text's
// last character. Throws std::out_of_range when fewer than two characters follow the name.
std::wstring attributeValue(const std::wstring& attributes, const std::wstring& name);
