// The platform's sound device: one looping buffer of 16-bit stereo PCM at 44,100 Hz with a
// readable play cursor, locked a byte range at a time (one region, or two when the range wraps
// past the buffer's end). A device that goes away reports the buffer lost; restore reopens it.
#pragma once

#include <cstdint>

struct PlatformWindow;

enum PlatformSoundResult : int32_t {
    PlatformSoundOk,
    PlatformSoundLost,   // the device went away; PlatformSoundRestore may bring it back
    PlatformSoundFailed, // any other failure
};

// One locked byte range of the buffer.
struct PlatformSoundLock {
    void* region1;         // first part, or null
    uint32_t region1Bytes; // bytes
    void* region2;         // the part past the buffer's end, from offset 0, or null
    uint32_t region2Bytes; // bytes
};

// Opens the default sound device for the window; false when there is none (the show goes silent).
bool PlatformSoundOpen(PlatformWindow* window);
// Makes the looping buffer of bufferBytes (a multiple of 4) in the output format, stopped, content
// undefined; false when that fails.
bool PlatformSoundCreateBuffer(uint32_t bufferBytes);
// Locks bytes from offset (the whole buffer when bytes is 0 and entire is set).
PlatformSoundResult PlatformSoundLockRange(uint32_t offset, uint32_t bytes, bool entire,
                                           PlatformSoundLock* lock);
PlatformSoundResult PlatformSoundUnlock(const PlatformSoundLock& lock);
// Starts playing the buffer in a loop from its current position.
PlatformSoundResult PlatformSoundPlay();
// Reads the play cursor: the byte the device will take next.
PlatformSoundResult PlatformSoundPlayCursor(uint32_t* cursorBytes);
// Tries to bring a lost buffer back (same size and content, playing again).
PlatformSoundResult PlatformSoundRestore();
// Bytes the device itself holds between the play cursor and the speaker (0 when it does not say).
uint32_t PlatformSoundLatencyBytes();
void PlatformSoundRelease();
