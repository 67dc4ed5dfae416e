/*
 * Logs the host's render settings into the bridge log under a title made from the filter's
 * descriptor path. Only double parameters are dumped, and the dump ends with closing lines.
 */
#include "bridge/effects_render_dump.h"

#include <cwchar>

#include "bridge/bridge_log.h"
#include "foundation/render_dump.h"

void dumpBridgeRenderSettings(IFxImage* source, IFxImage* destination, IFxParamSet* set, IFxRenderSettings* settings,
                              const VDubModuleInstance& module) {
    wchar_t title[400];
    std::swprintf(title, sizeof title / sizeof title[0], L"RTFX-Process %ls", module.descriptorPath.c_str());
    LogDumpSink<BridgeLog> sink(bridgeLog());
    DumpOptions options;
    options.doubleParametersOnly = true;
    options.closingLines = true;
    dumpRenderSettings(source, destination, set, settings, title, sink, options);
}
