/*
 * Moves BGRA frames between packed buffers and host images, scales packed frames by box averaging,
 * and wraps file access by UTF-8 name. On Windows each path is converted with fromUtf8 for the
 * wide-character runtime calls; elsewhere the bytes go to the C library as they are. readWholeFile
 * first refuses folders, then opens through openFile and reads through readWholeStream.
 */
#include "host/frame_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/utf8.h"

// Sides are widened to size_t before multiplying, so 16384x16384 gives 1073741824 bytes without
// int32 overflow.
size_t rawFrameBytes(int32_t width, int32_t height) { return size_t(width) * size_t(height) * kRawPixelBytes; }

void placeRawFrame(const uint8_t* raw, HostImage& image) {
    const ImageSpec& s = image.spec();
    size_t row = size_t(s.width) * kRawPixelBytes;
    for (int32_t y = 0; y < s.height; ++y) std::memcpy(image.pictureRow(y), raw + y * row, row);
}

void takeRawFrame(HostImage& image, uint8_t* raw) {
    const ImageSpec& s = image.spec();
    size_t row = size_t(s.width) * kRawPixelBytes;
    for (int32_t y = 0; y < s.height; ++y) std::memcpy(raw + y * row, image.pictureRow(y), row);
}

void scaleRawFrame(const uint8_t* from, int32_t fromWidth, int32_t fromHeight, uint8_t* to, int32_t toWidth,
                   int32_t toHeight) {
    // The input span [first, last) of output position i out of n, never empty.
    auto span = [](int64_t i, int64_t n, int64_t from, int64_t& first, int64_t& last) {
        // Shrinking 5 to 2 gives output 0 the inputs [0,2) and output 1 the inputs [2,5);
        // enlarging 2 to 5 gives [0,1) three times, then [1,2) twice, because max keeps each span
        // at least one pixel wide.
        first = i * from / n;
        last = std::max(first + 1, (i + 1) * from / n);
    };
    for (int32_t y = 0; y < toHeight; ++y) {
        int64_t y0, y1;
        span(y, toHeight, fromHeight, y0, y1);
        for (int32_t x = 0; x < toWidth; ++x) {
            int64_t x0, x1;
            span(x, toWidth, fromWidth, x0, x1);
            uint64_t sum[4] = {0, 0, 0, 0};
            for (int64_t sy = y0; sy < y1; ++sy)
                for (int64_t sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c) sum[c] += from[(size_t(sy) * size_t(fromWidth) + size_t(sx)) * 4 + c];
            // count is at least 1 because every span is non-empty.
            const uint64_t count = uint64_t((y1 - y0) * (x1 - x0));
            uint8_t* p = to + (size_t(y) * size_t(toWidth) + size_t(x)) * 4;
            // Adding half the count rounds to nearest: a sum of 5 over 2 pixels gives 3.
            for (int c = 0; c < 4; ++c) p[c] = uint8_t((sum[c] + count / 2) / count);
        }
    }
}

FILE* openFile(const std::string& path, const char* mode) {
#ifdef _WIN32
    std::wstring wmode(mode, mode + std::strlen(mode));
    return _wfopen(fromUtf8(path).c_str(), wmode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

// Reads 64 KiB at a time until fread returns 0; end of file counts as success, and only a stream
// error gives false, with the bytes read so far left in place.
bool readWholeStream(FILE* stream, std::vector<uint8_t>& bytes) {
    bytes.clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, stream)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    return !std::ferror(stream);
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    // The runtime opens no folder, and names the refusal wrongly ("permission denied").
    std::error_code ec;
#ifdef _WIN32
    const std::filesystem::path name(fromUtf8(path));
#else
    const std::filesystem::path name(path);
#endif
    // With an error code the check does not throw; if it fails it reports false, and the open
    // below then reports the error.
    if (std::filesystem::is_directory(name, ec)) {
        error = "cannot read " + path + ": it is a folder";
        return false;
    }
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
    // The result is ignored, as when `to` does not exist; removing it first lets the rename take
    // its place on either branch.
    removeFile(to);
#ifdef _WIN32
    return _wrename(fromUtf8(from).c_str(), fromUtf8(to).c_str()) == 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}
