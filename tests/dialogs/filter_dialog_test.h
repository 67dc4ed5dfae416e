#pragma once
// The fixture of the dialog tests that load a filter module themselves: the module loaded from
// beside the test program, an activation over the test's data record with a preview recorder, and
// the filter's configuration dialog run for real and driven by a script.
#include <windows.h>
#include <gtest/gtest.h>

#include <functional>

#include "tests/dialogs/dialog_driver.h"
#include "tests/dialogs/filter_library.h"
#include "tests/dialogs/preview_recorder.h"

class FilterDialogTest : public ::testing::Test {
protected:
    // `data` is the fixture's record of the filter's data (a member of the derived fixture: only its
    // address is kept here); `caption` is the dialog's.
    FilterDialogTest(const wchar_t* file, const char* entryPoint, void* data, const wchar_t* caption)
        : library(file, entryPoint), data_(data), caption_(caption) {}

    void SetUp() override {
        ASSERT_TRUE(library.ok()) << library.error();
        fa.filter = &library.definition();
        fa.filter_data = data_;
        fa.ifp = &preview;
    }

    // Runs the filter's configuration procedure; `script` works the dialog once it is shown.
    int configure(const std::function<void(HWND)>& script) {
        return driveDialog(
            caption_, [&] { return library.definition().configProc(&fa, testFilterFunctions(), nullptr); }, script);
    }

    FilterLibrary library;
    PreviewRecorder preview;
    FilterActivation fa{};

private:
    void* data_;
    const wchar_t* caption_;
};
