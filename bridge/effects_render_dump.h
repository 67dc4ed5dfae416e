#pragma once
// The bridge's render-settings dump before a filter's runProc (only when the log level asks for it).
#include "bridge/module_registry.h"
#include "foundation/host_interface.h"

void dumpBridgeRenderSettings(IFxImage* source, IFxImage* destination, IFxParamSet* set, IFxRenderSettings* settings,
                              const VDubModuleInstance& module);
