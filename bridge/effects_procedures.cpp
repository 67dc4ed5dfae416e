// The calls into a filter's procedures, each through the guard and with the log lines around it.
#include "bridge/bridge_log.h"
#include "bridge/effects_context.h"

namespace {

void dumpData(const FilterContext& c, int number) { bridgeLog().DumpData(number, c.data.get(), c.dataSize); }

BitmapFormat formatOf(const VFBitmap& b) { return BitmapFormat{b.w, b.h, b.depth, b.pitch}; }

}  // namespace

// These are the source and destination shapes as they stand now; startFilter stores them as the
// format the filter was started on.
FilterFormat currentFormat(const FilterContext& c) {
    return FilterFormat{formatOf(c.srcBitmap), formatOf(c.dstBitmap)};
}

bool callInitProc(FilterContext& c, int n) {
    const FilterDefinition& def = c.definition();
    // A filter without initProc counts as initialised, so the caller goes on.
    if (!def.initProc) return true;
    bridgeLog().Write(n, L"VDF-InitProc_B");
    dumpData(c, n);
    int r = 0;
    // r is logged only when callFilter reports success; the function returns that report, not
    // initProc's value.
    const bool returned = callFilter(
        c, n, [&] { r = def.initProc(c.activation, filterFunctions()); }, L"InitProc");
    if (returned) bridgeLog().Write(n, L"VDF-InitProc_E: %d", r);
    dumpData(c, n);
    return returned;
}

bool callDeinitProc(FilterContext& c, int n) {
    const FilterDefinition& def = c.definition();
    if (!def.deinitProc) return true;
    bridgeLog().Write(n, L"DeInitProc");
    return callFilter(
        c, n, [&] { def.deinitProc(c.activation, filterFunctions()); }, L"DeInitProc");
}

bool startFilter(FilterContext& c, int n) {
    const FilterDefinition& def = c.definition();
    if (!def.startProc) return true;
    const FilterStateInfo& si = c.stateInfo;
    bridgeLog().Write(n, L"VDF-StartProc_B:FC=%d - FS:%d - W=%d", si.lCurrentFrame, si.lCurrentSourceFrame,
                      c.srcBitmap.w);
    dumpData(c, n);
    int r = 0;
    if (!callFilter(
            c, n, [&] { r = def.startProc(c.activation, filterFunctions()); }, L"VDF-StartProc-E:F=%d - W=%d",
            si.lCurrentSourceFrame, c.srcBitmap.w))
        return false;
    // Only a successful startProc marks the sequence started and records its format, which is what
    // later makes endProc due.
    c.sequenceStarted = true;
    c.startedFormat = currentFormat(c);
    bridgeLog().Write(n, L"VDF-StartProc_E:Result= %d - F=%d - W=%d", r, si.lCurrentSourceFrame, c.srcBitmap.w);
    dumpData(c, n);
    return true;
}

// endProc is due only after a successful startProc, and only if the filter has one.
bool endProcDue(const FilterContext& c) { return c.sequenceStarted && c.definition().endProc; }

void callEndProc(FilterContext& c, int n) {
    if (!endProcDue(c)) return;
    const FilterDefinition& def = c.definition();
    callFilter(
        c, n, [&] { def.endProc(c.activation, filterFunctions()); }, L"VDF-EndProc-E:F=%d - W=%d",
        c.stateInfo.lCurrentSourceFrame, c.srcBitmap.w);
    // The started flag is cleared whatever callFilter reports, so one start never leads to a
    // second endProc.
    c.sequenceStarted = false;
}

// This does the same as callEndProc, and also logs a line when endProc was due.
void endStartedFilter(FilterContext& c, int n) {
    if (!endProcDue(c)) return;
    callEndProc(c, n);
    bridgeLog().Write(n, L"VDF-EndProc:F=%d - W=%d", c.stateInfo.lCurrentSourceFrame, c.srcBitmap.w);
}

bool callParamProc(FilterContext& c, int n) {
    const FilterDefinition& def = c.definition();
    // Without a paramProc, the flags stay 1 and the result is true.
    long flags = 1;
    const bool returned = !def.paramProc || callFilter(
                                                c, n, [&] { flags = def.paramProc(c.activation, filterFunctions()); },
                                                L"VDF-paramProc-E");
    // A failed call stores kWritesSeparateOutput as the flags instead of any value from the
    // filter.
    c.paramFlags = returned ? uint32_t(flags) : kWritesSeparateOutput;
    return returned;
}

bool runFilter(FilterContext& c, int n) {
    const FilterDefinition& def = c.definition();
    // Without runProc there is nothing to call, and the result is true.
    if (!def.runProc) return true;
    const int32_t f = c.stateInfo.lCurrentSourceFrame;
    int r = 0;
    if (!callFilter(
            c, n, [&] { r = def.runProc(c.activation, filterFunctions()); }, L"VDF-RunProc-E:F=%d - W=%d", f,
            c.srcBitmap.w))
        return false;
    // The result r is logged only after a successful call; a failed call logs through callFilter's
    // own line with the frame and width.
    bridgeLog().Write(n, L"VDF-RunProc-E:F=%d - W=%d - R=%d ", f, c.srcBitmap.w, r);
    return true;
}
