// The platform's clock and threads: a stepped clock moves only by its steps, a held one runs on from
// where it stood, a thread wait gives up at its bound while the thread runs on, then sees it end,
// and the four thread slots run out and come back as their threads end.
#include "platform/PlatformClock.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<bool> release{false};
std::atomic<int> runs{0};

int32_t waitForRelease() {
    while (!release.load()) {
        PlatformSleep(5);
    }
    runs.fetch_add(1);
    return 0;
}

} // namespace

TEST(PlatformClock, RunsForwardAndSleepsAtLeastTheTimeAsked) {
    PlatformClockUseRealTime();
    ASSERT_EQ(PlatformClockFrequency(), 1000000000);
    const int64_t before = PlatformClockCount();
    PlatformSleep(30);
    const int64_t after = PlatformClockCount();
    EXPECT_GE(after - before, 30 * PlatformClockFrequency() / 1000);
}

TEST(PlatformClock, ASteppedClockMovesOnlyByItsSteps) {
    PlatformClockUseSteps();
    const int64_t start = PlatformClockCount();
    PlatformSleep(20);
    EXPECT_EQ(PlatformClockCount(), start);
    PlatformClockStep(16666667);
    PlatformClockStep(16666667);
    EXPECT_EQ(PlatformClockCount(), start + 33333334);
    PlatformClockUseRealTime();
    PlatformSleep(40);
    EXPECT_GT(PlatformClockCount(), start + 33333334 + 20000000); // real time again, 60 ms and more on
}

TEST(PlatformClock, AHeldClockStandsAndRunsOnFromWhereItStoodWithoutAJump) {
    PlatformClockUseRealTime();
    PlatformSleep(5);
    PlatformClockHold();
    const int64_t held = PlatformClockCount();
    PlatformSleep(30);
    EXPECT_EQ(PlatformClockCount(), held);
    PlatformClockStep(16666667);
    EXPECT_EQ(PlatformClockCount(), held + 16666667);
    PlatformClockRunOn();
    const int64_t resumed = PlatformClockCount();
    EXPECT_GE(resumed, held + 16666667);
    EXPECT_LT(resumed, held + 16666667 + 20000000) << "the 30 ms held are not counted";
    PlatformSleep(20);
    EXPECT_GE(PlatformClockCount(), resumed + 20000000); // real time again
    PlatformClockUseRealTime();
}

TEST(PlatformThread, AWaitGivesUpAtItsBoundAndLaterSeesTheThreadEnd) {
    PlatformClockUseRealTime();
    release                = false;
    runs                   = 0;
    PlatformThread* thread = PlatformStartThread(waitForRelease, true);
    ASSERT_NE(thread, nullptr);
    const int64_t before = PlatformClockCount();
    EXPECT_FALSE(PlatformWaitThread(thread, 50)); // still running
    const int64_t waited = PlatformClockCount() - before;
    EXPECT_GE(waited, 50 * PlatformClockFrequency() / 1000);
    EXPECT_EQ(runs.load(), 0);
    release = true;
    EXPECT_TRUE(PlatformWaitThread(thread, 1000));
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(PlatformWaitThread(nullptr, 0)); // no thread: nothing to wait for
}

TEST(PlatformThread, TheFourSlotsRunOutAndAThreadThatEndedGivesItsSlotBack) {
    release = false;
    runs    = 0;
    PlatformThread* started[4];
    for (PlatformThread*& thread : started) {
        thread = PlatformStartThread(waitForRelease, false);
        ASSERT_NE(thread, nullptr);
    }
    EXPECT_EQ(PlatformStartThread(waitForRelease, false), nullptr) << "a fifth thread while four run";
    EXPECT_FALSE(PlatformWaitThread(started[0], 0)); // still running: its slot stays taken
    EXPECT_EQ(PlatformStartThread(waitForRelease, false), nullptr);
    release = true;
    for (PlatformThread* thread : started) {
        EXPECT_TRUE(PlatformWaitThread(thread, 1000));
    }
    EXPECT_EQ(runs.load(), 4);
    PlatformThread* again = PlatformStartThread(waitForRelease, false);
    ASSERT_NE(again, nullptr) << "the slots of the ended threads are free again";
    EXPECT_TRUE(PlatformWaitThread(again, 1000));
    EXPECT_EQ(runs.load(), 5);
}
