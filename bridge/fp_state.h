#pragma once
// The floating-point state that belongs to the host: the x87 control word (precision, rounding,
// exception masks), MXCSR (the SSE rounding mode, exception masks and denormal modes) and an empty
// x87 register stack, which MMX code leaves full when it returns without clearing its state.
//
// A module may change any of these and return; the guard reads the state before each call into a
// module and puts it back afterwards, reporting what it had to repair.
#include <cstdint>

struct FpState {
    uint16_t x87Control = 0;
    uint32_t mxcsr = 0;
};

enum FpRepair : uint32_t {
    kFpRepairedX87Control = 0x1,  // the control word differed
    kFpRepairedMxcsr = 0x2,       // MXCSR's control bits differed (its exception flags do not count)
    kFpRepairedMmx = 0x4,         // registers were left in use (MMX state or values on the x87 stack)
};

FpState readFpState();

// Clears registers left in use (emms) and the x87 exception flags, then loads `saved`. Returns the
// kFpRepaired* bits of what differed from `saved`.
uint32_t restoreFpState(const FpState& saved);
