// Reading and restoring the x87 and SSE control state (x86 and x86-64, any operating system).
#include "bridge/fp_state.h"

namespace {

// MXCSR bits 0-5 are exception flags that arithmetic raises; the rest says how arithmetic behaves.
constexpr uint32_t kMxcsrFlags = 0x3F;

// The x87 tag word: 0xFFFF when every register is empty, as the calling convention requires
// whenever a procedure returns anything but a floating-point value.
uint16_t x87TagWord() {
    struct {
        uint32_t control, status, tags, rest[4];
    } environment;
    __asm__ volatile("fnstenv %0" : "=m"(environment));  // also masks every x87 exception: reloaded below
    return uint16_t(environment.tags);
}

}  // namespace

FpState readFpState() {
    FpState s;
    __asm__ volatile("fnstcw %0" : "=m"(s.x87Control));
    __asm__ volatile("stmxcsr %0" : "=m"(s.mxcsr));
    return s;
}

uint32_t restoreFpState(const FpState& saved) {
    const FpState now = readFpState();
    uint32_t repaired = 0;
    if (now.x87Control != saved.x87Control) repaired |= kFpRepairedX87Control;
    if ((now.mxcsr & ~kMxcsrFlags) != (saved.mxcsr & ~kMxcsrFlags)) repaired |= kFpRepairedMxcsr;
    if (x87TagWord() != 0xFFFF) {
        __asm__ volatile("emms");
        repaired |= kFpRepairedMmx;
    }
    __asm__ volatile("fnclex");  // no pending x87 exception survives into the host's next instruction
    __asm__ volatile("fldcw %0" : : "m"(saved.x87Control));
    __asm__ volatile("ldmxcsr %0" : : "m"(saved.mxcsr));
    return repaired;
}
