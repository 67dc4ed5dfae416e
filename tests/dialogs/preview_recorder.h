/*
 * Implements every IFilterPreview method for a dialog under test. RedoFrame and Toggle bump atomic
 * counters, and InitButton and Toggle remember the window handle they receive. Every other call
 * does nothing or returns a fixed answer, so the dialog sees a preview that is enabled but never
 * displayed and never samples.
 */
#pragma once
// A host preview for dialog tests: records what a filter's dialog asks of it.
#include <atomic>

#include "bridge/vdub_filter_interface.h"

class PreviewRecorder final : public IFilterPreview {
public:
    std::atomic<int> redraws{0};
    std::atomic<int> toggles{0};
    VDHwnd button = nullptr;
    VDHwnd toggledWith = nullptr;

    void SetButtonCallback(FilterPreviewButtonCallback, void*) override {}
    void SetSampleCallback(FilterPreviewSampleCallback, void*) override {}
    bool isPreviewEnabled() override { return true; }
    void Toggle(VDHwnd parent) override {
        ++toggles;
        toggledWith = parent;
    }
    void Display(VDHwnd, bool) override {}
    void RedoFrame() override { ++redraws; }
    void RedoSystem() override {}
    void UndoSystem() override {}
    void InitButton(VDHwnd b) override { button = b; }
    void Close() override {}
    bool SampleCurrentFrame() override { return false; }
    long SampleFrames() override { return 0; }
    bool IsPreviewDisplayed() override { return false; }
};
