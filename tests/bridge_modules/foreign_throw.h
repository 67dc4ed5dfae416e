#pragma once
// Raises a C++ exception the way the platform compiler's runtime does (code 0xE06D7363 with the
// thrown object and its type description as parameters), so that tests see what a module built by
// that compiler lets escape. 32-bit layout.
#include <windows.h>

#include <cstdint>

enum class ForeignThrowType { CharPointer, ConstCharPointer, Int, Damaged };

namespace foreign_throw_detail {
struct TypeDescriptor {
    const void* vftable;
    void* spare;
    char name[8];
};
struct CatchableType {
    uint32_t properties;
    const TypeDescriptor* type;
    int32_t mdisp, pdisp, vdisp;
    int32_t sizeOrOffset;
    const void* copyFunction;
};
struct CatchableTypeArray {
    int32_t count;
    const CatchableType* types[2];
};
struct ThrowInfo {
    uint32_t attributes;
    const void* unwind;
    const void* forwardCompat;
    const CatchableTypeArray* catchableTypes;
};
}  // namespace foreign_throw_detail

inline void raiseForeignThrow(const char* text, ForeignThrowType type) {
    using namespace foreign_throw_detail;
    static const TypeDescriptor charPtr{nullptr, nullptr, ".PAD"};
    static const TypeDescriptor constCharPtr{nullptr, nullptr, ".PBD"};
    static const TypeDescriptor voidPtr{nullptr, nullptr, ".PAX"};
    static const TypeDescriptor intType{nullptr, nullptr, ".H"};
    static const CatchableType ctChar{1, &charPtr, 0, -1, 0, 4, nullptr};
    static const CatchableType ctConstChar{1, &constCharPtr, 0, -1, 0, 4, nullptr};
    static const CatchableType ctVoid{1, &voidPtr, 0, -1, 0, 4, nullptr};
    static const CatchableType ctInt{1, &intType, 0, -1, 0, 4, nullptr};
    static const CatchableTypeArray charArray{2, {&ctChar, &ctVoid}};
    static const CatchableTypeArray constCharArray{2, {&ctConstChar, &ctVoid}};
    static const CatchableTypeArray intArray{1, {&ctInt, nullptr}};
    static const ThrowInfo charInfo{0, nullptr, nullptr, &charArray};
    static const ThrowInfo constCharInfo{1, nullptr, nullptr, &constCharArray};
    static const ThrowInfo intInfo{0, nullptr, nullptr, &intArray};

    static int intObject = 7;
    const char* charObject = text;
    ULONG_PTR args[3] = {0x19930520, 0, 0};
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
    RaiseException(0xE06D7363, EXCEPTION_NONCONTINUABLE, 3, args);
}
