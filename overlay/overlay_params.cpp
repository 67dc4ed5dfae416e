#include "overlay/overlay_params.h"

const OverlayParamSpec kOverlayParams[kOverlayParamCount] = {
    {L"Size of Digit", kParamDigitSize, 100, 100, 1000},
    {L"Framenumber", kParamShowFrameNumber, 1, 0, 1},
    {L"Framenumber X", kParamFrameNumberX, 0, -400, 400},
    {L"Framenumber Y", kParamFrameNumberY, -200, -400, 400},
    {L"Current Time", kParamShowCurrentTime, 1, 0, 1},
    {L"Current Time X", kParamCurrentTimeX, 0, -400, 400},
    {L"Current Time Y", kParamCurrentTimeY, 200, -400, 400},
    {L"Timestamp", kParamShowTimeCode, 1, 0, 1},
    {L"Timestamp X", kParamTimeCodeX, 0, -400, 400},
    {L"Timestamp Y", kParamTimeCodeY, 0, -400, 400},
    {L"With Background", kParamWithBackground, 0, 0, 1},
    {L"Color Numbers", kParamTextRed, 0, 0, 255},
    {L"Color Numbers", kParamTextGreen, 0, 0, 255},
    {L"Color Numbers", kParamTextBlue, 0, 0, 255},
    {L"Date Style", kParamDateStyle, 2, 0, 5},
    {L"Color Background", kParamBackgroundRed, 255, 0, 255},
    {L"Color Background", kParamBackgroundGreen, 255, 0, 255},
    {L"Color Background", kParamBackgroundBlue, 255, 0, 255},
    {L"Show ms", kParamShowMs, 0, 0, 1},
    {L"Time Offset sec", kParamTimeOffset, 0, 0, 3600},
    {L"Logfile", kParamLogfile, 0, 0, 2},
};

OverlayParamValues overlayDefaults() {
    OverlayParamValues v{};
    for (const OverlayParamSpec& p : kOverlayParams) v[p.index] = p.value;
    return v;
}
