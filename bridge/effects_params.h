#pragma once
// How host parameter values reach a filter's private data block: the storing table by the
// filter-side type, the preview-resolution corrections, the typed mappings of the StudioUI and
// LiquidUI variants and the opaque copy window of CustomUI. Portable; no host calls.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bridge/descriptor_model.h"

// Bytes a value of this filter-side type occupies in the filter's data; 0 for a type that is never
// stored (enum).
int32_t filterTypeWidth(ParamType filterType);

// Stores v (an integer or enum value) at data + offset by filterType. Nothing is written when the
// type stores nothing or the value would not lie wholly inside the dataSize bytes of the block.
// Returns the number of bytes written.
int32_t storeInteger(uint8_t* data, int32_t dataSize, int32_t offset, ParamType filterType, int32_t v);
// The same for a double x.
int32_t storeDouble(uint8_t* data, int32_t dataSize, int32_t offset, ParamType filterType, double x);
// One byte 0 or 1, whatever the filter-side type.
int32_t storeBool(uint8_t* data, int32_t dataSize, int32_t offset, bool b);

// The low 64 bits of x truncated toward zero. A value that is not a number or lies outside the
// 64-bit range gives 0x8000000000000000, as the processor's conversion does.
int64_t truncateToInt64(double x);

// Corrections for the preview resolution: at high resolution multiply by hrcorr, otherwise divide by
// lrcorr; a factor of 0 means no correction. Integers wrap in 32 bits and divide toward zero.
double correctDouble(double x, bool highRes, int32_t lrcorr, int32_t hrcorr);
int32_t correctInteger(int32_t v, bool highRes, int32_t lrcorr, int32_t hrcorr);

// Where ReadParams of CustomUI copies the opaque value into the filter's data. With mfdSize 0 the
// whole value goes to the start of the block; otherwise mfdSize bytes at mfdOffset. The copy is cut
// to what lies inside both the opaque value and the block; count 0 means no copy.
struct CopyWindow {
    size_t offset = 0;  // in both blocks
    size_t count = 0;
};
CopyWindow opaqueCopyWindow(size_t valueSize, size_t dataSize, int32_t mfdOffset, int32_t mfdSize);
// Copies the opaque value (valueSize bytes) into the filter's data (dataSize bytes) through that
// window; returns the window used. Nothing is copied without data or value.
CopyWindow copyOpaqueValue(uint8_t* data, size_t dataSize, const void* value, size_t valueSize, int32_t mfdOffset,
                           int32_t mfdSize);

// The host values the typed variants read, by parameter id (ParamSetReader in the bridge).
struct TypedValueSource {
    virtual bool GetBool(int32_t id) = 0;
    virtual int32_t GetLong(int32_t id) = 0;
    virtual double GetDouble(int32_t id) = 0;
    virtual int32_t GetEnum(int32_t id) = 0;

protected:
    ~TypedValueSource() = default;
};

// Copies every mapping's host value into the filter's data (StudioUI: by host type; LiquidUI: every
// mapping as a double). A mapping whose bytes would reach beyond dataSize is skipped.
void applyTypedMappings(const std::vector<ParamMapping>& params, UIVariant variant, bool highRes,
                        TypedValueSource& values, uint8_t* data, int32_t dataSize);
