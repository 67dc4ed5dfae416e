#pragma once
// Editor glue that every effect of these plug-ins does alike: finding the source image, making
// the frame's output in ProcessBegin, and describing an effect to the host when it registers.
#include "foundation/host_interface.h"
#include "generated/version.h"

// The image of the first input; null when the list is missing or empty (one past its last element
// not after its first) or its first element has no image.
IFxImage* firstInputImage(const FxInputList* inputs);

// ProcessBegin's work: the host's image allocator makes the output into `output`, shaped like the
// first input's image. 16386 without an input image, 1 without an out pointer or an allocator,
// otherwise the allocator's status.
int32_t createOutputLikeSource(IFxImageRef** output, const FxInputList* inputs, IFxImageAllocator* allocator);

// What an effect tells the host about itself; the vendor, the version (the major and minor number of
// the project's, from the top-level CMakeLists.txt: "1.0") and the numbers are the same for every
// effect of these plug-ins.
struct EffectIdentity {
    const wchar_t* name;
    const wchar_t* description;  // null: none is set
    const FxGuid* guid;
    // The overlay sets its scalar before its options, the bridge's effects after them; hosts have
    // seen both orders, so each plug-in keeps its own.
    bool scalarBeforeOptions = false;
};
inline constexpr const wchar_t* kFxVendor = L"Mossvale's VD-Filter";
inline constexpr const wchar_t* kFxEffectVersion = FX_EFFECT_VERSION_W;

// Fills the host's effect descriptor: vendor, name, description, GUID, version, the options (1, 0, 0)
// where the host offers its options interface and the scalar 1.0 (in the effect's order), then the
// counts (1, 4). The caller then
// registers the descriptor.
void describeEffect(IFxEffectDescriptor* descriptor, const EffectIdentity& effect);
