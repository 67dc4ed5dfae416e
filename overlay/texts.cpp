#include "overlay/texts.h"

#include "overlay/font.h"

namespace {

// The values behind a date and a time part; layout 0 means no date part.
struct TimeFields {
    int32_t year = 0, month = 0, day = 0, hours = 0, minutes = 0, seconds = 0, fraction = 0;
    int32_t layout = 0;
};

void putTwo(ItemCells& cells, int at, int32_t v) {
    cells.put(at, digitOf(v, 1));
    cells.put(at + 1, digitOf(v, 0));
}

void putFour(ItemCells& cells, int at, int32_t v) {
    for (int k = 3; k >= 0; --k) cells.put(at + 3 - k, digitOf(v, k));
}

// Writes the date part from cell 0 and returns the cell where the time part starts.
int putDate(ItemCells& cells, const TimeFields& f) {
    switch (f.layout) {
        case 0: return 0;
        case 1:  // day . month . year (2 digits)
        case 2:  // day . month . year (4 digits)
            putTwo(cells, 0, f.day);
            cells.put(2, kGlyphPoint);
            putTwo(cells, 3, f.month);
            cells.put(5, kGlyphPoint);
            if (f.layout == 1) { putTwo(cells, 6, f.year); return 9; }
            putFour(cells, 6, f.year);
            return 11;
        case 3:  // month : day : year (2 digits)
        case 4:  // month : day : year (4 digits)
            putTwo(cells, 0, f.month);
            cells.put(2, kGlyphColon);
            putTwo(cells, 3, f.day);
            cells.put(5, kGlyphColon);
            if (f.layout == 3) { putTwo(cells, 6, f.year); return 9; }
            putFour(cells, 6, f.year);
            return 11;
        case 5:  // year (2 digits) . month . day
            putTwo(cells, 0, f.year);
            cells.put(2, kGlyphPoint);
            putTwo(cells, 3, f.month);
            cells.put(5, kGlyphPoint);
            putTwo(cells, 6, f.day);
            return 9;
        case 6:  // year (4 digits) . month . day
            putFour(cells, 0, f.year);
            cells.put(4, kGlyphPoint);
            putTwo(cells, 5, f.month);
            cells.put(7, kGlyphPoint);
            putTwo(cells, 8, f.day);
            return 11;
        default: return 1;  // an unknown layout: no date part, the time part one cell in
    }
}

// hours : minutes : seconds, then with fraction digits a point and digits 2 and 1 of the fraction.
void putTime(ItemCells& cells, int at, const TimeFields& f, bool withFraction) {
    putTwo(cells, at, f.hours);
    cells.put(at + 2, kGlyphColon);
    putTwo(cells, at + 3, f.minutes);
    cells.put(at + 5, kGlyphColon);
    putTwo(cells, at + 6, f.seconds);
    if (!withFraction) return;
    cells.put(at + 8, kGlyphPoint);
    cells.put(at + 9, digitOf(f.fraction, 2));
    cells.put(at + 10, digitOf(f.fraction, 1));
}

}  // namespace

int digitOf(int64_t v, int k) {
    if (v < 0) return 0;
    for (int i = 0; i < k; ++i) v /= 10;
    return int(v % 10);
}

ItemCells composeFrameNumber(int32_t frameNumber) {
    ItemCells cells;
    for (int i = 0; i < 12; ++i) cells.put(i, digitOf(frameNumber, 11 - i));
    return cells;
}

ItemCells composeCurrentTime(const LocalDateTime& now, int32_t dateStyle) {
    TimeFields f;
    f.year = now.year;
    f.month = now.month;
    f.day = now.day;
    f.hours = now.hour;
    f.minutes = now.minute;
    f.seconds = now.second;
    f.layout = dateStyle + 1;
    ItemCells cells;
    int at = putDate(cells, f);  // the blank cell after a date part is counted in `at`
    putTime(cells, at, f, false);
    return cells;
}

ItemCells composeTimeCode(int32_t clipMillis, int32_t divisor, bool showTimePart) {
    const int64_t t = clipMillis < 0 ? 0 : clipMillis;
    const int64_t s = t / 1000;
    TimeFields f;
    f.fraction = divisor > 0 ? int32_t((10 * (t - 1000 * s)) / divisor) : 0;
    f.seconds = int32_t(s % 60);
    f.minutes = int32_t(((s - f.seconds) / 60) % 60);
    f.hours = int32_t((s - f.seconds - f.minutes) / 3600);
    if (f.hours > 23) {
        f.hours -= 24;
        f.day = 1;
    }
    if (f.day != 0 || f.month != 0 || f.year != 0) f.layout = 1;

    ItemCells cells;
    int at = putDate(cells, f);
    if (showTimePart) putTime(cells, at, f, true);
    return cells;
}

ItemCells currentTimeCells(const ItemTextInputs& in, bool shown) {
    return shown ? composeCurrentTime(in.now, in.dateStyle) : ItemCells{};
}

ItemCells frameNumberCells(const ItemTextInputs& in, bool shown) {
    return shown ? composeFrameNumber(in.frameNumber) : ItemCells{};
}

ItemCells timeCodeCells(const ItemTextInputs& in, bool shown) {
    return composeTimeCode(in.clipMillis, in.fractionDivisor, shown);
}
