/*
 * Recycles pixel blocks by exact byte size: take reuses a kept block or makes a zeroed one, and
 * give puts a block back on the kept list while there is room, with both working on the list under
 * one mutex.
 */
#include "host/image_pool.h"

#include <algorithm>

std::vector<uint8_t> ImagePool::take(size_t bytes) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = std::find_if(kept_.begin(), kept_.end(), [&](const auto& b) { return b.size() == bytes; });
        if (it != kept_.end()) {
            std::vector<uint8_t> block = std::move(*it);
            kept_.erase(it);
            return block;
        }
    }
    // The new block is made after the lock is released, so a large allocation does not hold up
    // other callers.
    return std::vector<uint8_t>(bytes, 0);
}

void ImagePool::give(std::vector<uint8_t> block) {
    if (block.empty()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t same =
        size_t(std::count_if(kept_.begin(), kept_.end(), [&](const auto& b) { return b.size() == block.size(); }));
    if (same < kKeptPerSize) kept_.push_back(std::move(block));
}
