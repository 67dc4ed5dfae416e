// The modal dialog with undo, run for real on the test program's own template: a dialog that edits
// the instance's data block as it opens and ends at once with the case's result.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "tests/vdfilter/modal_dialog_test_resource.h"
#include "vdfilter/modal_dialog.h"

namespace {

using Block = std::array<uint8_t, 16>;

// What the dialog does when it opens: overwrites the block and ends with `ending`.
struct Script {
    Block* block;
    INT_PTR ending;
    int opened = 0;
};

INT_PTR CALLBACK endAtOnce(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;
    Script* script = reinterpret_cast<Script*>(lParam);
    ++script->opened;
    script->block->fill(0xAB);
    EndDialog(dialog, script->ending);
    return TRUE;
}

Block original() {
    Block b;
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i + 1);
    return b;
}

}  // namespace

TEST(VdFilterModalDialog, OkKeepsTheEditsAnythingElsePutsTheBlockBack) {
    HMODULE self = GetModuleHandleW(nullptr);
    const struct Case {
        const char* name;
        VDHModule hInstModule;  // the library the definition's module names; none: the procedure's
        int resource;
        INT_PTR ending;
        int result;
        int opened;
    } cases[] = {
        {"OK, template of the procedure's library", nullptr, IDD_VDFILTER_PLAIN, 0, 0, 1},
        {"OK, template of the module's library", self, IDD_VDFILTER_PLAIN, 0, 0, 1},
        {"Cancel", nullptr, IDD_VDFILTER_PLAIN, 1, 1, 1},
        {"another ending", nullptr, IDD_VDFILTER_PLAIN, 7, 1, 1},
        {"no such template", nullptr, IDD_VDFILTER_PLAIN + 1, 0, 1, 0},
        {"the module's library lacks the template", GetModuleHandleW(L"kernel32.dll"), IDD_VDFILTER_PLAIN, 0, 1, 0},
    };
    for (const Case& c : cases) {
        Block block = original();
        Script script{&block, c.ending};
        FilterModule module{};
        module.hInstModule = c.hInstModule;
        FilterDefinition definition{};
        definition.module = &module;
        FilterActivation fa{};
        fa.filter = &definition;
        fa.filter_data = block.data();
        // The dialog writes all 16 bytes; the block is the first 12.
        const FilterDialog dialog{c.resource, endAtOnce, reinterpret_cast<LPARAM>(&script)};
        EXPECT_EQ(runFilterDialog(&fa, nullptr, 12, dialog), c.result) << c.name;
        EXPECT_EQ(script.opened, c.opened) << c.name;
        for (size_t i = 0; i < block.size(); ++i) {
            const bool edited = c.opened == 1 && (c.result == 0 || i >= 12);
            EXPECT_EQ(block[i], edited ? 0xAB : original()[i]) << c.name << ", byte " << i;
        }
    }
}

TEST(VdFilterModalDialog, NoActivationOrNoBlockIsACancelWithoutADialog) {
    Block block = original();
    Script script{&block, 0};
    const FilterDialog dialog{IDD_VDFILTER_PLAIN, endAtOnce, reinterpret_cast<LPARAM>(&script)};
    FilterActivation noBlock{};
    EXPECT_EQ(runFilterDialog(nullptr, nullptr, 12, dialog), 1);
    EXPECT_EQ(runFilterDialog(&noBlock, nullptr, 12, dialog), 1);
    EXPECT_EQ(script.opened, 0);
    EXPECT_EQ(block, original());
}
