// The old-film dialog's portable rules: the slider table, the noise-point text and the checks on OK.
#include <gtest/gtest.h>

#include <set>

#include "oldfilm/dialog_model.h"
#include "oldfilm/resource.h"

// The three tables give, for each index of kDialogSliders, the slider id, its edit box and its
// maximum. findDialogSlider must return the table's own element for each id, compared by address.
TEST(OldFilmDialogModel, SliderTableOrderRangesAndFields) {
    const int order[kDialogSliderCount] = {1030, 1026, 1032, 1033, 1037, 1038, 1039,
                                           1040, 1041, 1043, 1045, 1047, 1049};
    const int boxes[kDialogSliderCount] = {1031, 1034, 1035, 1036, 1012, 1014, 1017,
                                           1019, 1042, 1044, 1015, 1048, 1050};
    const int maxima[kDialogSliderCount] = {100, 255, 255, 255, 10, 20, 30, 100, 15, 16, 100, 300, 40};
    for (int i = 0; i < kDialogSliderCount; ++i) {
        EXPECT_EQ(kDialogSliders[i].slider, order[i]) << i;
        EXPECT_EQ(kDialogSliders[i].box, boxes[i]) << i;
        EXPECT_EQ(kDialogSliders[i].maximum, maxima[i]) << i;
        EXPECT_EQ(findDialogSlider(order[i]), &kDialogSliders[i]);
    }
    // The entry just before kSlidersBeforePreviewButton is the line-frames slider. The noise-point
    // box is not in the table, so looking it up gives null.
    EXPECT_EQ(kDialogSliders[kSlidersBeforePreviewButton - 1].slider, IDC_OF_LINE_FRAMES);
    EXPECT_EQ(findDialogSlider(IDC_OF_NOISE_POINTS), nullptr);

    // Each slider stores into its own field, and only a change counts.
    OldFilmSettings s{};
    std::set<size_t> touched;
    for (const DialogSlider& d : kDialogSliders) {
        OldFilmSettings before = s;
        // store reports true only when the value changes, so the second store of 7 returns false.
        EXPECT_TRUE(d.store(s, 7));
        EXPECT_FALSE(d.store(s, 7));
        EXPECT_EQ(d.get(s), 7);
        const size_t fieldsBefore = touched.size();
        // The settings are compared byte by byte and each changed byte is counted in its 4-byte
        // slot (b / 4). Every slider must add exactly one new slot, and the 13 sliders together
        // touch 13 slots.
        for (size_t b = 0; b < sizeof(s); ++b)
            if (reinterpret_cast<uint8_t*>(&s)[b] != reinterpret_cast<uint8_t*>(&before)[b]) touched.insert(b / 4);
        EXPECT_EQ(touched.size(), fieldsBefore + 1) << "slider " << d.slider << " writes one field of its own";
    }
    EXPECT_EQ(touched.size(), size_t(kDialogSliderCount));
    // A tint of 200.9 reads back truncated as 200. Storing 200 still counts as a change because
    // the float differs, and it leaves exactly 200.0.
    s.tintRed = 200.9f;  // tints show truncated
    EXPECT_EQ(kDialogSliders[1].get(s), 200);
    EXPECT_TRUE(kDialogSliders[1].store(s, 200));  // 200.9 is not 200: stored
    EXPECT_EQ(s.tintRed, 200.0f);
}

TEST(OldFilmDialogModel, NoisePointTextGivesItsLeadingDigitsAndKeepsNineCharacters) {
    struct Case {
        const wchar_t* text;
        float count;
        const wchar_t* kept;
    } cases[] = {
        {L"1000", 1000.0f, L"1000"},
        {L"", 0.0f, L""},
        {L"12ab3", 12.0f, L"12ab3"},
        {L"abc", 0.0f, L"abc"},
        {L"1234567890123", 123456789.0f, L"123456789"},
        {L"0010001", 10001.0f, L"0010001"},
    };
    // The count is read from the leading digits: "12ab3" gives 12, and "abc" or "" gives 0.
    // Leading zeros vanish from the count but stay in the text ("0010001" counts 10001). The kept
    // text is capped at nine characters, so "1234567890123" keeps "123456789" and counts
    // 123456789.
    for (const Case& c : cases) {
        OldFilmConfigState state;
        OldFilmSettings s{};
        takeNoisePointText(state, s, c.text);
        EXPECT_EQ(s.noisePointCount, c.count) << c.text;
        EXPECT_STREQ(state.noisePointText, c.kept);
    }
    // A null text counts as 0.
    EXPECT_EQ(noisePointCountOf(nullptr), 0.0f);
}

// The noise-point check comes first: 10001 points reports TooManyNoisePoints even while green is
// 256. 10000 points is accepted. A tint is refused from 256 upward, while 255.5 still passes.
TEST(OldFilmDialogModel, OkChecksNoisePointsFirstThenTintsFrom256) {
    OldFilmSettings s{};
    s.tintRed = s.tintGreen = s.tintBlue = 255.0f;
    s.noisePointCount = 10000.0f;
    EXPECT_EQ(checkOnOk(s), OkCheck::Accept);
    s.noisePointCount = 10001.0f;
    EXPECT_EQ(checkOnOk(s), OkCheck::TooManyNoisePoints);
    s.tintGreen = 256.0f;
    EXPECT_EQ(checkOnOk(s), OkCheck::TooManyNoisePoints);
    s.noisePointCount = 0.0f;
    EXPECT_EQ(checkOnOk(s), OkCheck::TintOutOfRange);
    s.tintGreen = 255.5f;
    EXPECT_EQ(checkOnOk(s), OkCheck::Accept);
}
