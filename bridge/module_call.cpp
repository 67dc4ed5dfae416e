/*
 * Reports calls into filter modules that went wrong, on the bridge log under the filter-fault
 * marker: a one-time note when a call left the floating-point state changed, and a formatted error
 * line for a call that did not return.
 */
#include "bridge/module_call.h"

#include <cstdarg>
#include <cwchar>
#include <string>

#include "bridge/bridge_log.h"
#include "bridge/module_state.h"

void reportFpRepair(const VDubModuleInstance& module, uint32_t repaired) {
    bool& reported = moduleState(module).fpRepairReported;
    // The flag is set before anything is written, so later repairs against the same state record
    // stay silent.
    if (reported) return;
    reported = true;
    std::wstring what;
    // Joins the parts with commas; MXCSR and MMX repaired together give "MXCSR, MMX state".
    auto add = [&what](const wchar_t* part) { what += (what.empty() ? L"" : L", ") + std::wstring(part); };
    if (repaired & kFpRepairedX87Control) add(L"x87 control word");
    if (repaired & kFpRepairedMxcsr) add(L"MXCSR");
    if (repaired & kFpRepairedMmx) add(L"MMX state");
    bridgeLog().Write(0, L"%lsVDF-FPU: the filter \"%hs\" left the floating-point state changed (%ls); restored",
                      kFilterFaultMarkW, module.definition.name.c_str(), what.c_str());
}

void logFilterFault(int number, const GuardOutcome& outcome, const char* filter, const wchar_t* format, ...) {
    BridgeLog& log = bridgeLog();
    // Nothing is formatted when the log writes nothing.
    if (!log.writes()) return;
    wchar_t line[512] = {};
    va_list args;
    va_start(args, format);
    std::vswprintf(line, sizeof line / sizeof line[0], format, args);
    va_end(args);
    // Terminates the line even when the formatted text overflowed the buffer.
    line[sizeof line / sizeof line[0] - 1] = L'\0';
    std::wstring text = kFilterFaultMarkW;
    text += line;
    if (filter != nullptr) text += L" - Filter=\"" + filterText(filter) + L"\"";
    if (!outcome.text.empty()) text += L" - M=" + filterText(outcome.text);
    log.Write(number, L"%ls", text.c_str());
}
