#pragma once
// Per-frame decisions of the bridge's frame pipeline: which events a frame raises, what the
// descriptor's policies ask for, and whether the filter runs at all. Portable; no host calls.
#include <cstdint>

#include "bridge/descriptor_model.h"

// Event flags of one filter state. Each is consumed by the next frame's decision.
struct PipelineEvents {
    bool sceneStart = false;            // a frame numbered 0 arrived
    bool sequenceStartPending = false;  // a sequence begin is to be handled at the next frame
    bool highResSequence = false;       // a high-resolution sequence runs (until EndSequence)
    bool paramsChanged = false;         // the filter's own dialog changed the parameters
};

// What one frame does with the filter.
struct FrameDecision {
    bool highRes = false;         // the source is more than 360 pixels wide
    bool sequenceBegins = false;  // a sequence begin is handled in this frame
    bool doInit = false;          // deinitProc then initProc
    bool doRead = false;          // copy the host parameters into the filter's data
    bool doStart = false;         // endProc (when started) then startProc
    bool run = false;             // false: the frame is passed through and no filter procedure is called
};

inline constexpr uint32_t kHighResWidthLimit = 360;

// A frame is high-resolution when its width, compared as unsigned, is greater than 360.
inline bool isHighRes(int32_t width) { return uint32_t(width) > kHighResWidthLimit; }

// Raises the events of a frame (number `frame`, source `width`), evaluates the policies and
// consumes the event flags, then decides whether the filter runs.
FrameDecision decideFrame(PipelineEvents& events, const EffectSettings& settings, int32_t width, int32_t frame);
