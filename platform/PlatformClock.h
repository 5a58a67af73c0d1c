// The platform's clock, sleep and thread services: a high-resolution counter and its frequency,
// and one kind of thread that can be started at raised priority and waited for with a bound.
#pragma once

#include <cstdint>

// The counter now, in 1 / PlatformClockFrequency() seconds.
int64_t PlatformClockCount();
// Counts a second.
int64_t PlatformClockFrequency();
// Makes the clock a stepped one: it then stands still except for PlatformClockStep. For rendering
// offline, where the show's time is the frame clock.
void PlatformClockUseSteps();
// Follows real time again from the system counter itself (a jump, unlike PlatformClockRunOn).
void PlatformClockUseRealTime();
// Stops the clock where it stands, whichever way it ran: it then moves only by PlatformClockStep.
// For pausing the show.
void PlatformClockHold();
// Lets a held or stepped clock follow real time again from where it stands, with no jump.
void PlatformClockRunOn();
// Moves a stepped clock on by counts.
void PlatformClockStep(int64_t counts);
// Sleeps at least milliseconds.
void PlatformSleep(uint32_t milliseconds);

struct PlatformThread; // owned by the platform

// Starts entry on a new thread, at raised priority when asked and the system allows it without
// privileges; null when no thread can be started.
PlatformThread* PlatformStartThread(int32_t (*entry)(), bool raisedPriority);
// Waits at most milliseconds for the thread to end; true when it has ended.
bool PlatformWaitThread(PlatformThread* thread, uint32_t milliseconds);
