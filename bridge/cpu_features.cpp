// Processor features: the identification instruction, and one SSE instruction run under the
// guard to learn whether the operating system supports SSE.
#include "bridge/bridge_log.h"
#include "bridge/guarded_call.h"
#include "bridge/vdub_host.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

uint32_t cpuFeaturesFrom(const CpuidReport& r, bool (*osSupportsSse)()) {
    if (!r.cpuidAvailable) return 0;
    uint32_t f = kCpuHasCpuid | kCpuHasFpu;
    if (r.maxStandardLevel == 0) return f;
    if (r.standardFeatures & (1u << 23)) f |= kCpuHasMmx;
    if (r.standardFeatures & (1u << 25)) f |= kCpuHasIntegerSse | kCpuHasSse;
    if (r.standardFeatures & (1u << 26)) f |= kCpuHasSse2;
    if (f & kCpuHasSse2) {  // the later SSE sets, as far as the interface names them
        if (r.standardFeaturesEcx & (1u << 0)) f |= kCpuHasSse3;
        if (r.standardFeaturesEcx & (1u << 9)) f |= kCpuHasSsse3;
        if (r.standardFeaturesEcx & (1u << 19)) f |= kCpuHasSse41;
    }
    if (r.maxExtendedLevel >= 0x80000001u) {
        if (r.extendedFeatures & (1u << 31)) f |= kCpuHas3DNow;
        if (r.extendedFeatures & (1u << 30)) f |= kCpuHas3DNowExt;
        if (r.extendedFeatures & (1u << 22)) f |= kCpuHasIntegerSse;
    }
    constexpr uint32_t kAnySse = kCpuHasSse | kCpuHasSse2 | kCpuHasSse3 | kCpuHasSsse3 | kCpuHasSse41;
    if ((f & kAnySse) && osSupportsSse != nullptr && !osSupportsSse()) f &= ~kAnySse;
    return f;
}

namespace {

#if defined(__i386__) || defined(__x86_64__)
bool identificationFlagSettable() {
#if defined(__i386__)
    // Bit 21 of the flags register can be changed only where the instruction exists.
    uint32_t before, after;
    __asm__ volatile(
        "pushfl\n\t"
        "popl %0\n\t"
        "movl %0, %1\n\t"
        "xorl $0x200000, %1\n\t"
        "pushl %1\n\t"
        "popfl\n\t"
        "pushfl\n\t"
        "popl %1\n\t"
        "pushl %0\n\t"
        "popfl"
        : "=&r"(before), "=&r"(after)
        :
        : "cc");
    return ((before ^ after) & 0x200000u) != 0;
#else
    return true;
#endif
}

// Runs one SSE instruction; an illegal-instruction exception means the system lacks support.
bool sseInstructionRuns() {
    GuardOutcome outcome;
    if (guardedCall(outcome, [] { __asm__ volatile("xorps %%xmm0, %%xmm0" : : : "xmm0"); })) return true;
    return outcome.code != kIllegalInstruction;
}
#endif

}  // namespace

uint32_t DetectCpuFeatures() {
    CpuidReport report;
#if defined(__i386__) || defined(__x86_64__)
    report.cpuidAvailable = identificationFlagSettable();
    if (report.cpuidAvailable) {
        unsigned a = 0, b = 0, c = 0, d = 0;
        __cpuid(0, a, b, c, d);
        report.maxStandardLevel = a;
        if (a >= 1) {
            __cpuid(1, a, b, c, d);
            report.standardFeatures = d;
            report.standardFeaturesEcx = c;
        }
        __cpuid(0x80000000u, a, b, c, d);
        report.maxExtendedLevel = a;
        if (a >= 0x80000001u) {
            __cpuid(0x80000001u, a, b, c, d);
            report.extendedFeatures = d;
        }
    }
    return cpuFeaturesFrom(report, sseInstructionRuns);
#else
    return cpuFeaturesFrom(report, nullptr);
#endif
}
