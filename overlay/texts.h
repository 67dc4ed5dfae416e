#pragma once
// What the overlay items say: rows of glyph codes, cell 0 first; a blank cell draws nothing.
#include <cstdint>

#include "overlay/clock.h"

inline constexpr int8_t kBlankCell = -1;
inline constexpr int kMaxItemCells = 24;

struct ItemCells {
    int8_t code[kMaxItemCells];
    int count = 0;  // cells in use; cells below count that were never written are blank

    ItemCells() {
        for (int8_t& c : code) c = kBlankCell;
    }
    void put(int cell, int glyph) {
        if (cell < 0 || cell >= kMaxItemCells) return;
        code[cell] = int8_t(glyph);
        if (cell + 1 > count) count = cell + 1;
    }
};

// Digit k (0 = units) of v; values below 0 count as 0, so a digit is always 0 ... 9.
int digitOf(int64_t v, int k);

// The frame number as kFrameNumberDigits digits with leading zeros; a negative frame number shows as 0.
inline constexpr int kFrameNumberDigits = 12;
ItemCells composeFrameNumber(int32_t frameNumber);

// Date part in the layout "Date Style" + 1, one blank cell, then hours:minutes:seconds.
ItemCells composeCurrentTime(const LocalDateTime& now, int32_t dateStyle);

// hours:minutes:seconds.ff of the clip time (ff: frame in the second, or hundredths with a divisor
// of 10; 00 when the divisor is 0), after a day rollover preceded by 01.00.00 and a blank. The
// time part is left out when showTimePart is false; a negative clip time shows as 0.
ItemCells composeTimeCode(int32_t clipMillis, int32_t fractionDivisor, bool showTimePart);

// What the items' texts are made from in one frame.
struct ItemTextInputs {
    int32_t frameNumber = 0;
    int32_t clipMillis = 0;       // clip time, time offset included
    int32_t fractionDivisor = 0;  // see composeTimeCode
    int32_t dateStyle = 0;        // "Date Style"
    LocalDateTime now;            // read from the clock only when an item that shows it is on
};

// An item's composer, as its row in overlay_items.h names it: the item's cells in one frame, given
// whether its switch is on.
using ItemComposer = ItemCells (*)(const ItemTextInputs& inputs, bool shown);

ItemCells currentTimeCells(const ItemTextInputs& in, bool shown);  // no cells when off
ItemCells frameNumberCells(const ItemTextInputs& in, bool shown);  // no cells when off
ItemCells timeCodeCells(const ItemTextInputs& in, bool shown);     // off: the date part alone
