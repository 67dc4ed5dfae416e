// The descriptor model: what each element sets, the defaults, the reading states, the choices for
// entries without defined values, and the file reading.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/descriptor.h"

namespace {

// Each test builds a fresh module record, so nothing read by one case carries into the next. The
// constructor's inst_data_size is the size the Init block is given, whatever the Init text holds:
// 24 in the worked example, and -5 gives 0.
struct Module {
    VDubModuleInstance record;
    explicit Module(int32_t instDataSize = 0) { record.definition.def.inst_data_size = instDataSize; }
    EffectDescriptor& d() { return record.descriptor; }
    // Copies the Init block into a vector so whole blocks compare with EXPECT_EQ. A null block and
    // a zero-sized one both come out empty, which is why InitialDataPairs also checks the pointer.
    std::vector<uint8_t> data() const {
        const EffectDescriptor& e = record.descriptor;
        return e.initialData ? std::vector<uint8_t>(e.initialData.get(), e.initialData.get() + e.initialDataSize)
                             : std::vector<uint8_t>();
    }
};

// Wraps elements into the Compatibility section of a descriptor.
std::wstring inCompatibility(const std::wstring& body) {
    // Settings are read only inside VDUB's Compatibility section of an EffectDescriptor (see
    // SettingsOutsideCompatibilityAreNotRead), so every settings case is wrapped this way.
    return L"<EffectDescriptor><VDUB><Compatibility>" + body + L"</Compatibility></VDUB></EffectDescriptor>";
}
// Param elements are read inside a UI section; this wrapper uses StudioUI.
std::wstring inStudio(const std::wstring& body) {
    return L"<EffectDescriptor><VDUB><StudioUI>" + body + L"</StudioUI></VDUB></EffectDescriptor>";
}

// A complete descriptor whose reading is spelled out in WorkedExampleReadsExactly. Offsets are
// hexadecimal, so "0010" is 16, and the Init text gives only 8 of the 24 bytes the module asks
// for.
const wchar_t* const kWorkedExample =
    L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    L"<EffectDescriptor>\n"
    L"<Property subguid=\"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0\">\n"
    L"<Name>Old cinema</Name>\n"
    L"</Property>\n"
    L"<VDUB>\n"
    L"<EditorVDUB type=\"StudioUI\"/>\n"
    L"<Compatibility>\n"
    L"<General OneInstance=\"no\" HighResOnly=\"no\" MFDSize=\"0\"/>\n"
    L"<atParamChange ReadParams=\"yes\" StartProc=\"yes\" InitProc=\"no\"/>\n"
    L"<ParamFrm>0</ParamFrm>\n"
    L"<Init>00 00 00 00 64 00 00 00</Init>\n"
    L"</Compatibility>\n"
    L"<StudioUI>\n"
    L"<Param id=\"1\" offset=\"0004\" rtfx_type=\"integer\" vdub_type=\"integer\" lrcorr=\"4\" hrcorr=\"1\"/>\n"
    L"<Param id=\"2\" offset=\"0000\" rtfx_type=\"boolean\" vdub_type=\"byte\"/>\n"
    L"<Param id=\"3\" offset=\"0010\" rtfx_type=\"double\" vdub_type=\"float\"/>\n"
    L"</StudioUI>\n"
    L"</VDUB>\n"
    L"</EffectDescriptor>\n";

// Compares byte for byte, so every one of the settings' int32_t fields counts, not just those a
// case names.
bool sameSettings(const EffectSettings& a, const EffectSettings& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Compares all six fields the descriptor fills from a Param element: id, offset, the two types and
// the two corrections.
bool operator==(const ParamMapping& a, const ParamMapping& b) {
    return a.id == b.id && a.offset == b.offset && a.hostType == b.hostType && a.filterType == b.filterType &&
           a.lrcorr == b.lrcorr && a.hrcorr == b.hrcorr;
}

TEST(Descriptor, DefaultsBeforeReading) {
    EffectDescriptor d;
    EXPECT_TRUE(d.guidText.empty());
    EXPECT_EQ(d.uiVariant, UIVariant::CustomUI);
    EXPECT_EQ(d.initialData, nullptr);
    EXPECT_TRUE(d.params.empty());
    const EffectSettings& s = d.settings;
    // The defaults in the struct's field order. The static_assert ties these 19 values to the
    // struct's size, so the memcmp covers every field.
    const int32_t expected[] = {0, 1, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    static_assert(sizeof expected == sizeof(EffectSettings));
    EXPECT_EQ(std::memcmp(&s, expected, sizeof s), 0);
}

TEST(Descriptor, WorkedExampleReadsExactly) {
    // 24 bytes of private data: the Init text's 8 bytes fill the front, and the remaining 16 stay
    // 0.
    Module m(24);
    parseDescriptor(m.record, kWorkedExample);
    // The subguid is stored with braces added around it.
    EXPECT_EQ(m.d().guidText, L"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
    EXPECT_EQ(m.d().uiVariant, UIVariant::StudioUI);
    // Every setting the example writes equals its default, so reading it must leave the settings
    // exactly as a fresh descriptor has them.
    EXPECT_TRUE(sameSettings(m.d().settings, EffectSettings{})) << "only the defaults stay on";
    std::vector<uint8_t> expectedData(24, 0);
    expectedData[4] = 0x64;
    EXPECT_EQ(m.data(), expectedData);
    // Param 2 has no lrcorr or hrcorr and gets 1 for both. Param 3's offset "0010" is hexadecimal
    // 16. rtfx_type fills the third value and vdub_type the fourth.
    const std::vector<ParamMapping> expectedParams = {
        {1, 4, ParamType::Integer, ParamType::Integer, 4, 1},
        {2, 0, ParamType::Boolean, ParamType::Byte, 1, 1},
        {3, 16, ParamType::Double, ParamType::Float, 1, 1},
    };
    // ASSERT stops the test before the loop indexes beyond a shorter list.
    ASSERT_EQ(m.d().params.size(), expectedParams.size());
    for (size_t i = 0; i < expectedParams.size(); ++i) EXPECT_TRUE(m.d().params[i] == expectedParams[i]) << i;
}

TEST(Descriptor, CrLfFileReadsTheSameAsLf) {
    std::wstring lf = kWorkedExample;
    // Narrows each wide character to one byte; the example is ASCII, so these are the file's bytes
    // as they would be on disk.
    std::string lfBytes(lf.begin(), lf.end()), crlfBytes;
    for (char c : lfBytes) {
        // Puts a CR before each LF, as in a file saved with Windows line ends.
        if (c == '\n') crlfBytes += '\r';
        crlfBytes += c;
    }
    // descriptorText drops the CR of every CR LF pair, giving back the LF text.
    EXPECT_EQ(descriptorText(crlfBytes), lf);
    // For example, "\r\r\n" keeps its first CR and loses only the one directly before the LF.
    EXPECT_EQ(descriptorText("a\rb\r\r\nc"), L"a\rb\r\nc");  // only a CR before an LF goes
    // Each byte becomes the wide character of the same value, the ISO-8859-1 reading the worked
    // example declares.
    EXPECT_EQ(descriptorText("\xE9\xFF"), std::wstring(L"\u00E9\u00FF"));
}

// Settings: one case per row of expectations, each field set to a marker first so that a test
// sees what an element assigns and what it leaves.
struct SettingsCase {
    const wchar_t* body;
    // Pairs of a settings field, named by pointer to member, and the value it must hold after
    // reading; fields not listed are not checked.
    std::vector<std::pair<int32_t EffectSettings::*, int32_t>> expected;
};

TEST(Descriptor, SettingsInBothFormsAndTheirQuirks) {
    using S = EffectSettings;
    // A General element assigns all of its attributes, writing 0 for each one absent, so a second
    // General clears what the first set; atParamChange likewise zeroes its absent ones. Attribute
    // values "yes" give 1, "no" 0, other text its number. Element values are read only as numbers:
    // "yes" gives 0, " -7x" gives -7, and 99999999999 clamps to INT32_MAX. Element names match
    // case-sensitively, at any depth, and a later element overrides an earlier one. MFDSize is
    // taken only as a General attribute.
    const SettingsCase cases[] = {
        {L"<General OneInstance=\"yes\"/>",
         {{&S::OneInstance, 1},
          {&S::MFDOffset, 0},
          {&S::MFDSize, 0},
          {&S::HighResOnly, 0},
          {&S::NoPreviewOnHighRes, 0},
          {&S::ForceSameSrcDstSize, 0},
          {&S::BottomLineFirst, 0},
          {&S::WritesSourceAlpha, 0},
          {&S::StartSeq, 1}}},
        {L"<General BottomLineFirst=\"yes\"/>", {{&S::BottomLineFirst, 1}, {&S::OneInstance, 0}}},
        {L"<General BottomLineFirst=\"yes\"/><General HighResOnly=\"no\"/>", {{&S::BottomLineFirst, 0}}},
        {L"<BottomLineFirst>1</BottomLineFirst>", {{&S::BottomLineFirst, 0}}},  // an attribute of General only
        {L"<SnglInst>1</SnglInst><General HighResOnly=\"yes\"/>", {{&S::OneInstance, 0}, {&S::HighResOnly, 1}}},
        {L"<atEveryFrame ReadParams=\"2\"/>", {{&S::ParamFrm, 2}, {&S::StartFrm, 0}}},
        {L"<SnglInst>yes</SnglInst>", {{&S::OneInstance, 0}}},
        {L"<SnglInst> -7x</SnglInst>", {{&S::OneInstance, -7}}},
        {L"<InitSeq>99999999999</InitSeq>", {{&S::InitSeq, INT32_MAX}}},
        {L"<atSequenceBegin InitProc=\"yes\" StartProc=\"no\" ReadParams=\"no\"/>",
         {{&S::InitSeq, 1}, {&S::StartSeq, 0}, {&S::ParamSeq, 0}, {&S::InitScn, 0}}},
        {L"<atSceneBegin InitProc=\"1\" StartProc=\"no\"/>", {{&S::InitScn, 1}, {&S::StartScn, 0}, {&S::ParamScn, 0}}},
        {L"<atParamChange StartProc=\"no\"/><StartChng>5</StartChng>",
         {{&S::InitChng, 0}, {&S::StartChng, 5}, {&S::ParamChng, 0}}},
        {L"<General MFDOffset=\"8\" MFDSize=\"16\" NoPreviewOnHighRes=\"yes\" ForceSameSrcDstSize=\"yes\"/>",
         {{&S::MFDOffset, 8}, {&S::MFDSize, 16}, {&S::NoPreviewOnHighRes, 1}, {&S::ForceSameSrcDstSize, 1}}},
        {L"<General WritesSourceAlpha=\"yes\"/>", {{&S::WritesSourceAlpha, 1}, {&S::ForceSameSrcDstSize, 0}}},
        {L"<MFDSize>3</MFDSize><Unknown a=\"1\"/><startseq>0</startseq>", {{&S::MFDSize, 0}, {&S::StartSeq, 1}}},
        {L"<Section><ParamFrm>1</ParamFrm></Section>", {{&S::ParamFrm, 1}}},  // at any depth
    };
    // Each case starts from a fresh module holding the default settings.
    for (const SettingsCase& c : cases) {
        // Narrows the wide text for the trace message; the bodies are ASCII.
        SCOPED_TRACE(std::string(c.body, c.body + wcslen(c.body)));
        Module m;
        parseDescriptor(m.record, inCompatibility(c.body));
        // Reads each listed field through its pointer to member.
        for (const auto& [field, value] : c.expected) EXPECT_EQ(m.d().settings.*field, value);
    }
}

// ParamFrm appears directly under VDUB, inside StudioUI and after VDUB. None of these is inside
// Compatibility, so the default 0 stays.
TEST(Descriptor, SettingsOutsideCompatibilityAreNotRead) {
    Module m;
    parseDescriptor(m.record,
                    L"<EffectDescriptor><VDUB><ParamFrm>1</ParamFrm><StudioUI><ParamFrm>1</ParamFrm>"
                    L"<x/></StudioUI></VDUB><ParamFrm>1</ParamFrm></EffectDescriptor>");
    EXPECT_EQ(m.d().settings.ParamFrm, 0);
}

// The Init text, the module's inst_data_size, and the whole block expected after reading.
struct InitCase {
    const wchar_t* value;
    int32_t size;
    std::vector<uint8_t> expected;
};

TEST(Descriptor, InitialDataPairs) {
    // Init text is read as pairs of hex digits in either case, skipping white space. The block
    // keeps inst_data_size bytes, so extra pairs are dropped ("010203" into 2 bytes) and missing
    // ones stay 0.
    const InitCase cases[] = {
        {L"0a0B 0c", 4, {0x0A, 0x0B, 0x0C, 0x00}},
        {L"010203", 2, {0x01, 0x02}},
        {L"\n  ff\t01\n", 3, {0xFF, 0x01, 0x00}},
        {L"123", 4, {0x12, 0, 0, 0}},          // a final single character is ignored
        {L"zz 1z 0x", 3, {0x00, 0x01, 0x00}},  // not hexadecimal: 0; a digit and another character: the digit
        {L"", 2, {0, 0}},
        {L"01", 0, {}},
    };
    for (const InitCase& c : cases) {
        SCOPED_TRACE(std::string(c.value, c.value + wcslen(c.value)));
        Module m(c.size);
        parseDescriptor(m.record, inCompatibility(std::wstring(L"<Init>") + c.value + L"</Init>"));
        // The block must exist in every case, even the size-0 one where data() is empty.
        ASSERT_NE(m.d().initialData, nullptr);
        EXPECT_EQ(m.d().initialDataSize, c.size);
        EXPECT_EQ(m.data(), c.expected);
    }
}

TEST(Descriptor, LaterInitReplacesTheEarlierBlockAndNegativeSizeGivesAnEmptyOne) {
    Module m(3);
    // The second Init starts from a zeroed block: the result is 09 00 00, not 09 02 03.
    parseDescriptor(m.record, inCompatibility(L"<Init>010203</Init><Init>09</Init>"));
    EXPECT_EQ(m.data(), (std::vector<uint8_t>{0x09, 0, 0}));
    // With a negative inst_data_size, the block's size becomes 0.
    Module negative(-5);
    parseDescriptor(negative.record, inCompatibility(L"<Init>0102</Init>"));
    EXPECT_EQ(negative.d().initialDataSize, 0);
}

struct ParamCase {
    const wchar_t* element;
    bool accepted;
    ParamMapping expected;
};

TEST(Descriptor, ParamMappings) {
    using T = ParamType;
    // Offsets are hexadecimal with an optional 0x, and only the first four digits are read:
    // "12345" gives 0x1234. A leading "-", a non-hex digit or a missing offset rejects the
    // element. lrcorr and hrcorr are 1 when absent or empty, 0 when not numeric, and keep
    // negatives. Attributes are found as plain substrings, so "id" inside "width" yields "" and id
    // 0. rtfx_type may not be float, vdub_type may not be enum, and type names are case-sensitive.
    const ParamCase cases[] = {
        {L"<Param id=\"5\" offset=\"1A\" rtfx_type=\"double\" vdub_type=\"double\"/>",
         true,
         {5, 26, T::Double, T::Double, 1, 1}},
        {L"<Param id=\"6\" offset=\"0x10\" rtfx_type=\"enum\" vdub_type=\"long\" lrcorr=\"\" hrcorr=\"2\"/>",
         true,
         {6, 16, T::Enum, T::Long, 1, 2}},
        {L"<Param id=\"7\" offset=\"12345\" rtfx_type=\"integer\" vdub_type=\"byte\" lrcorr=\"-3\"/>",
         true,
         {7, 0x1234, T::Integer, T::Byte, -3, 1}},
        {L"<Param name=\"width\" id=\"8\" offset=\"0\" rtfx_type=\"boolean\" vdub_type=\"boolean\"/>",
         true,
         {0, 0, T::Boolean, T::Boolean, 1, 1}},  // the "id" inside "width" is found first
        {L"<Param id=\"1\" offset=\"0\" rtfx_type=\"integer\" vdub_type=\"float\" lrcorr=\"x\"/>",
         true,
         {1, 0, T::Integer, T::Float, 0, 1}},
        // Rejected: missing or unknown types, type not allowed on that side, offset not hexadecimal.
        {L"<Param id=\"1\" offset=\"0\" vdub_type=\"integer\"/>", false, {}},
        {L"<Param id=\"1\" offset=\"0\" rtfx_type=\"integer\"/>", false, {}},
        {L"<Param id=\"1\" offset=\"0\" rtfx_type=\"float\" vdub_type=\"float\"/>", false, {}},
        {L"<Param id=\"1\" offset=\"0\" rtfx_type=\"integer\" vdub_type=\"enum\"/>", false, {}},
        {L"<Param id=\"1\" offset=\"0\" rtfx_type=\"Integer\" vdub_type=\"integer\"/>", false, {}},
        {L"<Param id=\"1\" offset=\"g0\" rtfx_type=\"integer\" vdub_type=\"integer\"/>", false, {}},
        {L"<Param id=\"1\" offset=\"-4\" rtfx_type=\"integer\" vdub_type=\"integer\"/>", false, {}},
        {L"<Param id=\"1\" rtfx_type=\"integer\" vdub_type=\"integer\"/>", false, {}},
    };
    for (const ParamCase& c : cases) {
        SCOPED_TRACE(std::string(c.element, c.element + wcslen(c.element)));
        Module m;
        parseDescriptor(m.record, inStudio(c.element));
        // A rejected element adds nothing to the list rather than a default mapping.
        ASSERT_EQ(m.d().params.size(), c.accepted ? 1u : 0u);
        if (c.accepted) {
            EXPECT_TRUE(m.d().params[0] == c.expected);
        }
    }
}

TEST(Descriptor, ParamsOfBothSectionsLandInOneListInFileOrder) {
    Module m;
    // Both LiquidUI and StudioUI contribute, and a Param nested in a Group inside a section is
    // read. The Param directly under VDUB, outside any section, is not.
    parseDescriptor(m.record,
                    L"<EffectDescriptor><VDUB>"
                    L"<LiquidUI><Param id=\"1\" offset=\"0\" rtfx_type=\"double\" vdub_type=\"double\"/></LiquidUI>"
                    L"<StudioUI><Group><Param id=\"2\" offset=\"8\" rtfx_type=\"integer\" vdub_type=\"long\"/>"
                    L"</Group></StudioUI>"
                    L"<Param id=\"3\" offset=\"0\" rtfx_type=\"double\" vdub_type=\"double\"/>"
                    L"</VDUB></EffectDescriptor>");
    ASSERT_EQ(m.d().params.size(), 2u);
    EXPECT_EQ(m.d().params[0].id, 1);
    EXPECT_EQ(m.d().params[1].id, 2);
}

TEST(Descriptor, ReadingStatesAndSectionOrder) {
    struct Case {
        const wchar_t* text;
        const wchar_t* guid;
        UIVariant variant;
    };
    const Case cases[] = {
        // Property and a second VDUB after the end of the first are not read.
        {L"<EffectDescriptor><VDUB><EditorVDUB type=\"LiquidUI\"/></VDUB>"
         L"<Property subguid=\"X\"><n/></Property><VDUB><EditorVDUB type=\"StudioUI\"/></VDUB></EffectDescriptor>",
         L"", UIVariant::LiquidUI},
        // A childless Property is a leaf: its subguid is not taken.
        {L"<EffectDescriptor><Property subguid=\"X\"/><VDUB><x/></VDUB></EffectDescriptor>", L"", UIVariant::CustomUI},
        // A Property without subguid gives "{}".
        {L"<EffectDescriptor><Property a=\"1\"><n/></Property></EffectDescriptor>", L"{}", UIVariant::CustomUI},
        // Unknown or empty variant leaves CustomUI; the last known one wins.
        {L"<EffectDescriptor><VDUB><EditorVDUB type=\"Other\"/><EditorVDUB/></VDUB></EffectDescriptor>", L"",
         UIVariant::CustomUI},
        {L"<EffectDescriptor><VDUB><EditorVDUB type=\"StudioUI\"/><EditorVDUB type=\"CustomUI\"/></VDUB>"
         L"</EffectDescriptor>",
         L"", UIVariant::CustomUI},
        // A childless section element opens its section until VDUB ends: the EditorVDUB after it
        // is read inside that section and so ignored.
        {L"<EffectDescriptor><VDUB><StudioUI/><EditorVDUB type=\"LiquidUI\"/></VDUB></EffectDescriptor>", L"",
         UIVariant::CustomUI},
        // Elements around the sections are transparent.
        {L"<EffectDescriptor><Wrap><Property subguid=\"G\"><n/></Property><VDUB><In><EditorVDUB type=\"StudioUI\"/>"
         L"</In></VDUB></Wrap></EffectDescriptor>",
         L"{G}", UIVariant::StudioUI},
        // Nothing outside EffectDescriptor.
        {L"<Other><VDUB><EditorVDUB type=\"StudioUI\"/></VDUB></Other>", L"", UIVariant::CustomUI},
    };
    // Each case reads into a fresh module, whose GUID stays empty and whose variant stays CustomUI
    // until something sets them.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + wcslen(c.text)));
        Module m;
        parseDescriptor(m.record, c.text);
        EXPECT_EQ(m.d().guidText, c.guid);
        EXPECT_EQ(m.d().uiVariant, c.variant);
    }
}

TEST(Descriptor, ChildlessSectionReadsTheFollowingSiblingsAsItsOwn) {
    Module m;
    // The empty Compatibility element opens the section, so the sibling ParamFrm after it is read
    // as a setting and ParamFrm becomes 1.
    parseDescriptor(m.record,
                    L"<EffectDescriptor><VDUB><Compatibility/><ParamFrm>1</ParamFrm></VDUB>"
                    L"</EffectDescriptor>");
    EXPECT_EQ(m.d().settings.ParamFrm, 1);
}

TEST(Descriptor, AttributeAtTheEndOfItsTextEndsTheReadingWithAnError) {
    Module m;
    // "type" is the last thing in the attribute text of EditorVDUB.
    try {
        // parseDescriptor lets the out_of_range escape; readDescriptor turns the same error into
        // an Unreadable result (see ReadDescriptorFromFile).
        parseDescriptor(m.record, L"<EffectDescriptor><VDUB><EditorVDUB x type/></VDUB></EffectDescriptor>");
        // Reached only if parseDescriptor returned normally.
        ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "the attribute \"type\" has no value");
    }
}

// A descriptor file and what reading it gives: the descriptor, nothing (no file), or the defaults
// with the reason it cannot be read.
TEST(Descriptor, ReadDescriptorFromFile) {
    // A file in the test temp folder, rewritten for each case and removed afterwards.
    const std::string path = testing::TempDir() + "bridge_host_descriptor.XML";
    // CR LF line ends, so reading from a file also goes through the CR removal. The subguid "A"
    // reads as "{A}", and the variant reads as StudioUI.
    const std::string good =
        "<EffectDescriptor>\r\n<Property subguid=\"A\">\r\n<n/>\r\n</Property>\r\n"
        "<VDUB><EditorVDUB type=\"StudioUI\"/></VDUB></EffectDescriptor>\r\n";
    using Status = DescriptorReading::Status;
    // Each case gives a label, the file bytes, the expected status and the problem text, which is
    // empty when the file is read. The garbage bytes hold NULs, so their length 16 is given
    // explicitly. good plus kMaxDescriptorBytes spaces is over the limit whatever good's own
    // length.
    struct Case {
        const char* what;
        std::string bytes;
        Status status;
        const wchar_t* problem;
    } const cases[] = {
        {"a descriptor", good, Status::Read, L""},
        {"an empty root", "<EffectDescriptor/>", Status::Read, L""},
        {"an empty file", "", Status::Unreadable, L"it is empty"},
        {"white space", " \r\n\t\r\n", Status::Unreadable, L"it is empty"},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), Status::Unreadable,
         L"it has no complete EffectDescriptor element"},
        {"another root", "<Other><VDUB/></Other>", Status::Unreadable, L"it has no complete EffectDescriptor element"},
        {"cut short", good.substr(0, good.size() - 12), Status::Unreadable,
         L"it has no complete EffectDescriptor element"},
        {"a document type first", "<!DOCTYPE d>" + good, Status::Unreadable,
         L"it has no complete EffectDescriptor element"},
        // Read in part (the GUID and the variant) before the error: nothing of it stays.
        {"an attribute without value",
         "<EffectDescriptor><Property subguid=\"A\"><n/></Property><VDUB><EditorVDUB type=\"StudioUI\"/>"
         "<Compatibility><General x OneInstance/></Compatibility></VDUB></EffectDescriptor>",
         Status::Unreadable, L"the attribute \"OneInstance\" has no value"},
        {"beyond the size limit", good + std::string(kMaxDescriptorBytes, ' '), Status::Unreadable,
         L"it is larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::ofstream f(path, std::ios::binary);
            f << c.bytes;
        }
        Module m;
        // Widens each byte of the path into one wchar_t.
        m.record.descriptorPath.assign(path.begin(), path.end());
        const DescriptorReading r = readDescriptor(m.record);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.problem, c.problem);
        // The problem text is also stored on the module record.
        EXPECT_EQ(m.record.descriptorProblem, c.problem);
        // Only the good file yields the GUID and variant. The empty root reads but sets neither,
        // and a failed read keeps nothing it had read before the error.
        const bool read = c.status == Status::Read && c.bytes == good;
        EXPECT_EQ(m.d().guidText, read ? L"{A}" : L"");
        EXPECT_EQ(m.d().uiVariant, read ? UIVariant::StudioUI : UIVariant::CustomUI);
    }
    std::remove(path.c_str());

    // A missing file is Absent, not Unreadable, and leaves no problem text.
    Module missing;
    missing.record.descriptorPath = L"/nonexistent/bridge_host_none.XML";
    EXPECT_EQ(readDescriptor(missing.record).status, Status::Absent);
    EXPECT_TRUE(missing.d().guidText.empty());
    EXPECT_TRUE(missing.record.descriptorProblem.empty());

    // A folder by the descriptor's name: there, but not a file to read.
    Module folder;
    // Trailing separators are stripped so the path names the temp folder itself.
    std::string temp = testing::TempDir();
    while (!temp.empty() && (temp.back() == '/' || temp.back() == '\\')) temp.pop_back();
    folder.record.descriptorPath.assign(temp.begin(), temp.end());
    // The folder exists but cannot be read as a file, so the result is Unreadable with some
    // problem text; the wording is not checked.
    EXPECT_EQ(readDescriptor(folder.record).status, Status::Unreadable);
    EXPECT_FALSE(folder.record.descriptorProblem.empty());
}

}  // namespace
