#pragma once
// The overlay's items, one row each: its own parameters (switch and position), the width its anchor
// centres, the colour parameters of its text and the composer of its text. The settings, the drawing
// and the parameter list read this table. A new item is a row here, with its name in OverlayItem and
// its place in kItemParamOrder, new parameter ids (overlay_params.h) and its composer (texts.h).
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "overlay/overlay_params.h"
#include "overlay/texts.h"

// The items by their row in kOverlayItems, which is also the order they are drawn in: a later item
// covers an earlier one where they overlap.
enum class OverlayItem { CurrentTime, FrameNumber, TimeCode };

// The three parameters of a colour, 0 ... 255 each.
struct ColourParams {
    OverlayParamIndex red, green, blue;
};

// Position parameters run from -kItemPlaceLimit to kItemPlaceLimit: 0 puts the item's middle at the
// picture's middle, the limits move it by half the picture's width or height.
inline constexpr double kItemPlaceLimit = 400;

struct OverlayItemRow {
    OverlayParamSpec shown;  // the switch: 1 on, 0 off
    OverlayParamSpec x, y;   // the position
    int32_t widthCells;      // cells the anchor centres horizontally (the same for every date style)
    ColourParams colour;     // of the text; the background box is shared by all items
    ItemComposer compose;
    bool usesClock;  // the text shows the computer's date and time
};

constexpr OverlayParamSpec itemSwitch(const wchar_t* name, OverlayParamIndex id, bool on) {
    return OverlayParamSpec{name, id, on ? 1.0 : 0.0, 0, 1};
}
constexpr OverlayParamSpec itemPlace(const wchar_t* name, OverlayParamIndex id, double value) {
    return OverlayParamSpec{name, id, value, -kItemPlaceLimit, kItemPlaceLimit};
}

inline constexpr ColourParams kNumberColour{kParamTextRed, kParamTextGreen, kParamTextBlue};

inline constexpr OverlayItemRow kOverlayItems[] = {
    {.shown = itemSwitch(L"Current Time", kParamShowCurrentTime, true),
     .x = itemPlace(L"Current Time X", kParamCurrentTimeX, 0),
     .y = itemPlace(L"Current Time Y", kParamCurrentTimeY, 200),
     .widthCells = 17,  // "Date Style" 2: a date of 8 cells, a blank and a time of 8
     .colour = kNumberColour,
     .compose = &currentTimeCells,
     .usesClock = true},
    {.shown = itemSwitch(L"Framenumber", kParamShowFrameNumber, true),
     .x = itemPlace(L"Framenumber X", kParamFrameNumberX, 0),
     .y = itemPlace(L"Framenumber Y", kParamFrameNumberY, -200),
     .widthCells = kFrameNumberDigits,
     .colour = kNumberColour,
     .compose = &frameNumberCells,
     .usesClock = false},
    {.shown = itemSwitch(L"Timestamp", kParamShowTimeCode, true),
     .x = itemPlace(L"Timestamp X", kParamTimeCodeX, 0),
     .y = itemPlace(L"Timestamp Y", kParamTimeCodeY, 0),
     .widthCells = 11,  // hours:minutes:seconds.fraction
     .colour = kNumberColour,
     .compose = &timeCodeCells,
     .usesClock = false},
};
inline constexpr size_t kOverlayItemCount = std::size(kOverlayItems);

constexpr const OverlayItemRow& overlayItem(OverlayItem item) { return kOverlayItems[size_t(item)]; }

// The order in which the host shows the items' switches and positions, after "Size of Digit".
inline constexpr OverlayItem kItemParamOrder[] = {OverlayItem::FrameNumber, OverlayItem::CurrentTime,
                                                  OverlayItem::TimeCode};
static_assert(std::size(kItemParamOrder) == kOverlayItemCount, "every item has its place in the parameter list");

static_assert(overlayItem(OverlayItem::CurrentTime).shown.index == kParamShowCurrentTime &&
                  overlayItem(OverlayItem::FrameNumber).shown.index == kParamShowFrameNumber &&
                  overlayItem(OverlayItem::TimeCode).shown.index == kParamShowTimeCode,
              "OverlayItem names the rows of kOverlayItems in their order");
