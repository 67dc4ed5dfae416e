// The guard of the native build: only C++ exceptions exist there.
#include <exception>

#include "bridge/guarded_call.h"

bool runGuarded(GuardedBody body, void* context, GuardOutcome& outcome) {
    outcome = GuardOutcome{};
    try {
        body(context);
        return true;
    } catch (const std::exception& e) {
        outcome.text = e.what();
    } catch (...) {
    }
    outcome.faulted = true;
    return false;
}
