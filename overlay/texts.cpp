#include "overlay/texts.h"

#include "overlay/font.h"

namespace {

// The values behind a date and a time part; layout 0 means no date part.
struct TimeFields {
    int32_t year = 0, month = 0, day = 0, hours = 0, minutes = 0, seconds = 0, fraction = 0;
    int32_t layout = 0;
};

// The last `count` digits of v from cell `at`, the most significant first.
void putDigits(ItemCells& cells, int at, int32_t v, int count) {
    for (int k = count - 1; k >= 0; --k) cells.put(at + count - 1 - k, digitOf(v, k));
}

void putTwo(ItemCells& cells, int at, int32_t v) { putDigits(cells, at, v, 2); }

// The date layouts by code (1 ... 6): the fields in their order, the glyph between them and the
// year's digits (2: the last two digits of the full year).
enum class DateField { Day, Month, Year };
struct DateLayout {
    DateField order[3];
    int separator;
    int yearDigits;
};
constexpr DateLayout kDateLayouts[] = {
    {{DateField::Day, DateField::Month, DateField::Year}, kGlyphPoint, 2},
    {{DateField::Day, DateField::Month, DateField::Year}, kGlyphPoint, 4},
    {{DateField::Month, DateField::Day, DateField::Year}, kGlyphColon, 2},
    {{DateField::Month, DateField::Day, DateField::Year}, kGlyphColon, 4},
    {{DateField::Year, DateField::Month, DateField::Day}, kGlyphPoint, 2},
    {{DateField::Year, DateField::Month, DateField::Day}, kGlyphPoint, 4},
};
constexpr int kDateLayoutCount = int(sizeof kDateLayouts / sizeof kDateLayouts[0]);

// Writes the date part from cell 0 and returns the cell where the time part starts: after the date
// and one blank cell; at cell 0 for layout 0 (no date); at cell 1 for an unknown layout (no date).
int putDate(ItemCells& cells, const TimeFields& f) {
    if (f.layout == 0) return 0;
    if (f.layout < 1 || f.layout > kDateLayoutCount) return 1;
    const DateLayout& layout = kDateLayouts[f.layout - 1];
    int at = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) cells.put(at++, layout.separator);
        const DateField field = layout.order[i];
        const int32_t value = field == DateField::Day ? f.day : field == DateField::Month ? f.month : f.year;
        const int digits = field == DateField::Year ? layout.yearDigits : 2;
        putDigits(cells, at, value, digits);
        at += digits;
    }
    return at + 1;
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
    putDigits(cells, 0, frameNumber, kFrameNumberDigits);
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
