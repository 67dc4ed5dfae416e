/*
 * Runs one job at a time on a single long-lived std::thread. begin hands a function and its
 * context over under the mutex and refuses while a job is in flight or after quit. finish either
 * withdraws a job the thread has not yet taken up, or waits until work_ goes back to null. The
 * destructor sets quit_ and joins.
 */
#include "oldfilm/band_thread.h"

ThreadBandWorker::ThreadBandWorker() : thread_([this] { loop(); }) {}

ThreadBandWorker::~ThreadBandWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool ThreadBandWorker::begin(void (*work)(void*), void* context) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (work_ != nullptr || quit_) return false;  // busy: the caller works alone
        work_ = work;
        context_ = context;
        taken_ = false;
    }
    changed_.notify_all();
    return true;
}

void ThreadBandWorker::finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Once work_ is withdrawn, the wait below returns at once.
    if (!taken_) work_ = nullptr;  // not taken up yet: withdrawn
    changed_.wait(lock, [this] { return work_ == nullptr; });
}

void ThreadBandWorker::loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return quit_ || work_ != nullptr; });
        if (work_ == nullptr) return;  // asked to quit with nothing begun
        taken_ = true;
        void (*work)(void*) = work_;
        void* context = context_;
        // The mutex is released while the work runs, so finish can see taken_ and wait on the
        // condition.
        lock.unlock();
        work(context);
        lock.lock();
        work_ = nullptr;
        changed_.notify_all();
    }
}
