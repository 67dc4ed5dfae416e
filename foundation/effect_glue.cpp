/*
 * Holds the steps every effect shares: taking the first input's image, having the host allocate an
 * output shaped like it, and filling the effect descriptor.
 */
#include "foundation/effect_glue.h"

#include "foundation/com_object.h"

IFxImage* firstInputImage(const FxInputList* inputs) {
    if (!inputs || !inputs->first || inputs->last <= inputs->first) return nullptr;
    IFxImageRef* ref = *inputs->first;
    return ref ? ref->GetImage() : nullptr;
}

int32_t createOutputLikeSource(IFxImageRef** output, const FxInputList* inputs, IFxImageAllocator* allocator) {
    IFxImage* source = firstInputImage(inputs);
    // A missing source is checked first, so with no source and no allocator the result is still
    // kFxNoSourceImage.
    if (!source) return kFxNoSourceImage;
    if (!output || !allocator) return kFxFailed;
    *output = nullptr;
    FxRef<IFxUnknown> format;
    // put() clears the holder first; if GetFormat fills nothing, CreateImage gets a null format.
    // The holder releases the format when the function returns.
    source->GetFormat(&IID_FxImageFormat, format.put());
    return allocator->CreateImage(&IID_FxOutputAlloc, output, format.get(), kFxAllocArg1, kFxAllocArg2);
}

void describeEffect(IFxEffectDescriptor* descriptor, const EffectIdentity& effect) {
    descriptor->SetVendor(kFxVendor);
    descriptor->SetName(effect.name);
    if (effect.description) descriptor->SetDescription(effect.description);
    descriptor->SetGuid(effect.guid);
    descriptor->SetVersion(kFxEffectVersion);
    // The scalar is set exactly once, here or after the options, as the flag chooses.
    if (effect.scalarBeforeOptions) descriptor->SetScalar(1.0);
    FxRef<IFxDescriptorOptions> options = fxQuery<IFxDescriptorOptions>(descriptor, IID_FxDescriptorOptions);
    if (options) options->SetOptions(1, 0, 0);
    if (!effect.scalarBeforeOptions) descriptor->SetScalar(1.0);
    descriptor->SetCounts(1, 4);
}
