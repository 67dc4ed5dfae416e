#include "bridge/bridge_log.h"

SilentLog& bridgeLog() {
    static SilentLog log(L"_Logfile.txt", true, 0);
    return log;
}
