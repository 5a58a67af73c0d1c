// The audio output stream: loads the song into the player, keeps a looping 65,536-byte sound
// buffer of 16-bit stereo PCM at 44,100 Hz filled from the player's mix by the audio thread, and
// tells the show which song position is being heard. Without a sound device the same thread mixes
// silently at the pace of the clock.
#pragma once

#include "music/SongPos.h"

#include <cstdint>

struct PlatformSoundLock;
struct PlatformWindow;

inline constexpr uint32_t AudioBufferBytes              = 65536; // the looping buffer, 16384 frames
inline constexpr uint32_t AudioBytesPerFrame            = 4;     // 16-bit left, 16-bit right
inline constexpr int32_t AudioFrameRate                 = 44100; // frames a second
inline constexpr uint32_t AudioCycleMilliseconds        = 25;    // the thread's sleep between cycles
inline constexpr uint32_t AudioCursorGranularity        = 32;    // bytes; writes start on these bounds
inline constexpr int32_t AudioClipBound                 = 32500; // saturation, plus or minus
inline constexpr uint32_t AudioStopWaitMilliseconds     = 1000;
inline constexpr uint32_t AudioRestoreTries             = 4; // tries to bring a lost buffer back in a cycle
inline constexpr uint32_t AudioRestorePauseMilliseconds = 5; // pause between two tries
inline constexpr uint32_t AudioMixFrames                = 65536; // room of the mix buffer, frames
inline constexpr uint32_t AudioMixChunkFrames           = 128;   // frames mixed between two position records

// Loads the song (songBytes long, decoded in place), opens the sound device for the window and
// starts the audio thread at raised priority; a device that is missing or fails to set up leaves
// the thread mixing silently. False only when no thread could be started.
bool AudioStart(PlatformWindow* window, uint8_t* song, uint32_t songBytes);
// Asks the thread to stop, waits for it at most 1000 ms and releases the sound device, unless the
// thread is still running.
void AudioStop();
// The mixing loop of the audio thread; returns 0 when asked to stop.
int32_t AudioThread();
// Stores count 32-bit values as 16-bit ones, saturated at plus or minus 32500.
void ClipToPcm16(const int32_t* src, int16_t* dst, uint32_t count);
// Bytes a cycle mixes: from writePos to the play cursor rounded down to 32 bytes, around the
// buffer's end when the cursor has wrapped (0 when it has not moved).
uint32_t AudioCycleBytes(uint32_t writePos, uint32_t playCursor);
// Writes the start of mix into a locked range: region 1 gets the first region1Bytes / 2 values,
// region 2 the ones after them.
void AudioWriteLock(const int32_t* mix, const PlatformSoundLock& lock);
// The song position (packed by SongPosPack) of the sound now leaving the device: the position the
// player had when it mixed the stretch of the buffer now at the play cursor, less the device's
// own latency. On the silent path, and while the device is away, the player's position.
uint16_t AudioHeardPosition();
// True while the sound device plays (false on the silent path and before AudioStart).
bool AudioSoundActive();
// True once the audio thread has ended (or when none was started).
bool AudioThreadEnded();

// Holding the stream, for the tools that pause, step and seek the song (the show never holds it).
// AudioHold asks the audio thread to stop mixing, cuts the sound written ahead of the play cursor
// (what a guard of 4096 bytes holds still plays) and waits, at most 1000 ms, until the thread has
// let go of the player: from then on the frame thread may drive it (PlayerStartAt, PlayerMix, ...)
// while the output plays silence. False when the thread did not answer in time. AudioRelease starts
// the stream again a short lead past the play cursor, from the player as the frame thread left it.
bool AudioHold();
void AudioRelease();
// True from the cycle in which the audio thread stopped mixing for a hold until it mixes again.
bool AudioHeld();
// While held, and only once per hold: takes the player back to its state at the cut, so that
// playing on after the release continues the sound exactly where it stopped. Needs
// AudioKeepRewind; false when there is nothing to take back (the silent path, no copies kept).
bool AudioRewind();
// Keeps copies of the player's state as it mixes, for AudioRewind (off by default).
void AudioKeepRewind(bool keep);
// While held (or with no thread): loads another song into the player, which then stands stopped.
// False when it does not load (or the thread is not held).
bool AudioLoadSong(uint8_t* song, uint32_t songBytes);
// PlayerLoopOrder at once while held, else applied by the audio thread at its next cycle.
void AudioLoopOrder(bool loop);
