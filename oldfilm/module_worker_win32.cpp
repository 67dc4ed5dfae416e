#include "oldfilm/module_worker.h"

namespace {

bool severalProcessors() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 1;
}

// A reference to the module that holds this code, for the thread to give back as it leaves.
HMODULE referenceThisModule() {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&severalProcessors),
                            &module))
        return nullptr;
    return module;
}

}  // namespace

ModuleWorker::ModuleWorker() {
    InitializeCriticalSection(&lock_);
    InitializeConditionVariable(&changed_);
}

ModuleWorker::~ModuleWorker() {
    if (thread_ != nullptr) CloseHandle(thread_);
    DeleteCriticalSection(&lock_);
}

bool ModuleWorker::start() {
    if (!severalProcessors()) return false;
    reap();
    if (thread_ != nullptr) return true;
    HMODULE module = referenceThisModule();
    if (module == nullptr) return false;
    EnterCriticalSection(&lock_);
    quit_ = false;
    retired_ = false;
    work_ = nullptr;
    LeaveCriticalSection(&lock_);
    thread_ = CreateThread(nullptr, 0, &ModuleWorker::threadMain, this, 0, nullptr);
    if (thread_ == nullptr) {
        FreeLibrary(module);
        return false;
    }
    return true;
}

void ModuleWorker::stop() {
    if (thread_ == nullptr) return;
    EnterCriticalSection(&lock_);
    quit_ = true;
    LeaveCriticalSection(&lock_);
    WakeAllConditionVariable(&changed_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
}

void ModuleWorker::reap() {
    EnterCriticalSection(&lock_);
    const bool gone = thread_ != nullptr && retired_;
    LeaveCriticalSection(&lock_);
    if (!gone) return;
    WaitForSingleObject(thread_, INFINITE);  // it only has its module reference left to give back
    CloseHandle(thread_);
    thread_ = nullptr;
}

bool ModuleWorker::begin(void (*work)(void*), void* context) {
    EnterCriticalSection(&lock_);
    const bool accepted = thread_ != nullptr && !retired_ && !quit_ && work_ == nullptr;
    if (accepted) {
        work_ = work;
        context_ = context;
        taken_ = false;
    }
    LeaveCriticalSection(&lock_);
    if (accepted) WakeAllConditionVariable(&changed_);
    return accepted;
}

void ModuleWorker::finish() {
    EnterCriticalSection(&lock_);
    const bool withdrawn = !taken_;
    if (withdrawn) work_ = nullptr;  // not taken up yet: the thread finds nothing when it wakes
    LeaveCriticalSection(&lock_);
    if (withdrawn || finishedSoon()) return;
    EnterCriticalSection(&lock_);
    while (work_ != nullptr) SleepConditionVariableCS(&changed_, &lock_, INFINITE);
    LeaveCriticalSection(&lock_);
}

bool ModuleWorker::finishedSoon() const {
    constexpr int kPolls = 1000;  // some tens of microseconds
    for (int poll = 0; poll < kPolls; ++poll) {
        if (work_.load(std::memory_order_acquire) == nullptr) return true;
        YieldProcessor();
    }
    return false;
}

DWORD WINAPI ModuleWorker::threadMain(void* self) {
    static_cast<ModuleWorker*>(self)->loop();
    // The module reference taken for this thread goes back as the thread ends, outside the module's code.
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&severalProcessors), &module);
    FreeLibraryAndExitThread(module, 0);
}

// Waits for work under the lock; ends when asked to quit with nothing begun, or after
// kIdleMilliseconds without work (a wake-up for nothing waits the whole time again).
void ModuleWorker::loop() {
    EnterCriticalSection(&lock_);
    for (;;) {
        bool idle = false;
        while (work_ == nullptr && !quit_ && !idle)
            idle = !SleepConditionVariableCS(&changed_, &lock_, kIdleMilliseconds) && GetLastError() == ERROR_TIMEOUT;
        void (*work)(void*) = work_;
        if (work == nullptr) {
            retired_ = !quit_;
            LeaveCriticalSection(&lock_);
            return;
        }
        taken_ = true;
        void* context = context_;
        LeaveCriticalSection(&lock_);
        work(context);
        EnterCriticalSection(&lock_);
        work_.store(nullptr, std::memory_order_release);
        WakeAllConditionVariable(&changed_);  // a caller waiting in finish; costs nothing when none is
    }
}
