/*
 * Converts between PNG files in memory and BGRA pixel buffers through stb, which reads and writes
 * RGBA. Decoding asks stb for four channels, copies its buffer and swaps red and blue in place.
 * Encoding copies the pixels, swaps them the other way and collects stb's output in a vector
 * through a write callback.
 */
#include "host/png_codec.h"

#include <utility>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image.h>
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

// Four bytes per pixel with no row padding, multiplied in size_t rather than in 32-bit int
// arithmetic.
size_t pictureBytes(int32_t width, int32_t height) { return size_t(width) * size_t(height) * 4; }

void swapRedBlue(uint8_t* pixels, size_t count) {
    // Swaps bytes 0 and 2 of each 4-byte pixel, which turns BGRA into RGBA and back again; green
    // and alpha stay in place.
    for (size_t i = 0; i < count; ++i) std::swap(pixels[i * 4], pixels[i * 4 + 2]);
}

}  // namespace

bool decodePng(const std::vector<uint8_t>& file, int32_t& width, int32_t& height, std::vector<uint8_t>& bgra,
               std::string& error) {
    int w = 0, h = 0, channels = 0;
    // stb takes the length as an int, so a longer file is refused before the cast.
    if (file.size() > size_t(INT32_MAX)) {
        error = "PNG file too large";
        return false;
    }
    // The last argument asks for 4 channels whatever the file stores, so gray or RGB files also
    // come out as RGBA; channels gets the file's own count and is not used.
    stbi_uc* pixels = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &channels, 4);
    if (!pixels) {
        error = std::string("not a readable PNG (") + stbi_failure_reason() + ")";
        return false;
    }
    width = w;
    height = h;
    bgra.assign(pixels, pixels + pictureBytes(w, h));
    stbi_image_free(pixels);
    swapRedBlue(bgra.data(), size_t(w) * size_t(h));
    return true;
}

std::vector<uint8_t> encodePng(const uint8_t* bgra, int32_t width, int32_t height) {
    std::vector<uint8_t> rgba(bgra, bgra + pictureBytes(width, height));
    swapRedBlue(rgba.data(), size_t(width) * size_t(height));
    std::vector<uint8_t> file;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<uint8_t>*>(context);
            out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &file, width, height, 4, rgba.data(), width * 4);
    return file;
}
