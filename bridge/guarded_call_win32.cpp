// The guard on Windows: a structured exception handler that sees only what the module itself did
// not handle.
//
// 32-bit: a frame-based handler registered on the thread's handler chain for the duration of one
// call. When an exception passes every frame of the module, the handler records its code (and the
// thrown text of a foreign C++ throw of a char pointer), lets the system unwind the frames above
// ours (the module's own unwind handlers run), and jumps back into runGuarded.
// 64-bit (the test build where only 64-bit Wine runs): the same through a small trampoline whose
// unwind information names the handler; the handler unwinds to the trampoline's resume point.
#include <windows.h>

#include <cstddef>
#include <cstring>
#include <exception>

#include "bridge/guarded_call.h"

namespace {

// The platform compiler's description of a thrown C++ object. In 32-bit code its links are
// pointers; in 64-bit code they are offsets from the throwing module's image base.
#if defined(_WIN64)
using MsLink = int32_t;
#else
using MsLink = uintptr_t;
#endif
struct MsTypeDescriptor {
    const void* vftable;
    void* spare;
    char name[1];  // decorated type name, NUL-terminated
};
struct MsCatchableType {
    uint32_t properties;
    MsLink type;
    int32_t mdisp, pdisp, vdisp;
    int32_t sizeOrOffset;
    MsLink copyFunction;
};
struct MsCatchableTypeArray {
    int32_t count;
    MsLink types[1];
};
struct MsThrowInfo {
    uint32_t attributes;
    MsLink unwind;
    MsLink forwardCompat;
    MsLink catchableTypes;
};

constexpr size_t kTextMax = 255;

struct GuardFrame {
#if !defined(_WIN64)
    EXCEPTION_REGISTRATION_RECORD registration;  // must come first: the system hands us its address
    void* jump[5];                               // __builtin_setjmp buffer
#else
    GuardedBody body;
    void* context;
    GuardOutcome* outcome;
#endif
    DWORD code;
    char text[kTextMax + 1];
};

// True when [p, p + n) lies in committed, readable memory.
bool readable(const void* p, size_t n) {
    auto at = reinterpret_cast<uintptr_t>(p);
    const uintptr_t end = at + n;
    if (p == nullptr || end < at) return false;
    while (at < end) {
        MEMORY_BASIC_INFORMATION info;
        if (VirtualQuery(reinterpret_cast<const void*>(at), &info, sizeof info) == 0) return false;
        const DWORD readableFlags = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                                    PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
        if (info.State != MEM_COMMIT || (info.Protect & PAGE_GUARD) || !(info.Protect & readableFlags)) return false;
        at = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
    }
    return true;
}

// Copies a NUL-terminated text of unknown origin, at most kTextMax characters.
void copyForeignText(const char* src, char* dst) {
    size_t n = 0;
    while (n < kTextMax && readable(src + n, 1) && src[n] != '\0') {
        dst[n] = src[n];
        ++n;
    }
    dst[n] = '\0';
}

bool isCharPointerType(const MsTypeDescriptor* type) {
    // char* and const char*, as 32-bit and as 64-bit code names them.
    static const char* const names[] = {".PAD", ".PBD", ".PEAD", ".PEBD"};
    const size_t at = offsetof(MsTypeDescriptor, name);
    if (!readable(type, at + 1)) return false;
    for (const char* name : names) {
        const size_t n = std::strlen(name) + 1;
        if (readable(type, at + n) && std::memcmp(type->name, name, n) == 0) return true;
    }
    return false;
}

// The thrown text of a foreign C++ throw of a char pointer, or "".
void thrownText(const EXCEPTION_RECORD* rec, char* out) {
    out[0] = '\0';
#if defined(_WIN64)
    if (rec->NumberParameters < 4) return;
    const uintptr_t base = rec->ExceptionInformation[3];
#else
    if (rec->NumberParameters < 3) return;
    const uintptr_t base = 0;
#endif
    const ULONG_PTR magic = rec->ExceptionInformation[0];
    if (magic != 0x19930520 && magic != 0x19930521 && magic != 0x19930522) return;
    auto at = [base](MsLink link) { return reinterpret_cast<const void*>(base + uintptr_t(link)); };
    auto* object = reinterpret_cast<const char* const*>(rec->ExceptionInformation[1]);
    auto* info = reinterpret_cast<const MsThrowInfo*>(rec->ExceptionInformation[2]);
    if (!readable(info, sizeof *info) || info->catchableTypes == 0) return;
    auto* array = static_cast<const MsCatchableTypeArray*>(at(info->catchableTypes));
    if (!readable(array, sizeof(int32_t))) return;
    const int32_t count = array->count;
    if (count < 1 || count > 64 || !readable(array->types, sizeof(MsLink) * size_t(count))) return;
    for (int32_t i = 0; i < count; ++i) {
        if (array->types[i] == 0) continue;
        auto* ct = static_cast<const MsCatchableType*>(at(array->types[i]));
        if (!readable(ct, sizeof *ct) || ct->type == 0) continue;
        if (!isCharPointerType(static_cast<const MsTypeDescriptor*>(at(ct->type)))) continue;
        if (readable(object, sizeof(const char*))) copyForeignText(*object, out);
        return;
    }
}

void recordException(GuardFrame* frame, const EXCEPTION_RECORD* rec) {
    frame->code = rec->ExceptionCode;
    if (rec->ExceptionCode == kForeignCppException) thrownText(rec, frame->text);
    // A refusal carries the filter's message, which lies in the raising frame, still intact here.
    if (rec->ExceptionCode == kFilterRefusal && rec->NumberParameters >= 1)
        copyForeignText(reinterpret_cast<const char*>(rec->ExceptionInformation[0]), frame->text);
}

// Guarded calls the thread is in: a refusal raises only inside one.
thread_local int tGuardDepth = 0;

// Counts the thread into a guarded call for the life of the object.
struct GuardDepth {
    GuardDepth() { ++tGuardDepth; }
    ~GuardDepth() { --tGuardDepth; }
    GuardDepth(const GuardDepth&) = delete;
    GuardDepth& operator=(const GuardDepth&) = delete;
};

// C++ exceptions of our own code never travel through the guard's frame.
void callCatchingOwn(GuardedBody body, void* context, GuardOutcome& outcome) {
    try {
        body(context);
    } catch (const std::exception& e) {
        outcome.faulted = true;
        outcome.text = e.what();
    } catch (...) {
        outcome.faulted = true;
    }
}

}  // namespace

