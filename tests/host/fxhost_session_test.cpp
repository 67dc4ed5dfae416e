// fxhost's portable words: session files, file-name patterns, per-size output names, preview sizes
// and the preview scaler.
#include <gtest/gtest.h>

#include "host/frame_io.h"
#include "host/fxhost/name_pattern.h"
#include "host/fxhost/session.h"

namespace {

// The exit code of the FxhostError `f` throws, and its message; 0 when it throws none.
template <typename F>
int refusal(F f, std::string* message = nullptr) {
    // Each test feeds fixed inputs to fxhost's parsing and sizing functions and compares the
    // results. refusal runs a call and turns an FxhostError into its exit code and message, so the
    // refusal tests can check that each bad input fails with code 2 and a message naming the
    // fault. NamePattern accepts text with at most one %d, whose width may run from 1 to 10.
    // parseSession joins relative in= paths to the session file's folder. previewSize halves a
    // frame but keeps it at most 360 wide, and scaleRawFrame averages when shrinking and takes the
    // nearest pixel when enlarging.
    try {
        f();
    } catch (const FxhostError& e) {
        if (message) *message = e.what();
        return e.exitCode;
    }
    // Exceptions of any other type are not caught and reach the test as they are.
    return 0;
}

TEST(NamePatternTest, NumbersNamesWithinItsBounds) {
    struct Case {
        const char* pattern;
        int64_t frame;
        const char* name;
    } cases[] = {
        {"frame.png", 7, "frame.png"},          {"f%d.png", 7, "f7.png"},           {"f%04d.png", 7, "f0007.png"},
        {"f%4d.png", 7, "f   7.png"},           {"f%02d.png", 12345, "f12345.png"}, {"%010d", 2147483647, "2147483647"},
        {"out/%03d-x.png", 0, "out/000-x.png"}, {"f%05d", -12, "f-0012"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        // The second argument names the option quoted in refusal messages. A width is a minimum,
        // so 12345 under %02d is not cut, and -12 under %05d gives -0012, with the sign counting
        // toward the width.
        EXPECT_EQ(NamePattern(c.pattern, "--out").name(c.frame), c.name);
    }
    // glob puts * in place of the number field.
    EXPECT_EQ(NamePattern("a/f%04d.png", "--out").glob(), "a/f*.png");
}

TEST(NamePatternTest, RefusesWhatIsNotOneBoundedNumber) {
    // The width once reached the C runtime as it was given: "%0100000000d" overflowed the stack.
    for (const char* bad : {"f%0100000000d.png", "f%011d.png", "f%100d.png", "f%x.png", "f%d%d.png", "f%%d.png",
                            "100%.png", "f%s.png", "f%0d.png", "%"}) {
        SCOPED_TRACE(bad);
        std::string message;
        // Each bad pattern is refused by the constructor itself, with exit code 2.
        EXPECT_EQ(refusal([&] { NamePattern(bad, "--out"); }, &message), 2);
        EXPECT_NE(message.find("--out pattern must hold one %d"), std::string::npos) << message;
    }
}

TEST(SizedNameTest, PutsTheSizeBeforeTheExtension) {
    // The size goes before the last extension of the file name only. A dot in a folder name
    // (dir.v2) or a leading dot (.hidden) does not count as an extension.
    EXPECT_EQ(sizedName("out.raw", {64, 48}), "out-64x48.raw");
    EXPECT_EQ(sizedName("dir.v2/out", {97, 61}), "dir.v2/out-97x61");
    EXPECT_EQ(sizedName("a/b.c.mp4", {1, 1}), "a/b.c-1x1.mp4");
    EXPECT_EQ(sizedName(".hidden", {2, 2}), ".hidden-2x2");
}

TEST(SessionFileTest, ReadsEveryKeyQuotesAndComments) {
    const std::string text =
        "# clips\n"
        "in=a.raw size=64x48 origin=bottom frames=10\n"
        "\n"
        "  in=\"clip \\\"two\\\".raw\" size=97x61 pitch-pad=12   # a comment\n"
        "size=20x10\r\n"
        "in=/abs/c.raw size=2x2\n"
        "in=- size=4x4 frames=3";
    std::vector<ClipSpec> clips = parseSession(text, "work/s.txt");
    ASSERT_EQ(clips.size(), 5u);
    EXPECT_EQ(clips[0].in, "work/a.raw");
    EXPECT_EQ(clips[0].size, (Size{64, 48}));
    EXPECT_TRUE(clips[0].bottomUp);
    EXPECT_EQ(clips[0].frames, 10);
    EXPECT_EQ(clips[1].in, "work/clip \"two\".raw");
    EXPECT_EQ(clips[1].pitchPad, 12);
    EXPECT_FALSE(clips[1].bottomUp);
    // where records the file and the 1-based line number, counting the comment line and the blank
    // line.
    EXPECT_EQ(clips[1].where, "work/s.txt line 4");
    EXPECT_EQ(clips[2].in, "");  // the test pattern
    // A clip without frames= keeps 0, a value that frames= itself refuses.
    EXPECT_EQ(clips[2].frames, 0);
    EXPECT_EQ(clips[3].in, "/abs/c.raw");
    EXPECT_EQ(clips[4].in, "-");
}

TEST(SessionFileTest, RefusesWithTheLineThatIsWrong) {
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"in=a.raw\n", "s.txt line 1: the clip needs size=WxH"},
        {"size=4x4\nsize=4x4 colour=red\n", "s.txt line 2: unknown key \"colour\""},
        {"size=4x4 size=5x5\n", "size is given twice"},
        {"size=4x4 in=\"a.raw\n", "has no closing quote"},
        {"size=4x4 in=\"a\"b\n", "a blank must follow"},
        {"size=4x0\n", "line 1: size height must be a whole number from 1 to 16384"},
        {"size=4x4 frames=0\n", "frames must be a whole number from 1"},
        {"size=4x4 origin=left\n", "origin must be top or bottom"},
        {"size=4x4 pitch-pad=-1\n", "pitch-pad must be a whole number from 0"},
        {"size=4x4 in=\n", "in names no file"},
        {"size 4x4\n", "\"size\" is not KEY=VALUE"},
        {"# nothing\n\n", "s.txt names no clip"},
        {"", "s.txt names no clip"},
        {"in=clip.MP4 size=4x4\n", "s.txt line 1: in=clip.MP4 is a video file"},
        {"size=4x4\n\x01\x9a\x7f", "s.txt is not a session file: it holds bytes that are not text"},
    };
    // Every fault gives exit code 2. The message is matched as a substring, which often includes
    // the file name and the 1-based line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string message;
        EXPECT_EQ(refusal([&] { parseSession(c.text, "s.txt"); }, &message), 2);
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
    // The string is built with an explicit length and +=, because a string literal would end at
    // the NUL byte.
    std::string nul("size=4x4\n", 9);
    nul += '\0';
    EXPECT_EQ(refusal([&] { parseSession(nul, "s.txt"); }), 2);
    std::string many;
    // The loop runs kMaxSessionClips + 1 times, one clip past the limit.
    for (size_t i = 0; i <= kMaxSessionClips; ++i) many += "size=1x1\n";
    EXPECT_EQ(refusal([&] { parseSession(many, "s.txt"); }), 2);
}

