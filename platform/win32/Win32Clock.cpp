// Counter, sleep and threads on Windows: the performance counter and its frequency, Sleep, and
// threads made with CreateThread, raised with SetThreadPriority and waited for with a bound.
#include "platform/PlatformClock.h"
#include "platform/clock/SystemCounter.h"

#include <windows.h>

#include <atomic>

int64_t SystemCounterNow() {
    LARGE_INTEGER now = {};
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

int64_t PlatformClockFrequency() {
    LARGE_INTEGER frequency = {};
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

void PlatformSleep(uint32_t milliseconds) {
    Sleep(milliseconds);
}

struct PlatformThread {
    HANDLE handle;
    DWORD id;
    int32_t (*entry)();
    std::atomic<bool> started; // the slot is in use
};

namespace {

PlatformThread threads[4] = {}; // the show runs one; no allocation

DWORD WINAPI runThread(LPVOID slot) {
    PlatformThread* thread = static_cast<PlatformThread*>(slot);
    return static_cast<DWORD>(thread->entry());
}

} // namespace

PlatformThread* PlatformStartThread(int32_t (*entry)(), bool raisedPriority) {
    for (PlatformThread& thread : threads) {
        bool expected = false;
        if (!thread.started.compare_exchange_strong(expected, true)) {
            continue;
        }
        thread.entry  = entry;
        thread.handle = CreateThread(nullptr, 0, runThread, &thread, 0, &thread.id);
        if (thread.handle == nullptr) {
            thread.started.store(false);
            return nullptr;
        }
        if (raisedPriority) {
            SetThreadPriority(thread.handle, THREAD_PRIORITY_HIGHEST);
        }
        return &thread;
    }
    return nullptr;
}

bool PlatformWaitThread(PlatformThread* thread, uint32_t milliseconds) {
    if (thread == nullptr) {
        return true;
    }
    if (WaitForSingleObject(thread->handle, milliseconds) != WAIT_OBJECT_0) {
        return false;
    }
    // The handle stays open, as the process ends right after.
    thread->started.store(false);
    return true;
}
