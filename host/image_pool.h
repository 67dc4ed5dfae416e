#pragma once
// Pixel memory that the test host keeps for reuse. An editor does not map fresh memory for every
// frame: the output image of a frame gets a block that an earlier output of the same size gave back
// when its frame ended (the effect had released it). A reused block holds the picture it last held.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class ImagePool {
public:
    // A kept block of exactly `bytes` bytes, or a new zero-filled one.
    std::vector<uint8_t> take(size_t bytes);
    // Keeps the block for a later image of its size (up to kKeptPerSize of each size); frees the rest.
    void give(std::vector<uint8_t> block);

    static constexpr size_t kKeptPerSize = 3;

private:
    std::mutex mutex_;
    std::vector<std::vector<uint8_t>> kept_;
};
