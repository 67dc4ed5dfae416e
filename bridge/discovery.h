#pragma once
// Module discovery: fills ModuleRegistry once per process with the bridge's internal module and
// every usable ".vdf" filter module in the bridge's own folder.
//
// Discovery runs on the first call of either host export, not inside the library-attach
// notification (where loading further libraries runs under the loader lock). Both exports call
// ensureDiscovery() before anything else, so the registry is complete before any export answers.
#include <string>

#include "foundation/guid.h"

// Runs discovery for this library once; later calls (from any thread) return at once, after the
// first run has finished.
void ensureDiscovery();

#ifdef _WIN32
// The whole discovery run for a bridge library given by handle and full path: internal module
// from the library's "VirtualdubFilterModuleInit2" export, then the ".vdf" files beside `bridgePath`.
// ensureDiscovery() calls it for this library; tests call it directly on a prepared folder.
void runDiscovery(void* bridgeModule, const std::wstring& bridgePath);
#endif
