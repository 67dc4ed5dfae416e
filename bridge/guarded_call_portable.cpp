// The guard of the native build: only C++ exceptions exist there, and a refusal is one of this
// library's own (the native build hosts no module of another compiler).
#include <exception>
#include <stdexcept>

#include "bridge/guarded_call.h"

namespace {

struct FilterRefusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

thread_local int tGuardDepth = 0;

}  // namespace

bool insideGuard() { return tGuardDepth > 0; }

void refuseGuardedCall(const char* message) {
    if (tGuardDepth > 0) throw FilterRefusal(message ? message : "");
}

bool runGuarded(GuardedBody body, void* context, GuardOutcome& outcome) {
    outcome = GuardOutcome{};
    ++tGuardDepth;
    try {
        body(context);
        --tGuardDepth;
        return true;
    } catch (const FilterRefusal& e) {
        outcome.code = kFilterRefusal;
        outcome.text = e.what();
    } catch (const std::exception& e) {
        outcome.text = e.what();
    } catch (...) {}
    --tGuardDepth;
    outcome.faulted = true;
    return false;
}
