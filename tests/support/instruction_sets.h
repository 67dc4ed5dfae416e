#pragma once
// Kernel tests run once per instruction set: derive the suite's fixture from KernelTest and
// instantiate it with FX_INSTRUCTION_SET_SUITE(Fixture). Where the processor does not run a set, its
// tests are skipped and say why.
#include <gtest/gtest.h>

#include "foundation/instruction_set.h"

class KernelTest : public testing::TestWithParam<InstructionSet> {
protected:
    void SetUp() override {
        if (GetParam() == InstructionSet::Avx2 && !processorRunsAvx2())
            GTEST_SKIP() << "this processor or system does not run AVX2";
    }
};

inline std::string instructionSetTestName(const testing::TestParamInfo<InstructionSet>& info) {
    return instructionSetName(info.param);
}

#define FX_INSTRUCTION_SET_SUITE(Fixture) \
    INSTANTIATE_TEST_SUITE_P(InstructionSets, Fixture, testing::ValuesIn(kInstructionSets), instructionSetTestName)
