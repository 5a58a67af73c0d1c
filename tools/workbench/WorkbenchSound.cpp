// The workbench's sound path: the device's looping buffer written ahead of its play cursor, frame by
// frame, from a player record of its own, with the buffer's bytes counted along its whole history
// (turns * size + offset) so that a byte's frame is known; behind the cursor the buffer is zeroed, so
// that a stalled writer is heard as silence. Without a device the cursor is the clock's.
#include "tools/workbench/WorkbenchSound.h"

#include "music/AudioOutput.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "platform/PlatformSound.h"
#include "runtime/ShowStep.h"

#include <chrono>
#include <cstring>

namespace {

using WallClock = std::chrono::steady_clock;

constexpr uint32_t RingBytes = AudioBufferBytes;
constexpr int64_t FrameBytes = int64_t{AudioFrameRate} / ShowStepDefaultFps * AudioBytesPerFrame; // 2940
constexpr int64_t AheadBytes = 7 * FrameBytes; // written ahead of the cursor: about 120 ms
constexpr int64_t LeadBytes  = 8192;           // silence before a stretch that does not follow one
constexpr int64_t GuardBytes = 4096;           // past the cursor, perhaps already taken by the device

// All zero at start, so that the record takes no room in the program's file.
struct Sound {
    bool device;                      // a sound device plays the buffer (else the clock times the frames)
    uint32_t cursor;                  // the play cursor last read, bytes into the buffer
    int64_t played;                   // the cursor counted along the buffer's history
    int64_t zeroed;                   // history index up to which the buffer behind the cursor is zeroed
    WallClock::time_point clockSince; // without a device: when played was clockBase
    int64_t clockBase;
    bool playing;
    int64_t firstFrame;    // of the stretch
    int64_t startIndex;    // history index of its first byte
    int64_t framesWritten; // from the first frame on
    int64_t endIndex;      // where the last stretch ended, for a seamless next one; 0: none
    ModulePlayer player;   // the stretch's own copy of the show's player
    int32_t mix[2 * (AudioFrameRate / ShowStepDefaultFps + 1)];
    int16_t pcm[2 * (AudioFrameRate / ShowStepDefaultFps + 1)];
};

Sound sound = {};

// Moves played on by what the cursor (or the clock) has moved since the last look.
void follow() {
    if (!sound.device) {
        const double seconds = std::chrono::duration<double>(WallClock::now() - sound.clockSince).count();
        sound.played = sound.clockBase + static_cast<int64_t>(seconds * AudioFrameRate) * AudioBytesPerFrame;
        return;
    }
    uint32_t cursor = 0;
    if (PlatformSoundPlayCursor(&cursor) != PlatformSoundOk) {
        return;
    }
    sound.played += (cursor + RingBytes - sound.cursor) % RingBytes;
    sound.cursor = cursor;
}

// Writes bytes at a history index (within a turn of the cursor), or zeroes them when data is null.
void put(int64_t index, const void* data, uint32_t bytes) {
    PlatformSoundLock lock = {};
    if (!sound.device || bytes == 0 ||
        PlatformSoundLockRange(static_cast<uint32_t>(index % RingBytes), bytes, false, &lock) !=
            PlatformSoundOk) {
        return;
    }
    const auto* from = static_cast<const uint8_t*>(data);
    if (from != nullptr) {
        std::memcpy(lock.region1, from, lock.region1Bytes);
        if (lock.region2 != nullptr) {
            std::memcpy(lock.region2, from + lock.region1Bytes, lock.region2Bytes);
        }
    } else {
        std::memset(lock.region1, 0, lock.region1Bytes);
        if (lock.region2 != nullptr) {
            std::memset(lock.region2, 0, lock.region2Bytes);
        }
    }
    PlatformSoundUnlock(lock);
}

void silence(int64_t from, int64_t to) {
    while (from < to) {
        const int64_t piece = to - from < RingBytes / 2 ? to - from : RingBytes / 2;
        put(from, nullptr, static_cast<uint32_t>(piece));
        from += piece;
    }
}

int64_t writeIndex() {
    return sound.startIndex + sound.framesWritten * FrameBytes;
}

// Mixes the stretch's next frame on its own player and writes it.
void writeFrame() {
    ModulePlayer* const inUse = activePlayer;
    PlayerUse(&sound.player);
    ShowSteps steps; // for the frame's sound frames only: the clock is not the sound's
    steps.frame           = sound.firstFrame + sound.framesWritten;
    const uint32_t frames = ShowStepMix(steps, sound.mix);
    PlayerUse(inUse);
    ClipToPcm16(sound.mix, sound.pcm, frames * 2);
    put(writeIndex(), sound.pcm, frames * AudioBytesPerFrame);
    ++sound.framesWritten;
}

} // namespace

