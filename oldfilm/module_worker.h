#pragma once
// The filter module's worker thread for the main pass (Win32 glue).
//
// Life: the filter starts it when an instance is started (startProc) and ends it when the last
// started instance is ended (endProc). A host may never end an instance (it destroys the effect, or
// unloads the module, without endProc), so the worker also ends by itself once it has had no work for
// kIdleMilliseconds; the next frame of a started instance starts a new one. The thread holds a
// reference to the module and leaves through FreeLibraryAndExitThread, so unloading the module
// while it runs unloads it only when the thread has left; it never waits on the loader, and nothing
// waits for it at process exit (the process has ended it by then).
//
// Handing work over: a critical section and a condition variable, which wait and wake without the
// system's event objects (under Wine every event is a round trip to the server, tens of microseconds
// on a busy machine, twice a frame).
#include <windows.h>

#include <atomic>

#include "oldfilm/renderer.h"

class ModuleWorker final : public BandWorker {
public:
    static constexpr DWORD kIdleMilliseconds = 3000;

    ModuleWorker();
    // Closes the thread handle; waits for nothing (it runs when the module is unloaded, possibly by the
    // worker's own last reference, or at process exit).
    ~ModuleWorker();
    ModuleWorker(const ModuleWorker&) = delete;
    ModuleWorker& operator=(const ModuleWorker&) = delete;

    // Starts the thread unless one runs; false on a machine with one processor or when it cannot.
    bool start();
    // Tells the thread to end and waits until it has. Not for the library's detach notification.
    void stop();

    bool begin(void (*work)(void*), void* context) override;
    void finish() override;

private:
    static DWORD WINAPI threadMain(void* self);
    void loop();
    void reap();  // waits for a retired thread and forgets it; under no lock

    // Whether the work begun has finished within a short wait without going to sleep: the thread is
    // then on its last run of rows, which takes less than sleeping and being woken.
    bool finishedSoon() const;

    CRITICAL_SECTION lock_;
    CONDITION_VARIABLE changed_;  // work begun or finished, or quit
    HANDLE thread_ = nullptr;     // the running or retired thread
    bool retired_ = false;        // the thread has ended itself for want of work
    bool quit_ = false;
    std::atomic<void (*)(void*)> work_{nullptr};  // the work begun and not yet finished; changed under the lock
    void* context_ = nullptr;
    bool taken_ = false;  // the thread has taken the work up
};
