#pragma once
// Pixel loops that bring a filter's result into the host's destination image, and the check that
// decides whether a frame's images can be handed to a filter at all. Portable; plain functions over
// buffers. Pixels are 32-bit words: alpha in the top byte (0xFF000000), colour in the low three.
#include <cstdint>

inline constexpr uint32_t kAlphaMask = 0xFF000000u;
inline constexpr uint32_t kColourMask = 0x00FFFFFFu;

// What the bridge knows of a host image before it describes it to a filter.
struct ImageShape {
    const void* buffer = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;  // bytes from one row to the next
    int32_t depth = 0;  // bits per pixel
};

enum class TransferCheck {
    Ok,
    NoBuffer,          // an image without pixels
    NotThirtyTwoBit,   // the loops work on 32-bit pixels only
    BadShape,          // empty, or rows longer than the pitch
    SizesDiffer,       // the output is not shaped like the source
    SourcePitchWider,  // ForceSameSrcDstSize with a source pitch greater than the destination's
};

// Whether the filter may run on these two images. Anything but Ok passes the frame through: the
// filter is not called, and the host copies the source.
TransferCheck checkTransfer(const ImageShape& source, const ImageShape& destination, bool forceSameSrcDstSize);

// Destination pixel = source alpha | destination colour, row by row (mergeAlphaRow,
// vdfilter/alpha_rows.h), each buffer with its own pitch.
void carrySourceAlpha(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                      int32_t height);

// Turns the destination upside down, each row taking the alpha of the source row that lands on it.
// With an odd height the middle row stays in place and takes its source row's alpha too.
void flipWithSourceAlpha(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t width,
                         int32_t height);

// Moves rows written `fromPitch` bytes apart to `toPitch` bytes apart, within one buffer, last row
// first. Requires toPitch >= fromPitch >= width * 4; the buffer must hold height rows of toPitch.
void spreadRows(uint8_t* buffer, int32_t fromPitch, int32_t toPitch, int32_t width, int32_t height);

// Copies `height` rows of `rowBytes` bytes from `src` to `dst` in the other order: the last source
// row becomes the first destination row. The two buffers must not overlap.
void turnRows(const uint8_t* src, int32_t srcPitch, uint8_t* dst, int32_t dstPitch, int32_t rowBytes, int32_t height);