bool insideGuard() { return tGuardDepth > 0; }

void refuseGuardedCall(const char* message) {
    if (tGuardDepth <= 0) return;
    const ULONG_PTR argument = reinterpret_cast<ULONG_PTR>(message);
    RaiseException(kFilterRefusal, EXCEPTION_NONCONTINUABLE, 1, &argument);
}

#if !defined(_WIN64)

namespace {

// Head of the thread's handler chain (the first field of the thread information block).
EXCEPTION_REGISTRATION_RECORD* chainHead() {
    EXCEPTION_REGISTRATION_RECORD* head;
    __asm__ volatile("movl %%fs:0, %0" : "=r"(head));
    return head;
}
void setChainHead(EXCEPTION_REGISTRATION_RECORD* head) { __asm__ volatile("movl %0, %%fs:0" : : "r"(head) : "memory"); }

EXCEPTION_DISPOSITION __cdecl guardHandler(EXCEPTION_RECORD* rec, void* establisher, CONTEXT*, void*) {
    if (rec->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
    GuardFrame* volatile frame = static_cast<GuardFrame*>(establisher);
    recordException(frame, rec);
    // Unwind every frame registered above ours; afterwards ours is the head of the chain.
    RtlUnwind(establisher, nullptr, rec, nullptr);
    __builtin_longjmp(frame->jump, 1);
}

}  // namespace

__attribute__((noinline)) bool runGuarded(GuardedBody body, void* context, GuardOutcome& outcome) {
    outcome = GuardOutcome{};
    const GuardDepth depth;  // left by either way out: this frame is never unwound past
    GuardFrame frame;
    frame.code = 0;
    frame.text[0] = '\0';
    frame.registration.Handler = reinterpret_cast<PEXCEPTION_ROUTINE>(&guardHandler);
    frame.registration.Next = chainHead();
    if (__builtin_setjmp(frame.jump) == 0) {
        setChainHead(&frame.registration);
        callCatchingOwn(body, context, outcome);
        setChainHead(frame.registration.Next);
        return !outcome.faulted;
    }
    // Arrived from guardHandler after the unwind.
    setChainHead(frame.registration.Next);
    outcome.faulted = true;
    outcome.code = frame.code;
    outcome.text = frame.text;
    return false;
}

#else  // 64-bit

// fxGuardTrampoline(thunk, argument, frame) calls thunk(argument) and returns 0; when an exception
// that nothing below handled reaches it, fxGuardHandler unwinds to fxGuardResume with 1.
extern "C" {
uint64_t fxGuardTrampoline(void (*thunk)(void*), void* argument, GuardFrame* frame);
void fxGuardResume();
EXCEPTION_DISPOSITION fxGuardHandler(EXCEPTION_RECORD* rec, void* establisher, CONTEXT* context,
                                     DISPATCHER_CONTEXT* dispatch);
}

__asm__(R"(
    .text
    .globl fxGuardTrampoline
    .def fxGuardTrampoline; .scl 2; .type 32; .endef
    .seh_proc fxGuardTrampoline
fxGuardTrampoline:
    pushq %rbp
    .seh_pushreg %rbp
    movq %rsp, %rbp
    .seh_setframe %rbp, 0
    subq $48, %rsp
    .seh_stackalloc 48
    .seh_endprologue
    .seh_handler fxGuardHandler, @except
    movq %r8, -8(%rbp)
    movq %rcx, %rax
    movq %rdx, %rcx
    call *%rax
    xorl %eax, %eax
    .globl fxGuardResume
fxGuardResume:
    addq $48, %rsp
    popq %rbp
    ret
    .seh_endproc
)");

extern "C" EXCEPTION_DISPOSITION fxGuardHandler(EXCEPTION_RECORD* rec, void* establisher, CONTEXT* context,
                                                DISPATCHER_CONTEXT* dispatch) {
    if (rec->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
    // The trampoline keeps the frame pointer just below its frame base.
    GuardFrame* frame = *reinterpret_cast<GuardFrame**>(static_cast<char*>(establisher) - 8);
    recordException(frame, rec);
    RtlUnwindEx(establisher, reinterpret_cast<void*>(&fxGuardResume), rec, reinterpret_cast<void*>(1), context,
                dispatch->HistoryTable);
    return ExceptionContinueSearch;  // not reached
}

namespace {
void guardThunk(void* argument) {
    auto* frame = static_cast<GuardFrame*>(argument);
    callCatchingOwn(frame->body, frame->context, *frame->outcome);
}
}  // namespace

bool runGuarded(GuardedBody body, void* context, GuardOutcome& outcome) {
    outcome = GuardOutcome{};
    const GuardDepth depth;
    GuardFrame frame;
    frame.body = body;
    frame.context = context;
    frame.outcome = &outcome;
    frame.code = 0;
    frame.text[0] = '\0';
    if (fxGuardTrampoline(&guardThunk, &frame, &frame) == 0) return !outcome.faulted;
    outcome.faulted = true;
    outcome.code = frame.code;
    outcome.text = frame.text;
    return false;
}

#endif
