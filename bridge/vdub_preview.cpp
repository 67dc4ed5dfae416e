// The process-wide preview object. It draws nothing; it keeps the shown state, the preview
// button's text and the filter's button callback.
#include "bridge/bridge_log.h"
#include "bridge/vdub_host.h"

namespace {
// Every FilterPreview shares this setter. While it is null, Display still changes the state and
// calls the callback, but no button text is set.
FilterPreview::ButtonTextSetter gSetButtonText = nullptr;
}  // namespace

void FilterPreview::setButtonTextSetter(ButtonTextSetter setter) { gSetButtonText = setter; }

void FilterPreview::SetButtonCallback(FilterPreviewButtonCallback callback, void* data) {
    bridgeLog().Write(0, L"SetButtonCallback");
    buttonCallback_ = callback;
    buttonData_ = data;
}

void FilterPreview::SetSampleCallback(FilterPreviewSampleCallback callback, void* data) {
    bridgeLog().Write(9, L"SetSampleCallback");
    sampleCallback_ = callback;
    sampleData_ = data;
}

bool FilterPreview::isPreviewEnabled() {
    bridgeLog().Write(0, L"isPreviewEnabled");
    return true;
}

void FilterPreview::Toggle(VDHwnd parent) {
    bridgeLog().Write(0, L"Toggle");
    Display(parent, !shown());
}

void FilterPreview::Display(VDHwnd parent, bool show) {
    bridgeLog().Write(0, L"Display");
    // Asking for the state already held does nothing: no text is set and the callback is not
    // called.
    if (show == shown()) return;
    if (shown()) {
        // The window is cleared first, so shown() is already false when UndoSystem runs and when
        // the text and callback are chosen below.
        previewWindow_ = nullptr;
        UndoSystem();
    } else {
        // No window is created: the parent stands for the preview window.
        parent_ = parent;
        previewWindow_ = parent;
    }
    // Example: Toggle while hidden, with a non-null parent, stores the parent, so now is true: the
    // button reads kPreviewHideText and the callback gets true. With a null parent, shown() stays
    // false, so the button reads kPreviewShowText and the callback gets false.
    const bool now = shown();
    if (button_ != nullptr && gSetButtonText != nullptr)
        gSetButtonText(button_, now ? kPreviewHideText : kPreviewShowText);
    if (buttonCallback_ != nullptr) buttonCallback_(now, buttonData_);
}

void FilterPreview::RedoFrame() {
    bridgeLog().Write(0, L"RedoFrame");
    RedoSystem();
}

void FilterPreview::RedoSystem() { bridgeLog().Write(0, L"RedoSystem"); }
void FilterPreview::UndoSystem() { bridgeLog().Write(0, L"UndoSystem"); }

// The button is only stored. Its text is set by the next Display that changes the state.
void FilterPreview::InitButton(VDHwnd button) {
    bridgeLog().Write(0, L"InitButton");
    button_ = button;
}

void FilterPreview::Close() { bridgeLog().Write(0, L"Close"); }

bool FilterPreview::SampleCurrentFrame() {
    bridgeLog().Write(0, L"SampleCurrentFrame");
    return false;
}

long FilterPreview::SampleFrames() {
    bridgeLog().Write(0, L"SampleFrames");
    return 0;
}

bool FilterPreview::IsPreviewDisplayed() { return shown(); }

FilterPreview* vdubFilterPreview() {
    // One object is built on the first call and kept for the process, so the shown state carries
    // from one dialog to the next.
    static FilterPreview preview;
    return &preview;
}
