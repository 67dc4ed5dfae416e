#pragma once
// A band worker on a standard thread of its own, for programs that render with the portable renderer
// directly (tests, benchmarks). The filter module has its own worker in its Windows glue.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "oldfilm/renderer.h"

class ThreadBandWorker final : public BandWorker {
public:
    ThreadBandWorker();
    ~ThreadBandWorker();  // ends the thread and waits for it
    ThreadBandWorker(const ThreadBandWorker&) = delete;
    ThreadBandWorker& operator=(const ThreadBandWorker&) = delete;

    bool begin(void (*work)(void*), void* context) override;
    void finish() override;

private:
    void loop();

    std::mutex mutex_;
    std::condition_variable changed_;
    void (*work_)(void*) = nullptr;  // the work begun and not yet finished; null when idle
    void* context_ = nullptr;
    bool taken_ = false;  // the thread has taken the work up
    bool quit_ = false;
    std::thread thread_;
};
