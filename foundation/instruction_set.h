#pragma once
// Which instruction set a library's pixel kernels run: SSE2, which every build of the library
// assumes, or AVX2 where the processor has it and the operating system keeps its wide registers.
// Every library chooses once, when its first kernel runs, and keeps the choice for the process; both
// choices give the same pictures bit for bit. FX_INSTRUCTION_SET=sse2 in the environment keeps a
// library to SSE2 (to compare the two, or to rule the wider one out); without it, or with any other
// value, the widest set the processor runs is taken.
//
// Header only, so that every library makes the choice itself: the filter module too, which links
// nothing of the others and may be hosted by any program.
#include <cstdlib>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

enum class InstructionSet { Sse2, Avx2 };

inline constexpr InstructionSet kInstructionSets[] = {InstructionSet::Sse2, InstructionSet::Avx2};

inline const char* instructionSetName(InstructionSet set) { return set == InstructionSet::Avx2 ? "avx2" : "sse2"; }

// Whether this processor and operating system run AVX2 code: the processor reports AVX2 and AVX, and
// the system has switched on saving the wide registers (without it their upper halves would be lost
// at every task switch, and the instructions fault).
inline bool processorRunsAvx2() {
#if defined(FX_AVX2_KERNELS) && (defined(__i386__) || defined(__x86_64__))
    if (__get_cpuid_max(0, nullptr) < 7) return false;  // 0 where the identification instruction is missing
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid(1, a, b, c, d);
    const unsigned systemSaves = 1u << 27, avx = 1u << 28;
    if ((c & (systemSaves | avx)) != (systemSaves | avx)) return false;
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 0x6u) != 0x6u) return false;  // the 128-bit and the 256-bit register state
    __cpuid_count(7, 0, a, b, c, d);
    return (b & (1u << 5)) != 0;
#else
    return false;  // a build without AVX2 kernels
#endif
}

// The choice for the environment's request (null when it has none) on a processor that does or does
// not run AVX2.
inline InstructionSet chooseInstructionSet(const char* request, bool avx2Runs) {
    if (request != nullptr && std::strcmp(request, "sse2") == 0) return InstructionSet::Sse2;
    return avx2Runs ? InstructionSet::Avx2 : InstructionSet::Sse2;
}

// This library's choice, made on the first call.
inline InstructionSet kernelInstructionSet() {
    static const InstructionSet chosen = chooseInstructionSet(std::getenv("FX_INSTRUCTION_SET"), processorRunsAvx2());
    return chosen;
}

// The kernel for `set` among a library's kernels of one job: the AVX2 one where the build has AVX2
// kernels (name it with FX_AVX2_KERNEL, which is null in builds without them), else the SSE2 one.
#if defined(FX_AVX2_KERNELS)
#define FX_AVX2_KERNEL(kernel) (kernel)
#else
#define FX_AVX2_KERNEL(kernel) nullptr
#endif
template <typename Kernel>
Kernel kernelFor(InstructionSet set, Kernel sse2, Kernel avx2) {
    return set == InstructionSet::Avx2 && avx2 != nullptr ? avx2 : sse2;
}
