// The guard on 32-bit Windows: a frame-based structured exception handler registered on the
// thread's handler chain for the duration of one call.
//
// When an exception passes every frame of the module without being handled, the handler below
// records its code (and the thrown text of a foreign C++ throw of a char pointer), lets the system
// unwind the frames above ours (the module's own unwind handlers run), and jumps back into
// runGuarded, which removes the registration and returns false.
#include <windows.h>

#include <cstring>
#include <exception>

#include "bridge/guarded_call.h"

namespace {

// The platform compiler's description of a thrown C++ object (32-bit form: plain pointers).
struct MsTypeDescriptor {
    const void* vftable;
    void* spare;
    char name[1];  // decorated type name, NUL-terminated
};
struct MsCatchableType {
    uint32_t properties;
    const MsTypeDescriptor* type;
    int32_t mdisp, pdisp, vdisp;
    int32_t sizeOrOffset;
    const void* copyFunction;
};
struct MsCatchableTypeArray {
    int32_t count;
    const MsCatchableType* types[1];
};
struct MsThrowInfo {
    uint32_t attributes;
    const void* unwind;
    const void* forwardCompat;
    const MsCatchableTypeArray* catchableTypes;
};

constexpr size_t kTextMax = 255;

struct GuardFrame {
    EXCEPTION_REGISTRATION_RECORD registration;  // must come first: the system hands us its address
    void* jump[5];                               // __builtin_setjmp buffer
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
    // ".PAD" is char*, ".PBD" const char*.
    if (!readable(type, offsetof(MsTypeDescriptor, name) + 5)) return false;
    return std::strcmp(type->name, ".PAD") == 0 || std::strcmp(type->name, ".PBD") == 0;
}

// The thrown text of a foreign C++ throw of a char pointer, or "".
void thrownText(const EXCEPTION_RECORD* rec, char* out) {
    out[0] = '\0';
    if (rec->NumberParameters < 3) return;
    const ULONG_PTR magic = rec->ExceptionInformation[0];
    if (magic != 0x19930520 && magic != 0x19930521 && magic != 0x19930522) return;
    auto* object = reinterpret_cast<const char* const*>(rec->ExceptionInformation[1]);
    auto* info = reinterpret_cast<const MsThrowInfo*>(rec->ExceptionInformation[2]);
    if (!readable(info, sizeof *info)) return;
    const MsCatchableTypeArray* array = info->catchableTypes;
    if (!readable(array, sizeof(int32_t))) return;
    const int32_t count = array->count;
    if (count < 1 || count > 64 || !readable(array->types, sizeof(void*) * size_t(count))) return;
    for (int32_t i = 0; i < count; ++i) {
        const MsCatchableType* ct = array->types[i];
        if (!readable(ct, sizeof *ct) || !isCharPointerType(ct->type)) continue;
        if (readable(object, sizeof(const char*))) copyForeignText(*object, out);
        return;
    }
}

EXCEPTION_DISPOSITION __cdecl guardHandler(EXCEPTION_RECORD* rec, void* establisher, CONTEXT*, void*) {
    if (rec->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
    GuardFrame* volatile frame = static_cast<GuardFrame*>(establisher);
    frame->code = rec->ExceptionCode;
    if (rec->ExceptionCode == kForeignCppException) thrownText(rec, frame->text);
    // Unwind every frame registered above ours; afterwards ours is the head of the chain.
    RtlUnwind(establisher, nullptr, rec, nullptr);
    __builtin_longjmp(frame->jump, 1);
}

// C++ exceptions of our own code never travel through the registered frame.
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

// Head of the thread's handler chain (the first field of the thread information block).
EXCEPTION_REGISTRATION_RECORD* chainHead() {
    EXCEPTION_REGISTRATION_RECORD* head;
    __asm__ volatile("movl %%fs:0, %0" : "=r"(head));
    return head;
}
void setChainHead(EXCEPTION_REGISTRATION_RECORD* head) { __asm__ volatile("movl %0, %%fs:0" : : "r"(head) : "memory"); }

}  // namespace

__attribute__((noinline)) bool runGuarded(GuardedBody body, void* context, GuardOutcome& outcome) {
    outcome = GuardOutcome{};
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
