/*
 * Turns a frame's number and width, plus the pending event flags, into a FrameDecision. Each flag
 * it handles is cleared here, so a later frame does not handle it again.
 */
#include "bridge/effects_policy.h"

FrameDecision decideFrame(PipelineEvents& ev, const EffectSettings& s, int32_t width, int32_t frame) {
    FrameDecision d;
    d.highRes = isHighRes(width);

    if (frame == 0) {
        ev.sceneStart = true;
        if (d.highRes) {
            // Only the first high-resolution frame 0 marks a pending sequence start, because
            // highResSequence is already set on later ones.
            if (!ev.highResSequence) ev.sequenceStartPending = true;
            ev.highResSequence = true;
        }
    }

    if (ev.sequenceStartPending) {
        d.sequenceBegins = true;
        d.doInit = s.InitSeq != 0;
        d.doStart = s.StartSeq != 0;
        d.doRead = s.ParamSeq != 0;
        ev.sequenceStartPending = false;
    }
    if (ev.sceneStart) {
        d.doInit |= s.InitScn != 0;
        d.doStart |= s.StartScn != 0;
        d.doRead |= s.ParamScn != 0;
        ev.sceneStart = false;
    }
    if (ev.paramsChanged) {
        d.doInit |= s.InitChng != 0;
        d.doStart |= s.StartChng != 0;
        d.doRead |= s.ParamChng != 0;
        ev.paramsChanged = false;
    }
    d.doStart |= s.StartFrm != 0;
    d.doRead |= s.ParamFrm != 0;

    d.run = true;
    if (s.OneInstance != 0 && ev.highResSequence) d.run = d.highRes;
    // HighResOnly overrides the OneInstance result: a 320-wide frame is then passed through
    // whatever else is set.
    if (s.HighResOnly != 0) d.run = d.highRes;
    else if (s.NoPreviewOnHighRes != 0 && ev.highResSequence) d.run = d.highRes;
    return d;
}
