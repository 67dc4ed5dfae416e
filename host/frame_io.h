#pragma once
// Frames in and out of host images, and the files fxhost reads and writes.
//
// A raw frame is the layout video tools use (ffmpeg -f rawvideo -pix_fmt bgra): rows from the top
// line down, 4 bytes per pixel in the order blue, green, red, alpha, no padding. It is placed into a
// 32-bit host image picture line by picture line, so the image's origin and pitch decide where each
// line lands in memory.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/host_objects.h"

inline constexpr size_t kRawPixelBytes = 4;  // blue, green, red, alpha

size_t rawFrameBytes(int32_t width, int32_t height);
// The image must be 32 bits per pixel; width and height are the image's.
void placeRawFrame(const uint8_t* raw, HostImage& image);
void takeRawFrame(HostImage& image, uint8_t* raw);
// A raw frame made smaller (or larger): each output pixel is the average of the input pixels it
// covers, every channel alike (nearest pixel when enlarging). For an editor's small previews.
void scaleRawFrame(const uint8_t* from, int32_t fromWidth, int32_t fromHeight, uint8_t* to, int32_t toWidth,
                   int32_t toHeight);

// Files by UTF-8 name ("-" is not handled here).
FILE* openFile(const std::string& path, const char* mode);
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
bool readWholeStream(FILE* stream, std::vector<uint8_t>& bytes);
bool removeFile(const std::string& path);
bool renameFile(const std::string& from, const std::string& to);  // replaces `to`
