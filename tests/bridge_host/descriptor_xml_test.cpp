// The descriptor's XML walker: what it reports for each shape of text, and attributeValue.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "bridge/descriptor_xml.h"

namespace {

// Records the reports as one line: N(name|attrs) E(name|value|attrs) /(name|attrs).
class Recorder final : public XmlCallbacks {
public:
    // Accumulates every callback in call order: N for an element reported with children, E for a
    // leaf with its text value, and / for each end report.
    std::wstring log;
    void foundNode(const std::wstring& n, const std::wstring& a) override { log += L"N(" + n + L"|" + a + L")"; }
    void foundElement(const std::wstring& n, const std::wstring& v, const std::wstring& a) override {
        log += L"E(" + n + L"|" + v + L"|" + a + L")";
    }
    void endNode(const std::wstring& n, const std::wstring& a) override { log += L"/(" + n + L"|" + a + L")"; }
};

// Runs the parser over the whole text, with its length given explicitly, and returns what the
// callbacks recorded.
std::wstring walk(const std::wstring& text) {
    Recorder r;
    XmlParser parser;
    parser.setCallbacks(&r);
    parser.parse(text.data(), int32_t(text.size()));
    return r.log;
}

struct WalkCase {
    const wchar_t* what;
    const wchar_t* text;
    const wchar_t* expected;
};

// The expected strings use the Recorder format, and an element's attributes come again at its end
// report. Once a level ends early, its remaining siblings go unreported, while the walk resumes
// after the parent.
const WalkCase kWalkCases[] = {
    {L"last child at the end tag does not stop the siblings", L"<a><b/></a><c/>", L"N(a|)E(b||)/(a|)E(c||)"},
    {L"leaf value keeps its spaces", L"<SnglInst> 1 </SnglInst>", L"E(SnglInst| 1 |)"},
    {L"a tab does not end a name", L"<Param\tid=\"1\" x=\"2\"/>", L"E(Param\tid=\"1\"||x=\"2\")"},
    {L"tag of 4 characters has no attributes", L"<a ></a>", L"E(a||)"},
    {L"self-closing tag with a space has empty attributes", L"<a />", L"E(a||)"},
    {L"attributes of a node and of a leaf", L"<n k=\"v\"><l x=\"1\">t</l></n>",
     L"N(n|k=\"v\")E(l|t|x=\"1\")/(n|k=\"v\")"},
    {L"nested same name without attributes", L"<x><x><y/></x></x><z/>", L"N(x|)N(x|)E(y||)/(x|)/(x|)E(z||)"},
    {L"nested same name with attributes ends the level", L"<r><x><x y=\"1\"><w/></x></x><z/></r>",
     L"N(r|)N(x|)/(x|)/(r|)"},
    {L"comment ends at the first >", L"<!-- a > b --><c/>", L"E(c||)"},
    {L"declaration passed over", L"<?xml version=\"1.0\"?>\n<a/>", L"E(a||)"},
    {L"document type ends the reading", L"<!DOCTYPE d>\n<a/>", L""},
    {L"entity stays as written", L"<v>&lt;</v>", L"E(v|&lt;|)"},
    {L"a < in a value makes a node", L"<v>1 < 2</v>", L"N(v|)/(v|)"},
    {L"text between children is lost", L"<a>x<b/>y<c>1</c>z</a>", L"N(a|)E(b||)E(c|1|)/(a|)"},
    {L"unfinished element ends the level, walk goes on after the parent", L"<p><a/><b><c/></p><q/>",
     L"N(p|)E(a||)/(p|)E(q||)"},
    {L"no > after <", L"<a", L""},
    {L"empty name: no foundNode, but endNode", L"<><b/></>", L"E(b||)/(|)"},
    {L"stray end tag ends the level", L"<a/></x><b/>", L"E(a||)"},
    {L"no element at all", L"just text", L""},
    {L"element names are case-sensitive", L"<A></a><b/>", L""},
};

TEST(DescriptorXml, WalkReportsElementsAsTheAlgorithmReadsThem) {
    for (const WalkCase& c : kWalkCases) {
        SCOPED_TRACE(std::string(c.what, c.what + wcslen(c.what)));
        EXPECT_EQ(walk(c.text), c.expected);
    }
}

// parse returns false for a null pointer or a zero length without calling back, so the log holds
// only the third call's report.
TEST(DescriptorXml, ParseRefusesEmptyInputAndReportsNothing) {
    Recorder r;
    XmlParser parser;
    parser.setCallbacks(&r);
    EXPECT_FALSE(parser.parse(nullptr, 5));
    EXPECT_FALSE(parser.parse(L"<a/>", 0));
    EXPECT_TRUE(parser.parse(L"<a/>", 4));
    EXPECT_EQ(r.log, L"E(a||)");
}

// 5000 nested levels are far beyond kMaxDepth, and the walk must stop descending there rather than
// recurse through them all.
TEST(DescriptorXml, DeepNestingIsBoundedWithoutExhaustingTheStack) {
    std::wstring text;
    for (int i = 0; i < 5000; ++i) text += L"<a>";
    text += L"<b/>";
    for (int i = 0; i < 5000; ++i) text += L"</a>";
    const std::wstring log = walk(text);
    // Levels beyond the limit are not walked; every opened level is closed.
    size_t opened = 0, closed = 0;
    // Counts occurrences by searching again from one past each match.
    for (size_t p = 0; (p = log.find(L"N(a|)", p)) != std::wstring::npos; ++p) ++opened;
    for (size_t p = 0; (p = log.find(L"/(a|)", p)) != std::wstring::npos; ++p) ++closed;
    // Exactly kMaxDepth levels are opened, each is closed, and the leaf b below them is never
    // reported.
    EXPECT_EQ(opened, size_t(XmlParser::kMaxDepth));
    EXPECT_EQ(closed, opened);
    EXPECT_EQ(log.find(L"E(b"), std::wstring::npos);
}

struct AttributeCase {
    const wchar_t* attributes;
    const wchar_t* name;
    const wchar_t* expected;
};

// attributeValue finds the first plain occurrence of the name and skips it plus two characters,
// taken as =". It then returns the text up to the next space or the end, minus its last character,
// taken as the closing quote. In a="xy z", the value starts at x, the space is two characters on,
// so "x" is returned.
const AttributeCase kAttributeCases[] = {
    {L"id=\"12\" offset=\"0004\"", L"offset", L"0004"},
    {L"id=\"12\" offset=\"0004\"", L"id", L"12"},
    {L"offset=\"0004\"", L"id", L""},
    {L"a=\"x y\"", L"a", L""},  // cut at the space, losing the character before it
    {L"a=\"xy z\" b=\"1\"", L"a", L"x"},
    {L"name=\"width\" id=\"3\"", L"id", L""},   // found inside the earlier value
    {L"width=\"5\" id=\"3\"", L"id", L"=\"5"},  // found inside the earlier name
    {L"a=\"1\"", L"a", L"1"},
    {L"a=\"\"", L"a", L""},
    {L"a=\"1\"  b=\"2\"", L"a", L"1"},
    {L"a='1'", L"a", L"1"},  // the quotation marks are not checked
    {L"a=\"&amp;\"", L"a", L"&amp;"},
};

TEST(DescriptorXml, AttributeValueFollowsItsPlainSubstringRule) {
    for (const AttributeCase& c : kAttributeCases) {
        SCOPED_TRACE(std::string(c.attributes, c.attributes + wcslen(c.attributes)));
        EXPECT_EQ(attributeValue(c.attributes, c.name), c.expected);
    }
}

// The value starts two characters after the name. A start beyond the end of the text throws, a
// start exactly at the end gives "", and an absent name gives "".
TEST(DescriptorXml, AttributeNameTooCloseToTheEndThrows) {
    EXPECT_THROW(attributeValue(L"x a", L"a"), std::out_of_range);   // text ends at the name
    EXPECT_THROW(attributeValue(L"x a=", L"a"), std::out_of_range);  // text ends at the "="
    EXPECT_EQ(attributeValue(L"x a=\"", L"a"), L"");                 // exactly two characters
    EXPECT_EQ(attributeValue(L"", L"a"), L"");
}

}  // namespace
