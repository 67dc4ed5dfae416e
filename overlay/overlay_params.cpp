/*
 * Builds the parameter table at compile time in the host's display order. The digit size comes
 * first, then each item's switch and position in kItemParamOrder, then the shared settings.
 * overlayDefaults spreads the table's defaults back into id order.
 */
#include "overlay/overlay_params.h"

#include "overlay/overlay_items.h"

namespace {

constexpr std::array<OverlayParamSpec, kOverlayParamCount> parameterList() {
    std::array<OverlayParamSpec, kOverlayParamCount> list{};
    int n = 0;
    auto add = [&](const OverlayParamSpec& p) {
        // A throw during constant evaluation means kList is not a constant, so a wrong count fails
        // the build.
        if (n == kOverlayParamCount) throw "more parameters than kOverlayParamCount";
        list[n++] = p;
    };
    auto addItem = [&](OverlayItem item) {  // its switch and position, one after the other
        add(overlayItem(item).shown);
        add(overlayItem(item).x);
        add(overlayItem(item).y);
    };
    add({L"Size of Digit", kParamDigitSize, 100, 100, 1000});
    for (OverlayItem item : kItemParamOrder) addItem(item);
    add({L"With Background", kParamWithBackground, 0, 0, 1});
    // The three colour channels share one name and are told apart only by their ids.
    add({L"Color Numbers", kParamTextRed, 0, 0, 255});
    add({L"Color Numbers", kParamTextGreen, 0, 0, 255});
    add({L"Color Numbers", kParamTextBlue, 0, 0, 255});
    add({L"Date Style", kParamDateStyle, 2, 0, 5});
    add({L"Color Background", kParamBackgroundRed, 255, 0, 255});
    add({L"Color Background", kParamBackgroundGreen, 255, 0, 255});
    add({L"Color Background", kParamBackgroundBlue, 255, 0, 255});
    add({L"Show ms", kParamShowMs, 0, 0, 1});
    add({L"Time Offset sec", kParamTimeOffset, 0, 0, 3600});
    add({L"Logfile", kParamLogfile, 0, 0, 2});
    if (n != kOverlayParamCount) throw "fewer parameters than kOverlayParamCount";
    return list;
}

// Every id from 0 to kOverlayParamCount - 1 stands in the list once.
constexpr bool eachIdOnce(const std::array<OverlayParamSpec, kOverlayParamCount>& list) {
    bool seen[kOverlayParamCount] = {};
    for (const OverlayParamSpec& p : list) {
        // The range test comes before seen[p.index], so an out-of-range id fails the assertion
        // instead of indexing outside seen.
        if (p.index < 0 || p.index >= kOverlayParamCount || seen[p.index]) return false;
        seen[p.index] = true;
    }
    return true;
}

constexpr std::array<OverlayParamSpec, kOverlayParamCount> kList = parameterList();
static_assert(eachIdOnce(kList), "each parameter id must stand in the list once");

}  // namespace

const std::array<OverlayParamSpec, kOverlayParamCount> kOverlayParams = kList;

OverlayParamValues overlayDefaults() {
    OverlayParamValues v{};
    // Each value goes to its id, not its list position. Example: "Date Style" is entry 14 of the
    // list, so its default 2 lands in v[11].
    for (const OverlayParamSpec& p : kOverlayParams) v[p.index] = p.value;
    return v;
}
