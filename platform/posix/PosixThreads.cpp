// Threads on POSIX: pthreads, started at raised priority when asked and waited for with a bound.
// Shared by every Linux backend.
#include "platform/PlatformClock.h"
#include "platform/clock/ThreadSlots.h"
#include "platform/posix/PosixThreadEnd.h"
#include "platform/posix/PosixTime.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

struct PlatformThread {
    pthread_t handle;
    int32_t (*entry)();
    std::atomic<bool> started; // the slot is in use
};

namespace {

PlatformThread threads[4] = {}; // the show runs one; no allocation

void* runThread(void* slot) {
    PlatformThread* thread = static_cast<PlatformThread*>(slot);
    thread->entry();
    threadEnd();
    return nullptr;
}

// Raises this thread's priority as far as the system lets an unprivileged process: a real-time
// round-robin slot where the limits allow it, else a higher nice value; failures are ignored.
void raisePriority() {
    sched_param param    = {};
    param.sched_priority = sched_get_priority_min(SCHED_RR);
    if (pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0) {
        return;
    }
    const pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
    for (int nice = -10; nice < 0; nice += 5) {
        if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0) {
            return;
        }
    }
}

void* runRaisedThread(void* slot) {
    raisePriority();
    return runThread(slot);
}

} // namespace

PlatformThread* PlatformStartThread(int32_t (*entry)(), bool raisedPriority) {
    return threadSlotStart(threads, entry, [raisedPriority](PlatformThread& thread) {
        return pthread_create(&thread.handle, nullptr, raisedPriority ? runRaisedThread : runThread,
                              &thread) == 0;
    });
}

bool PlatformWaitThread(PlatformThread* thread, uint32_t milliseconds) {
    return threadSlotWait(thread, [milliseconds](PlatformThread& waited) {
        timespec deadline = {};
        clock_gettime(CLOCK_REALTIME, &deadline);
        const int64_t end = static_cast<int64_t>(deadline.tv_sec) * NanosecondsPerSecond + deadline.tv_nsec +
                            static_cast<int64_t>(milliseconds) * 1000000;
        deadline.tv_sec  = static_cast<time_t>(end / NanosecondsPerSecond);
        deadline.tv_nsec = static_cast<long>(end % NanosecondsPerSecond);
        return pthread_timedjoin_np(waited.handle, nullptr, &deadline) == 0;
    });
}
