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
    return threadSlotStart(threads, entry, [raisedPriority](PlatformThread& thread) {
        thread.handle = CreateThread(nullptr, 0, runThread, &thread, 0, &thread.id);
        if (thread.handle == nullptr) {
            return false;
        }
        if (raisedPriority) {
            SetThreadPriority(thread.handle, THREAD_PRIORITY_HIGHEST);
        }
        return true;
    });
}

bool PlatformWaitThread(PlatformThread* thread, uint32_t milliseconds) {
    // The handle stays open, as the process ends right after.
    return threadSlotWait(thread, [milliseconds](PlatformThread& waited) {
        return WaitForSingleObject(waited.handle, milliseconds) == WAIT_OBJECT_0;
    });
}
