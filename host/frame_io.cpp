#include "host/frame_io.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "host/utf8.h"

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

size_t rawFrameBytes(int32_t width, int32_t height) { return size_t(width) * size_t(height) * 4; }

void placeRawFrame(const uint8_t* raw, HostImage& image) {
    const ImageSpec& s = image.spec();
    size_t row = size_t(s.width) * 4;
    for (int32_t y = 0; y < s.height; ++y) std::memcpy(image.pictureRow(y), raw + y * row, row);
}

void takeRawFrame(HostImage& image, uint8_t* raw) {
    const ImageSpec& s = image.spec();
    size_t row = size_t(s.width) * 4;
    for (int32_t y = 0; y < s.height; ++y) std::memcpy(raw + y * row, image.pictureRow(y), row);
}

static void swapRedBlue(uint8_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) std::swap(pixels[i * 4], pixels[i * 4 + 2]);
}

bool decodePng(const std::vector<uint8_t>& file, int32_t& width, int32_t& height, std::vector<uint8_t>& bgra,
               std::string& error) {
    int w = 0, h = 0, channels = 0;
    if (file.size() > size_t(INT32_MAX)) {
        error = "PNG file too large";
        return false;
    }
    stbi_uc* pixels = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &channels, 4);
    if (!pixels) {
        error = std::string("not a readable PNG (") + stbi_failure_reason() + ")";
        return false;
    }
    width = w;
    height = h;
    bgra.assign(pixels, pixels + rawFrameBytes(w, h));
    stbi_image_free(pixels);
    swapRedBlue(bgra.data(), size_t(w) * size_t(h));
    return true;
}

std::vector<uint8_t> encodePng(const uint8_t* bgra, int32_t width, int32_t height) {
    std::vector<uint8_t> rgba(bgra, bgra + rawFrameBytes(width, height));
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

FILE* openFile(const std::string& path, const char* mode) {
#ifdef _WIN32
    std::wstring wmode(mode, mode + std::strlen(mode));
    return _wfopen(fromUtf8(path).c_str(), wmode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

bool readWholeStream(FILE* stream, std::vector<uint8_t>& bytes) {
    bytes.clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, stream)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    return !std::ferror(stream);
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    FILE* f = openFile(path, "rb");
    if (!f) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = readWholeStream(f, bytes);
    std::fclose(f);
    if (!ok) error = "cannot read " + path;
    return ok;
}

bool removeFile(const std::string& path) {
#ifdef _WIN32
    return _wremove(fromUtf8(path).c_str()) == 0;
#else
    return std::remove(path.c_str()) == 0;
#endif
}

bool renameFile(const std::string& from, const std::string& to) {
    removeFile(to);
#ifdef _WIN32
    return _wrename(fromUtf8(from).c_str(), fromUtf8(to).c_str()) == 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}