TEST(SessionFileTest, ReadsPastAByteOrderMark) {
    // The UTF-8 byte order mark is skipped. A session file with no folder leaves a.raw without a
    // prefix.
    const std::vector<ClipSpec> clips = parseSession("\xEF\xBB\xBFin=a.raw size=4x4\n", "s.txt");
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].in, "a.raw");
}

TEST(PreviewSizeTest, HalfTheFrameAndAtMost360Wide) {
    struct Case {
        Size frame, preview;
    } cases[] = {
        {{64, 48}, {32, 24}},       {{97, 61}, {49, 31}}, {{720, 576}, {360, 288}}, {{722, 576}, {360, 287}},
        {{1920, 1080}, {360, 203}}, {{1, 1}, {1, 1}},     {{16384, 1}, {360, 1}},
    };
    // Each side is halved and rounded, so 97x61 gives 49x31. A wider frame is set to 360 wide with
    // its height scaled: 1080 * 360 / 1920 = 202.5 gives 203, and 576 * 360 / 722 = 287.2 gives
    // 287. The height never drops below 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(sizeText(c.frame));
        EXPECT_EQ(previewSize(c.frame), c.preview) << sizeText(previewSize(c.frame));
        EXPECT_LE(previewSize(c.frame).width, kPreviewMaxWidth);
    }
}

TEST(ScaleRawFrameTest, AveragesWhatEachPixelCovers) {
    // 2x2 pixels of one channel value each, every channel alike: the average, rounded.
    const uint8_t from[] = {0, 10, 20, 30, 2, 12, 22, 32, 4, 14, 24, 34, 7, 17, 27, 37};
    uint8_t to[4];
    scaleRawFrame(from, 2, 2, to, 1, 1);
    EXPECT_EQ(to[0], 3);   // (0 + 2 + 4 + 7) / 4 = 3.25
    EXPECT_EQ(to[3], 33);  // (30 + 32 + 34 + 37) / 4 = 33.25
    std::vector<uint8_t> same(sizeof from);
    scaleRawFrame(from, 2, 2, same.data(), 2, 2);
    // Scaling to the same size copies every byte exactly.
    EXPECT_EQ(std::vector<uint8_t>(from, from + sizeof from), same);
    // Enlarging takes the nearest pixel; an odd size keeps every pixel within the frame.
    std::vector<uint8_t> big(4 * 3 * 4);
    scaleRawFrame(from, 2, 2, big.data(), 4, 3);
    EXPECT_EQ(big[0], 0);
    // Output pixel (3, 2) starts at byte (2 * 4 + 3) * 4. Its nearest source pixel is the
    // bottom-right one, whose first channel is 7.
    EXPECT_EQ(big[(2 * 4 + 3) * 4], 7);
}

}  // namespace
