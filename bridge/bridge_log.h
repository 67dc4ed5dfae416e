#pragma once
// The bridge's diagnostic log. The bridge writes its lines through it everywhere; the log itself
// writes nothing (SilentLog).
#include "foundation/diagnostic_log.h"

SilentLog& bridgeLog();
