/*
 * Each call refills static throw descriptions for three thrown types and raises the exception with
 * the chosen object's address and description. The descriptions form a chain: ThrowInfo leads to
 * CatchableTypeArray, which leads to CatchableType, which leads to TypeDescriptor. link() makes
 * each step of that chain, and in 64-bit code it subtracts the base that imageBase() finds for the
 * module holding a static marker. The tables and the int object are static, so the addresses
 * passed in args stay valid wherever the exception is handled.
 */
#pragma once
// Raises a C++ exception the way the platform compiler's runtime does (code 0xE06D7363 with the
// thrown object and its type description as parameters), so that tests see what a module built by
// that compiler lets escape. In 32-bit code the description links by pointer; in 64-bit code by
// offset from the module's image base, passed as a fourth parameter.
#include <windows.h>

#include <cstdint>

enum class ForeignThrowType { CharPointer, ConstCharPointer, Int, Damaged };

namespace foreign_throw_detail {
#if defined(_WIN64)
using Link = int32_t;
inline constexpr const char* kCharName = ".PEAD";
inline constexpr const char* kConstCharName = ".PEBD";
inline constexpr const char* kVoidName = ".PEAX";
#else
using Link = uintptr_t;
inline constexpr const char* kCharName = ".PAD";
inline constexpr const char* kConstCharName = ".PBD";
inline constexpr const char* kVoidName = ".PAX";
#endif
struct TypeDescriptor {
    const void* vftable;
    void* spare;
    char name[8];
};
struct CatchableType {
    uint32_t properties;
    Link type;
    int32_t mdisp, pdisp, vdisp;
    int32_t sizeOrOffset;
    Link copyFunction;
};
struct CatchableTypeArray {
    int32_t count;
    Link types[2];
};
struct ThrowInfo {
    uint32_t attributes;
    Link unwind;
    Link forwardCompat;
    Link catchableTypes;
};

// Returns the base of the module containing this code, found from the address of a function-local
// static. The same value goes into args[3] and underlies every 64-bit link, so the two agree.
inline uintptr_t imageBase() {
    static const int marker = 0;
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&marker), &module);
    return reinterpret_cast<uintptr_t>(module);
}

// In 64-bit builds this gives an offset that fits int32_t only because every table lives in the
// same module as the marker.
inline Link link(const void* p) {
#if defined(_WIN64)
    return Link(reinterpret_cast<uintptr_t>(p) - imageBase());
#else
    return reinterpret_cast<Link>(p);
#endif
}

// Clears all eight bytes and then copies at most seven characters, so the name always stays
// terminated.
inline void setName(TypeDescriptor& t, const char* name) {
    for (int i = 0; i < 8; ++i) t.name[i] = 0;
    for (int i = 0; name[i] != 0 && i < 7; ++i) t.name[i] = name[i];
}
}  // namespace foreign_throw_detail

inline void raiseForeignThrow(const char* text, ForeignThrowType type) {
    using namespace foreign_throw_detail;
    static TypeDescriptor charPtr, constCharPtr, voidPtr, intType;
    static CatchableType ctChar, ctConstChar, ctVoid, ctInt;
    static CatchableTypeArray charArray, constCharArray, intArray;
    static ThrowInfo charInfo, constCharInfo, intInfo;
    setName(charPtr, kCharName);
    setName(constCharPtr, kConstCharName);
    setName(voidPtr, kVoidName);
    setName(intType, ".H");
    ctChar = {1, link(&charPtr), 0, -1, 0, int32_t(sizeof(void*)), 0};
    ctConstChar = {1, link(&constCharPtr), 0, -1, 0, int32_t(sizeof(void*)), 0};
    ctVoid = {1, link(&voidPtr), 0, -1, 0, int32_t(sizeof(void*)), 0};
    ctInt = {1, link(&intType), 0, -1, 0, 4, 0};
    // Each pointer type lists its own description first and the void-pointer description second,
    // while the int array has one entry and a zero second slot.
    charArray = {2, {link(&ctChar), link(&ctVoid)}};
    constCharArray = {2, {link(&ctConstChar), link(&ctVoid)}};
    intArray = {1, {link(&ctInt), 0}};
    charInfo = {0, 0, 0, link(&charArray)};
    // Only the const-char description has attribute 1 set.
    constCharInfo = {1, 0, 0, link(&constCharArray)};
    intInfo = {0, 0, 0, link(&intArray)};

    static int intObject = 7;
    // The thrown object is this pointer, so args[1] carries the address of the local, not the
    // text.
    const char* charObject = text;
    // The fourth slot carries the image base, and it is counted only in 64-bit builds, where the
    // parameter count is 4 rather than 3.
    ULONG_PTR args[4] = {0x19930520, 0, 0, imageBase()};
    switch (type) {
        case ForeignThrowType::CharPointer:
            args[1] = reinterpret_cast<ULONG_PTR>(&charObject);
            args[2] = reinterpret_cast<ULONG_PTR>(&charInfo);
            break;
        case ForeignThrowType::ConstCharPointer:
            args[1] = reinterpret_cast<ULONG_PTR>(&charObject);
            args[2] = reinterpret_cast<ULONG_PTR>(&constCharInfo);
            break;
        case ForeignThrowType::Int:
            args[1] = reinterpret_cast<ULONG_PTR>(&intObject);
            args[2] = reinterpret_cast<ULONG_PTR>(&intInfo);
            break;
        case ForeignThrowType::Damaged:  // description pointing nowhere
            args[1] = reinterpret_cast<ULONG_PTR>(&charObject);
            args[2] = 0x10;
            break;
    }
    RaiseException(0xE06D7363, EXCEPTION_NONCONTINUABLE, sizeof(void*) == 8 ? 4 : 3, args);
}
