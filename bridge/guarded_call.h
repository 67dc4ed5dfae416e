#pragma once
// Calls into filter modules inside a guard.
//
// Modules are built by other compilers with their own runtime, so what leaves a module is a
// structured exception: the platform compiler's C++ throw (code 0xE06D7363, the thrown object
// described in its parameters) or a fault such as an access violation. The guard catches those,
// and also any C++ exception of our own code that reaches it, and reports what happened; the
// caller goes on. On Windows the guard is a frame-based handler on the calling thread, so a module
// that throws and catches inside itself is not disturbed. The native build has only the C++ part.
// Whatever way the body ends, the guard puts the caller's floating-point state back (fp_state.h).
//
// Usage:
//     GuardOutcome outcome;
//     int r = 0;
//     if (!guardedCall(outcome, [&] { r = fd->runProc(fa, ff); })) { /* outcome says why */ }
//
// Keep the body a direct call into the module: when a structured exception ends it, the body's
// own local objects are not destroyed.
#include <cstdint>
#include <string>

#include "bridge/fp_state.h"

inline constexpr uint32_t kForeignCppException = 0xE06D7363u;  // the platform compiler's C++ throw
inline constexpr uint32_t kAccessViolation = 0xC0000005u;
inline constexpr uint32_t kIllegalInstruction = 0xC000001Du;
// The bridge's own code: a filter ended its procedure through the host's Except or
// ExceptOutOfMemory (refuseGuardedCall). Never seen outside a guarded call.
inline constexpr uint32_t kFilterRefusal = 0xE04B5846u;

struct GuardOutcome {
    bool faulted = false;  // the body did not return normally
    uint32_t code = 0;     // structured exception code; 0 for a C++ exception of this library
    // For a foreign C++ throw whose thrown type is a char pointer: the thrown text (at most 255
    // characters). For a refusal (kFilterRefusal): the filter's message, as long. For a C++
    // exception of this library: its what() text when it has one.
    std::string text;
    uint32_t fpRepaired = 0;  // kFpRepaired* bits: what the body left changed of the floating-point state
};

using GuardedBody = void (*)(void* context);

// Whether the calling thread is inside a guarded call (on any level).
bool insideGuard();

// Ends the innermost guarded call of the calling thread the way a filter's refusal ends it: the
// call does not return, and its outcome has code kFilterRefusal and `message` as its text. On
// Windows this raises a structured exception of the bridge's own code, which unwinds the module's
// frames as any other exception does; no C++ exception ever crosses a module. Outside a guarded
// call (a module's own thread, say) it does nothing and returns.
void refuseGuardedCall(const char* message);

// Runs body(context) inside the guard. True when the body returned normally; otherwise false, with
// the outcome filled in.
bool runGuarded(GuardedBody body, void* context, GuardOutcome& outcome);

template <class F>
bool guardedCall(GuardOutcome& outcome, F&& f) {
    auto call = [&f] { f(); };
    using Call = decltype(call);
    const FpState saved = readFpState();
    const bool returned = runGuarded([](void* c) { (*static_cast<Call*>(c))(); }, &call, outcome);
    outcome.fpRepaired = restoreFpState(saved);
    return returned;
}
