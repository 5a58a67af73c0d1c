// Threads in a single-threaded page: a thread is a fiber (its own C stack, switched to and from with
// Emscripten's Asyncify) that runs until it sleeps. The frame loop hands it the processor at every
// buffer swap once its sleep is over, so the audio thread's cycle runs at most once a frame, and a
// wait for its end runs it until it returns.
#include "platform/PlatformClock.h"
#include "platform/web/WebShell.h"

#include <emscripten/emscripten.h>
#include <emscripten/fiber.h>

struct PlatformThread {
    emscripten_fiber_t fiber;
    int32_t (*entry)();
    bool started;  // the slot is in use
    bool ended;    // the entry returned
    double wakeAt; // emscripten_get_now() milliseconds at which its sleep ends
};

namespace {

constexpr size_t ThreadStackBytes   = 256 * 1024; // the audio thread's C stack
constexpr size_t AsyncifyStackBytes = 64 * 1024;  // each context's saved calls while switched away

struct Scheduler {
    emscripten_fiber_t main; // the page's own context, once a thread was switched to
    bool mainKnown;
    PlatformThread* running; // the thread being run, null while the main context runs
    PlatformThread thread;   // the show runs one
    alignas(16) uint8_t threadStack[ThreadStackBytes];
    alignas(16) uint8_t threadAsyncify[AsyncifyStackBytes];
    alignas(16) uint8_t mainAsyncify[AsyncifyStackBytes];
};

Scheduler scheduler = {};

void runThread(void* slot) {
    PlatformThread* self = static_cast<PlatformThread*>(slot);
    self->entry();
    self->ended       = true;
    scheduler.running = nullptr;
    emscripten_fiber_swap(&self->fiber, &scheduler.main); // never switched back to
}

// Runs the thread until it sleeps or ends.
void resume(PlatformThread* t) {
    if (!scheduler.mainKnown) {
        emscripten_fiber_init_from_current_context(&scheduler.main, scheduler.mainAsyncify,
                                                   sizeof scheduler.mainAsyncify);
        scheduler.mainKnown = true;
    }
    scheduler.running = t;
    emscripten_fiber_swap(&scheduler.main, &t->fiber);
    scheduler.running = nullptr;
}

} // namespace

PlatformThread* PlatformStartThread(int32_t (*entry)(), bool) {
    if (scheduler.thread.started || entry == nullptr) {
        return nullptr;
    }
    scheduler.thread         = {};
    scheduler.thread.entry   = entry;
    scheduler.thread.started = true;
    scheduler.thread.wakeAt  = emscripten_get_now();
    emscripten_fiber_init(&scheduler.thread.fiber, runThread, &scheduler.thread, scheduler.threadStack,
                          sizeof scheduler.threadStack, scheduler.threadAsyncify,
                          sizeof scheduler.threadAsyncify);
    return &scheduler.thread;
}

void PlatformSleep(uint32_t milliseconds) {
    PlatformThread* self = scheduler.running;
    if (self == nullptr) {
        emscripten_sleep(milliseconds); // the page's own context gives the browser its turn
        return;
    }
    self->wakeAt      = emscripten_get_now() + milliseconds;
    scheduler.running = nullptr;
    emscripten_fiber_swap(&self->fiber, &scheduler.main);
}

bool PlatformWaitThread(PlatformThread* t, uint32_t milliseconds) {
    if (t == nullptr) {
        return true;
    }
    const double deadline = emscripten_get_now() + milliseconds;
    while (!t->ended) {
        const double now = emscripten_get_now();
        if (now >= deadline) {
            return false;
        }
        if (now < t->wakeAt) {
            const double until = t->wakeAt < deadline ? t->wakeAt : deadline;
            emscripten_sleep(static_cast<unsigned>(until - now) + 1);
            continue;
        }
        resume(t);
    }
    t->started = false;
    return true;
}

void webRunDueThreads() {
    if (scheduler.thread.started && !scheduler.thread.ended &&
        emscripten_get_now() >= scheduler.thread.wakeAt) {
        resume(&scheduler.thread);
    }
}
