#pragma once
// PNG files in memory, through the stb library. Pixels are 4 bytes each in the order blue, green,
// red, alpha (a raw frame's layout, and a 32-bit pixel 0xAARRGGBB in memory), top line first, no
// padding. Alpha is kept both ways.
#include <cstdint>
#include <string>
#include <vector>

bool decodePng(const std::vector<uint8_t>& file, int32_t& width, int32_t& height, std::vector<uint8_t>& bgra,
               std::string& error);
std::vector<uint8_t> encodePng(const uint8_t* bgra, int32_t width, int32_t height);