bool SoundOpen(PlatformWindow* window) {
    sound.device = false;
    if (PlatformSoundOpen(window) && PlatformSoundCreateBuffer(RingBytes)) {
        PlatformSoundLock whole = {};
        if (PlatformSoundLockRange(0, 0, true, &whole) == PlatformSoundOk) {
            std::memset(whole.region1, 0, whole.region1Bytes);
            PlatformSoundUnlock(whole);
            sound.device = PlatformSoundPlay() == PlatformSoundOk;
        }
        if (!sound.device) {
            PlatformSoundRelease();
        }
    }
    sound.played     = RingBytes; // the first turn plays the silence written now
    sound.zeroed     = sound.played;
    sound.cursor     = 0;
    sound.clockSince = WallClock::now();
    sound.clockBase  = sound.played;
    return sound.device;
}

void SoundPlayFrom(int64_t frame, const ModulePlayer& player, bool seamless) {
    follow();
    sound.player        = player;
    sound.firstFrame    = frame;
    sound.framesWritten = 0;
    const bool follows  = seamless && sound.endIndex >= sound.played + GuardBytes / 2;
    sound.startIndex    = follows ? sound.endIndex : (sound.played + LeadBytes) & ~int64_t{3};
    sound.playing       = true;
    SoundPump();
}

void SoundPump() {
    follow();
    // What the cursor has passed is silenced, so that only the stretch's sound comes round again.
    if (sound.played - sound.zeroed > RingBytes / 2 || !sound.device) {
        sound.zeroed = sound.played - RingBytes / 2;
    }
    silence(sound.zeroed, sound.played);
    sound.zeroed = sound.played;
    if (!sound.playing) {
        return;
    }
    while (writeIndex() < sound.played + AheadBytes) {
        writeFrame();
    }
}

bool SoundPlaying() {
    return sound.playing;
}

int64_t SoundHeardFrame() {
    follow();
    const int64_t heard = sound.played - (sound.device ? PlatformSoundLatencyBytes() : 0);
    if (heard < sound.startIndex) {
        return sound.firstFrame - 1;
    }
    return sound.firstFrame + (heard - sound.startIndex) / FrameBytes;
}

int64_t SoundCut() {
    follow();
    if (!sound.playing) {
        return sound.firstFrame + sound.framesWritten;
    }
    const int64_t safe = sound.played + GuardBytes - sound.startIndex;
    int64_t frames     = safe <= 0 ? 0 : (safe + FrameBytes - 1) / FrameBytes;
    if (frames > sound.framesWritten) {
        // Not written that far yet: the sound up to there first.
        while (sound.framesWritten < frames) {
            writeFrame();
        }
    }
    const int64_t cut = sound.startIndex + frames * FrameBytes;
    // All the buffer but what still goes out before the cut: nothing written earlier comes round.
    silence(cut, sound.played + RingBytes);
    sound.zeroed        = sound.played;
    sound.framesWritten = frames;
    sound.endIndex      = cut;
    sound.playing       = false;
    return sound.firstFrame + frames;
}

void SoundStop() {
    follow();
    silence(sound.played, sound.played + RingBytes); // the whole buffer: nothing written comes round
    sound.zeroed   = sound.played;
    sound.endIndex = 0;
    sound.playing  = false;
}
