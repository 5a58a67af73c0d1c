// The fixed slots of the threads the platform starts, and the start and the wait around each
// system's own calls, shared by the backends' thread files: the show runs one thread, so a few
// slots made once serve without allocation. A backend's thread record (PlatformThread) has
// `int32_t (*entry)()` and a `std::atomic<bool> started`, set while the slot is in use.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// Takes a free slot of slots for entry and starts its thread with launch(thread), which returns
// false when the system could not start it; null when no slot is free or the start failed.
template <typename Thread, size_t Count, typename Launch>
Thread* threadSlotStart(Thread (&slots)[Count], int32_t (*entry)(), Launch launch) {
    for (Thread& thread : slots) {
        bool expected = false;
        if (!thread.started.compare_exchange_strong(expected, true)) {
            continue;
        }
        thread.entry = entry;
        if (!launch(thread)) {
            thread.started.store(false);
            return nullptr;
        }
        return &thread;
    }
    return nullptr;
}

// Waits for the thread with join(thread), which returns true once the thread has ended, and then
// frees its slot; a null thread has nothing to wait for.
template <typename Thread, typename Join> bool threadSlotWait(Thread* thread, Join join) {
    if (thread == nullptr) {
        return true;
    }
    if (!join(*thread)) {
        return false;
    }
    thread->started.store(false);
    return true;
}
