// The descriptors shipped with the filter: Filter.XML seeds a new effect with the "Real old cinema"
// look, and the StudioUI example maps its parameters onto the right fields.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "film_test_support.h"
#include "oldfilm/settings.h"

namespace {

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, and each test
// rejects that with ASSERT_FALSE.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The Init block's bytes: pairs of hexadecimal digits separated by white space.
std::vector<uint8_t> initBytes(const std::string& xml) {
    // The first opening tag and the first closing tag mark the block; the 6 skips the length of
    // "<Init>".
    const size_t begin = xml.find("<Init>"), end = xml.find("</Init>");
    EXPECT_NE(begin, std::string::npos);
    EXPECT_NE(end, std::string::npos);
    std::istringstream pairs(xml.substr(begin + 6, end - begin - 6));
    std::vector<uint8_t> bytes;
    std::string pair;
    while (pairs >> pair) bytes.push_back(static_cast<uint8_t>(std::stoul(pair, nullptr, 16)));
    return bytes;
}

// The filter writes the source's alpha into every pixel: its descriptors spare the bridge that pass.
void expectWritesSourceAlpha(const std::string& xml) {
    // Only this exact text counts, with the attribute written inline and the tag self-closing.
    EXPECT_NE(xml.find("<General WritesSourceAlpha=\"yes\"/>"), std::string::npos);
}

void expectSeedsRealOldCinema(const std::string& xml) {
    // The Init block must be exactly one OldFilmSettings record, and its bytes must equal
    // presetSettings(1) byte for byte.
    const std::vector<uint8_t> bytes = initBytes(xml);
    ASSERT_EQ(bytes.size(), sizeof(OldFilmSettings));
    const OldFilmSettings expected = presetSettings(1);
    EXPECT_EQ(std::memcmp(bytes.data(), &expected, sizeof expected), 0);
}

// FX_SOURCE_DIR is joined to the literal at compile time.
const std::string kDir = FX_SOURCE_DIR "/oldfilm/";

TEST(OldFilmDescriptor, ShippedDescriptorIsCustomUIWithItsGuidAndSeedsPreset1) {
    const std::string xml = readFile(kDir + "Filter.XML");
    ASSERT_FALSE(xml.empty());
    EXPECT_NE(xml.find("<EditorVDUB type=\"CustomUI\"/>"), std::string::npos);
    EXPECT_NE(xml.find("<Property subguid=\"5B0E6D2A-3C41-4F8E-9A7D-0C2F61E84B13\">"), std::string::npos);
    expectSeedsRealOldCinema(xml);
    expectWritesSourceAlpha(xml);
}

TEST(OldFilmDescriptor, StudioUIExampleMapsTheMainSettingsByOffset) {
    const std::string xml = readFile(kDir + "examples/StudioUI/Filter.XML");
    ASSERT_FALSE(xml.empty());
    EXPECT_NE(xml.find("<EditorVDUB type=\"StudioUI\"/>"), std::string::npos);
    expectSeedsRealOldCinema(xml);
    expectWritesSourceAlpha(xml);

    struct Mapping {
        int id;
        size_t offset;
        const char* hostType;
        const char* filterType;
    };
    // Order matters: the k-th Param found in the file is checked against expected[k].
    const Mapping expected[] = {
        {1, offsetof(OldFilmSettings, tintRed), "double", "float"},
        {2, offsetof(OldFilmSettings, tintGreen), "double", "float"},
        {3, offsetof(OldFilmSettings, tintBlue), "double", "float"},
        {4, offsetof(OldFilmSettings, lineCount), "integer", "integer"},
        {5, offsetof(OldFilmSettings, lineChance), "integer", "integer"},
        {6, offsetof(OldFilmSettings, spotCount), "integer", "integer"},
        {7, offsetof(OldFilmSettings, spotChance), "integer", "integer"},
        {8, offsetof(OldFilmSettings, noisePointsOn), "boolean", "byte"},
        {9, offsetof(OldFilmSettings, noisePointCount), "double", "float"},
        {10, offsetof(OldFilmSettings, noiseAmplitude), "integer", "integer"},
    };
    // Each attribute must appear in this order, and the offset must be written as four upper-case
    // hex digits, so offset="000C" means 12. A Param written any other way is not matched, and the
    // final count check then fails.
    const std::regex param(R"re(<Param id="(\d+)" offset="([0-9A-F]{4})" rtfx_type="(\w+)" vdub_type="(\w+)"/>)re");
    std::vector<Mapping> found;
    for (std::sregex_iterator it(xml.begin(), xml.end(), param), end; it != end; ++it) {
        const std::smatch& m = *it;
        // Stops before reading past the table when the file has more Params than expected.
        ASSERT_LT(found.size(), std::size(expected));
        const Mapping& e = expected[found.size()];
        EXPECT_EQ(std::stoi(m[1]), e.id);
        EXPECT_EQ(std::stoul(m[2], nullptr, 16), e.offset) << "id " << e.id;
        EXPECT_EQ(m[3].str(), e.hostType) << "id " << e.id;
        EXPECT_EQ(m[4].str(), e.filterType) << "id " << e.id;
        found.push_back(e);
    }
    // Catches a file that has fewer Params than the table.
    EXPECT_EQ(found.size(), std::size(expected));
}

}  // namespace
