// The floating-point state that the guard puts back after a call into a module.
#include <gtest/gtest.h>

#include "bridge/fp_state.h"

namespace {

TEST(FpState, RestoreUndoesWhatACallLeftAndSaysWhat) {
    // Each case disturbs one part of the floating-point state and names the repair bit that
    // restoreFpState must report for it.
    struct Case {
        const char* what;
        void (*leave)();
        uint32_t repaired;
    };
    const Case cases[] = {
        {"nothing", [] {}, 0},
        {"x87 precision 24 bits",
         [] {
             const uint16_t control = 0x007F;
             __asm__ volatile("fldcw %0" : : "m"(control));
         },
         kFpRepairedX87Control},
        {"SSE rounding up",
         [] {
             const uint32_t mxcsr = 0x5F80;
             __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
         },
         kFpRepairedMxcsr},
        {"SSE exception flags only",
         [] {
             // volatile keeps the division at run time, so the flag is really raised. Flags alone
             // count as no repair, yet the whole MXCSR must still equal the saved value
             // afterwards.
             volatile double zero = 0.0, one = 1.0;
             volatile double inf = one / zero;  // raises the masked zero-divide flag
             (void)inf;
         },
         0},
        {"MMX register in use", [] { __asm__ volatile("pxor %%mm0, %%mm0"
                                                      :
                                                      :
                                                      : "mm0"); }, kFpRepairedMmx},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Saved afresh for each case, so each case must return to the state it started from.
        const FpState saved = readFpState();
        c.leave();
        EXPECT_EQ(restoreFpState(saved), c.repaired);
        const FpState now = readFpState();
        EXPECT_EQ(now.x87Control, saved.x87Control);
        EXPECT_EQ(now.mxcsr, saved.mxcsr);
        // MMX shares the x87 registers, so this product comes out as 3 only if the register stack
        // was left usable after the restore.
        volatile long double half = 1.5L;
        EXPECT_EQ(half * 2.0L, 3.0L) << "the x87 register stack is usable";
    }
}

}  // namespace
