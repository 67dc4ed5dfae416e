// The guard around calls into modules: structured exceptions of every kind that reach it, C++
// exceptions of our own, and the thread's handler chain left as it was.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>

#include "bridge/guarded_call.h"
#include "tests/bridge_modules/foreign_throw.h"

namespace {

// The thread's handler chain (32-bit); the 64-bit guard registers nothing on the thread.
void* chainHead() {
#if defined(__i386__)
    // On 32-bit Windows, fs:0 holds the head of the thread's structured exception handler chain;
    // each guarded call must leave it as it found it.
    void* head;
    __asm__ volatile("movl %%fs:0, %0" : "=r"(head));
    return head;
#else
    // Elsewhere this is always nullptr, so the chain check holds trivially.
    return nullptr;
#endif
}

void writeToNull() {
    // volatile keeps the store from being removed, so the write really faults.
    volatile int* p = nullptr;
    *p = 1;
}

struct Case {
    const char* what;
    void (*body)();
    uint32_t code;
    const char* text;
};

// code and text are what the outcome must report. A case returns true only when both are zero or
// empty, as expectOk works out.
const Case kCases[] = {
    {"returns normally", [] {}, 0, ""},
    {"access violation", writeToNull, kAccessViolation, ""},
    {"foreign throw of char*", [] { raiseForeignThrow("bad filter", ForeignThrowType::CharPointer); },
     kForeignCppException, "bad filter"},
    {"foreign throw of const char*", [] { raiseForeignThrow("const text", ForeignThrowType::ConstCharPointer); },
     kForeignCppException, "const text"},
    {"foreign throw of an int", [] { raiseForeignThrow(nullptr, ForeignThrowType::Int); }, kForeignCppException, ""},
    {"foreign throw with a damaged description", [] { raiseForeignThrow("x", ForeignThrowType::Damaged); },
     kForeignCppException, ""},
    {"illegal instruction", [] { __asm__ volatile("ud2"); }, kIllegalInstruction, ""},
    {"other structured exception", [] { RaiseException(0xE0001234u, 0, 0, nullptr); }, 0xE0001234u, ""},
    {"own C++ exception", [] { throw std::runtime_error("own"); }, 0, "own"},
    {"refusal", [] { refuseGuardedCall("no, thanks"); }, kFilterRefusal, "no, thanks"},
    {"refusal without a message", [] { refuseGuardedCall(nullptr); }, kFilterRefusal, ""},
};

TEST(GuardedCall, ReportsEveryKindOfExceptionAndRestoresTheHandlerChain) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        void* before = chainHead();
        GuardOutcome outcome;
        // A C++ exception of our own has code 0 but text "own", so it still counts as a fault.
        const bool expectOk = c.code == 0 && c.text[0] == '\0';
        EXPECT_EQ(guardedCall(outcome, c.body), expectOk);
        EXPECT_EQ(outcome.faulted, !expectOk);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.text, c.text);
        EXPECT_EQ(chainHead(), before);
        EXPECT_FALSE(insideGuard()) << "the thread is out of the guard, however the call ended";
    }
}

TEST(GuardedCall, LongThrownTextIsCutAt255Characters) {
    // Static, so the captureless lambda can name it: 399 'a's, then the terminator.
    static char text[400];
    for (char& ch : text) ch = 'a';
    text[399] = '\0';
    GuardOutcome outcome;
    EXPECT_FALSE(guardedCall(outcome, [] { raiseForeignThrow(text, ForeignThrowType::CharPointer); }));
    // Only 255 of the 399 characters reach the outcome.
    EXPECT_EQ(outcome.text, std::string(255, 'a'));
}

TEST(GuardedCall, ResultOfTheBodyReachesTheCaller) {
    GuardOutcome outcome;
    int result = 0;
    EXPECT_TRUE(guardedCall(outcome, [&] { result = 42; }));
    EXPECT_EQ(result, 42);
}

TEST(GuardedCall, InnerGuardHandlesItsOwnFaultAndTheOuterCallSucceeds) {
    GuardOutcome outer, inner;
    bool innerResult = true;
    // The inner guard takes the fault, so the outer body finishes normally.
    EXPECT_TRUE(guardedCall(outer, [&] { innerResult = guardedCall(inner, writeToNull); }));
    EXPECT_FALSE(innerResult);
    EXPECT_EQ(inner.code, kAccessViolation);
    EXPECT_FALSE(outer.faulted);
}

TEST(GuardedCall, RefusalEndsTheInnermostGuardedCallOnly) {
    GuardOutcome outer, inner;
    int after = 0;
    EXPECT_TRUE(guardedCall(outer, [&] {
        // The refusal ends only the inner call; the outer body goes on and is still inside its own
        // guard.
        guardedCall(inner, [] { refuseGuardedCall("inner refusal"); });
        after = 1;
        EXPECT_TRUE(insideGuard());
    }));
    EXPECT_EQ(after, 1);
    EXPECT_EQ(inner.code, kFilterRefusal);
    EXPECT_EQ(inner.text, "inner refusal");
    EXPECT_FALSE(outer.faulted);
    // With no guard active, the refusal simply returns and the code goes on.
    refuseGuardedCall("outside: nothing happens");
    EXPECT_FALSE(insideGuard());
}

TEST(GuardedCall, HandlerInsideTheBodyKeepsExceptionsItCatchesItself) {
    // A module that catches its own exceptions must see them first: an inner guard stands in
    // for the module's own handler, and the outer guard sees nothing.
    GuardOutcome outer;
    int caught = 0;
    EXPECT_TRUE(guardedCall(outer, [&] {
        // Three rounds show that the inner guard handles each throw, not only the first.
        for (int i = 0; i < 3; ++i) {
            GuardOutcome inner;
            if (!guardedCall(inner, [] { raiseForeignThrow("inner", ForeignThrowType::CharPointer); })) ++caught;
        }
    }));
    EXPECT_EQ(caught, 3);
}

}  // namespace
