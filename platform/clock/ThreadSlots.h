// The fixed slots of the threads the platform starts, shared by the backends' thread files: the
// show runs one thread, so a few slots made once serve without allocation. A backend's thread
// record (PlatformThread) has a `std::atomic<bool> started`, set while the slot is in use.
#pragma once

#include <atomic>
#include <cstddef>

// Takes a free slot of slots; null when every slot is in use.
template <typename Thread, size_t Count> Thread* threadSlotClaim(Thread (&slots)[Count]) {
    for (Thread& thread : slots) {
        bool expected = false;
        if (thread.started.compare_exchange_strong(expected, true)) {
            return &thread;
        }
    }
    return nullptr;
}

// Frees a slot whose thread has ended or could not be started.
template <typename Thread> void threadSlotRelease(Thread* thread) {
    thread->started.store(false);
}
