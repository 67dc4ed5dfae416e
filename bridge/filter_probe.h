#pragma once
// Before a newer filter (built for version 12 of the interface or later) is used: an instance of it
// is made, shown a stand-in of the editor's frames (640 x 480, 32-bit pixels) through paramProc and
// released, and what it refuses of such frames is the answer (FilterRefusal::None for older
// filters, which are not asked).
#include "bridge/filter_frame_fields.h"
#include "bridge/module_registry.h"

FilterRefusal probeFilterRefusal(const VDubModuleInstance& filter);

// Once per process, after discovery: every offered filter of a module file that refuses the
// editor's kind of frames gets one note line (fxhost list and validate show it); it stays offered,
// since a later frame may suit it, and passes its frames through while it refuses them.
void noteFilterRefusalsOnce();
