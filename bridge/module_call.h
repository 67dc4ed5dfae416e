#pragma once
// Every call into a filter module goes through callModule: inside the guard, with the host's
// floating-point state put back afterwards. A module that left that state changed is reported on
// one error line, the first time it happens.
#include <utility>

#include "bridge/guarded_call.h"
#include "bridge/module_registry.h"

void reportFpRepair(const VDubModuleInstance& module, uint32_t repaired);

// True when the call returned normally; otherwise the outcome says how it ended.
template <class F>
bool callModule(const VDubModuleInstance& module, GuardOutcome& outcome, F&& f) {
    const bool returned = guardedCall(outcome, std::forward<F>(f));
    if (outcome.fpRepaired != 0) reportFpRepair(module, outcome.fpRepaired);
    return returned;
}

// Writes the error line of a call into a module that did not return: "**** ERROR **** " and the
// formatted line, then " - Filter=" and the filter's name in quotes when `filter` is not null, and
// last " - M=" and the text the module threw or its refusal's message, when there is one.
void logFilterFault(int number, const GuardOutcome& outcome, const char* filter, const wchar_t* format, ...);
