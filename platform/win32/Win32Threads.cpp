// Threads on Windows: made with CreateThread, raised with SetThreadPriority and waited for with a
// bound.
#include "platform/PlatformClock.h"
#include "platform/clock/ThreadSlots.h"

#include <windows.h>

#include <atomic>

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
    PlatformThread* thread = threadSlotClaim(threads);
    if (thread == nullptr) {
        return nullptr;
    }
    thread->entry  = entry;
    thread->handle = CreateThread(nullptr, 0, runThread, thread, 0, &thread->id);
    if (thread->handle == nullptr) {
        threadSlotRelease(thread);
        return nullptr;
    }
    if (raisedPriority) {
        SetThreadPriority(thread->handle, THREAD_PRIORITY_HIGHEST);
    }
    return thread;
}

bool PlatformWaitThread(PlatformThread* thread, uint32_t milliseconds) {
    if (thread == nullptr) {
        return true;
    }
    if (WaitForSingleObject(thread->handle, milliseconds) != WAIT_OBJECT_0) {
        return false;
    }
    // The handle stays open, as the process ends right after.
    threadSlotRelease(thread);
    return true;
}
