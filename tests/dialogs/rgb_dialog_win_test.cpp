// The bridge's internal red/green/blue filter as a filter module: Korvex.fex loaded as a library,
// its entry point and definition, and its real dialog driven with window messages under Wine.
#include <windows.h>
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <functional>

#include "bridge/filters/rgb/rgb_filter.h"
#include "tests/dialogs/filter_dialog_test.h"
#include "tests/support/plain_vbitmap.h"

namespace {

constexpr const wchar_t* kCaption = L"filter: red/green/blue adjust";

// The internal filter is reached through the bridge's own filter-module entry point.
struct RgbFixture : FilterDialogTest {
    RgbAdjustData data{};
    RgbFixture() : FilterDialogTest(L"Korvex.fex", kModuleEntryPoint, &data, kCaption) {}
};

}  // namespace

TEST_F(RgbFixture, EntryPointRegistersTheDefinition) {
    EXPECT_EQ(library.initResult(), 0);
    EXPECT_EQ(library.version(), 8);
    EXPECT_EQ(library.compatibleVersion(), 4);
    const FilterDefinition& d = library.definition();
    EXPECT_STREQ(d.name, "_");
    EXPECT_STREQ(d.desc, "Adjust red, green, blue.");
    EXPECT_STREQ(d.maker, "Ebberly");
    EXPECT_EQ(d.inst_data_size, int32_t(sizeof(RgbAdjustData)));
    EXPECT_TRUE(d.initProc && d.runProc && d.configProc && d.stringProc && d.startProc && d.endProc && d.fssProc);
    EXPECT_FALSE(d.deinitProc || d.paramProc || d.stringProc2 || d.serializeProc || d.deserializeProc || d.copyProc);
    ASSERT_NE(d.script_obj, nullptr);
    EXPECT_STREQ(d.script_obj->func_list[0].name, "Config");
    EXPECT_STREQ(d.script_obj->func_list[0].arg_list, "0iii");
    EXPECT_EQ(d.script_obj->func_list[1].func_ptr, nullptr);

    // A host whose addFilter refuses gets a failure.
    FilterFunctions refusing = *testFilterFunctions();
    refusing.addFilter = [](FilterModule*, FilterDefinition*, int) -> FilterDefinition* { return nullptr; };
    FilterModule fm{};
    int version = 0, compatible = 0;
    EXPECT_EQ(library.entryPoint()(&fm, &refusing, version, compatible), 1);
    EXPECT_EQ(version, 0);
}

TEST_F(RgbFixture, TrackbarsShowValuePlus100AndOkKeepsTheMoves) {
    data = {nullptr, 50, -100, 0};
    const int result = configure([&](HWND dialog) {
        EXPECT_EQ(sliderPosition(dialog, IDC_RGB_RED_SLIDER), 150);
        EXPECT_EQ(sliderPosition(dialog, IDC_RGB_GREEN_SLIDER), 0);
        EXPECT_EQ(sliderPosition(dialog, IDC_RGB_BLUE_SLIDER), 100);
        EXPECT_EQ(itemText(dialog, IDC_RGB_RED_VALUE), L"150");
        EXPECT_EQ(itemText(dialog, IDC_RGB_GREEN_VALUE), L"0");
        EXPECT_EQ(itemText(dialog, IDC_RGB_BLUE_VALUE), L"100");
        EXPECT_EQ(preview.button, GetDlgItem(dialog, IDC_RGB_PREVIEW));
        EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_RGB_RED_SLIDER, TBM_GETRANGEMAX, 0, 0), 300);
        EXPECT_EQ(saveScreenshot(dialog, "dialog-rgb"), "");

        moveSlider(dialog, IDC_RGB_RED_SLIDER, 200);
        EXPECT_EQ(data.red, 100);
        EXPECT_EQ(itemText(dialog, IDC_RGB_RED_VALUE), L"200");
        EXPECT_EQ(preview.redraws, 1);

        scrollWithoutMove(dialog, IDC_RGB_BLUE_SLIDER);  // nothing changed: no store, no redraw
        EXPECT_EQ(preview.redraws, 1);

        clickButton(dialog, IDC_RGB_GREEN_RESET);  // "x 1"
        EXPECT_EQ(sliderPosition(dialog, IDC_RGB_GREEN_SLIDER), 100);
        EXPECT_EQ(itemText(dialog, IDC_RGB_GREEN_VALUE), L"100");
        EXPECT_EQ(data.green, 0);
        EXPECT_EQ(preview.redraws, 2);

        clickButton(dialog, IDC_RGB_PREVIEW);
        EXPECT_EQ(preview.toggles, 1);
        EXPECT_EQ(preview.toggledWith, dialog);

        clickButton(dialog, IDC_RGB_HELP);  // does nothing; the dialog stays
        EXPECT_TRUE(IsWindow(dialog));
        clickButton(dialog, IDOK);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(data.red, 100);
    EXPECT_EQ(data.green, 0);
    EXPECT_EQ(data.blue, 0);
    EXPECT_EQ(data.ifp, &preview);
}

TEST_F(RgbFixture, CancelAfterAMoveRestoresTheWholeBlock) {
    PreviewRecorder earlier;
    data = {&earlier, 10, 20, 30};
    const RgbAdjustData before = data;
    const int result = configure([&](HWND dialog) {
        moveSlider(dialog, IDC_RGB_BLUE_SLIDER, 0);
        EXPECT_EQ(data.blue, -100);
        EXPECT_EQ(data.ifp, &preview);  // the dialog works with the activation's preview
        clickButton(dialog, IDC_RGB_RED_RESET);
        EXPECT_EQ(data.red, 0);
        clickButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(std::memcmp(&data, &before, sizeof(data)), 0);
    EXPECT_EQ(data.ifp, &earlier);
}

TEST_F(RgbFixture, ClosingWithEscapeCountsAsCancel) {
    data = {nullptr, 0, 0, 0};
    const int result = configure([&](HWND dialog) {
        moveSlider(dialog, IDC_RGB_RED_SLIDER, 250);
        postCommand(dialog, IDCANCEL);  // what the Escape key and the close box send
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(data.red, 0);
    EXPECT_EQ(data.ifp, nullptr);
}

TEST_F(RgbFixture, RunProcAdjustsTheHostBitmapsThroughTheLibrary) {
    // The library's own run procedure over a 2 x 1 bitmap pair (the pixel cases are tested in the
    // portable build): red doubled, blue removed, alpha kept.
    using Bitmap = PlainVBitmap;
    uint32_t in[2] = {0x80C86432u, 0x11223344u}, out[2] = {};
    Bitmap src, dst;
    for (auto [b, p] : {std::pair<Bitmap*, uint32_t*>{&src, in}, {&dst, out}}) {
        b->data = p;
        b->depth = 32;
        b->w = 2;
        b->h = 1;
        b->pitch = 8;
    }
    fa.src = &src;
    fa.dst = &dst;
    EXPECT_EQ(library.definition().initProc(&fa, testFilterFunctions()), 0);
    data.red = 100;
    data.blue = -100;
    EXPECT_EQ(library.definition().runProc(&fa, testFilterFunctions()), 0);
    EXPECT_EQ(out[0], 0x80FF6400u);  // red 200 -> 255, green kept, blue 0
    EXPECT_EQ(out[1], 0x11443300u);
}
