// The workbench's sound path. The frame thread mixes the stretch's frames ahead, on a player record of
// the sound's own, into a queue of frames up to a second and a half ahead; a writer thread of the
// sound's own copies them into the device's looping buffer a short lead ahead of its play cursor and
// zeroes what the cursor has passed, so that neither a slow frame nor a song compiled on the frame
// thread starves the device, and a stalled writer is heard as silence. The buffer's bytes are counted
// along its whole history (turns * size + offset) so that a byte's frame is known. Without a device
// the cursor is the clock's and no thread runs.
#include "tools/workbench/WorkbenchSound.h"

#include "music/AudioOutput.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformSound.h"
#include "runtime/ShowStep.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>

namespace {

using WallClock = std::chrono::steady_clock;

constexpr uint32_t RingBytes     = AudioBufferBytes;
constexpr int32_t FrameValues    = 2 * AudioFrameRate / ShowStepDefaultFps; // 1470: 735 stereo frames
constexpr int64_t FrameBytes     = FrameValues * 2;                         // 2940
constexpr int64_t AheadBytes     = 7 * FrameBytes; // written ahead of the cursor: about 120 ms
constexpr int64_t LeadBytes      = 8192;           // silence before a stretch that does not follow one
constexpr int64_t GuardBytes     = 4096;           // past the cursor, perhaps already taken by the device
constexpr int32_t QueuedFrames   = 96;             // mixed ahead at most: 1.6 s
constexpr uint32_t WriterSleepMs = 4;

// All zero at start, so that the record takes no room in the program's file.
struct Sound {
    bool device; // a sound device plays the buffer (else the clock times the frames)
    std::mutex lock;
    PlatformThread* writer; // at raised priority where the system allows it
    std::atomic<bool> ending;
    // Under the lock.
    uint32_t cursor;                  // the play cursor last read, bytes into the buffer
    int64_t played;                   // the cursor counted along the buffer's history
    int64_t zeroed;                   // history index up to which the buffer behind it is zeroed
    WallClock::time_point clockSince; // without a device: when played was clockBase
    int64_t clockBase;
    bool playing;
    int64_t firstFrame; // of the stretch
    int64_t startIndex; // history index of its first byte
    int64_t handed;     // frames of the stretch written into the buffer
    int64_t queued;     // frames of the stretch mixed (handed ones among them)
    int64_t endIndex;   // where the last stretch ended, for a seamless next one; 0: none
    int16_t queue[QueuedFrames][FrameValues]; // frame k of the stretch at k % QueuedFrames
    // The frame thread's only.
    ModulePlayer player; // the stretch's own copy of the show's player, at frame firstFrame + queued
    ModulePlayer before[QueuedFrames]; // the copy as it stood before mixing frame k, at k % QueuedFrames
    RowSwap swap;                      // the copy's, not yet made
    RowSwap swapBefore[QueuedFrames];  // as it stood before mixing frame k
    uint32_t muted;                    // channels left out, bit c for channel c
    int32_t mix[FrameValues];
};

Sound sound;

// Moves played on by what the cursor (or the clock) has moved since the last look. Under the lock.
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

int64_t frameIndex(int64_t frameOfStretch) {
    return sound.startIndex + frameOfStretch * FrameBytes;
}

// The next queued frame into the buffer, unless the cursor has reached its place (then it is dropped,
// heard as the silence there: written behind the cursor it would come a turn late). Under the lock.
void handOne() {
    if (frameIndex(sound.handed) >= sound.played) {
        put(frameIndex(sound.handed), sound.queue[sound.handed % QueuedFrames],
            static_cast<uint32_t>(FrameBytes));
    }
    ++sound.handed;
}

// The queued frames into the buffer up to a lead past the cursor. Under the lock.
void hand() {
    if (!sound.playing) {
        return;
    }
    while (sound.handed < sound.queued && frameIndex(sound.handed) < sound.played + AheadBytes) {
        handOne();
    }
}

// What the cursor has passed is zeroed: all of the buffer but what is written ahead of it. Under the
// lock.
void zeroBehind() {
    const int64_t ahead = sound.playing ? std::max(sound.played, frameIndex(sound.handed))
                                        : std::max(sound.played, sound.endIndex);
    silence(std::max(sound.zeroed, ahead - RingBytes), sound.played);
    sound.zeroed = sound.played;
}

int32_t writerThread() {
    while (!sound.ending.load(std::memory_order_acquire)) {
        PlatformSleep(WriterSleepMs);
        const std::lock_guard<std::mutex> held(sound.lock);
        follow();
        zeroBehind();
        hand();
    }
    return 0;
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
    if (sound.device) {
        sound.writer = PlatformStartThread(writerThread, true);
    }
    return sound.device;
}

void SoundPlayFrom(int64_t frame, const ModulePlayer& player, bool seamless, const RowSwap& swap) {
    sound.player               = player;
    sound.player.mutedChannels = sound.muted;
    sound.swap                 = swap;
    {
        const std::lock_guard<std::mutex> held(sound.lock);
        follow();
        sound.firstFrame   = frame;
        sound.handed       = 0;
        sound.queued       = 0;
        const bool follows = seamless && sound.endIndex >= sound.played + GuardBytes / 2;
        sound.startIndex   = follows ? sound.endIndex : (sound.played + LeadBytes) & ~int64_t{3};
        sound.playing      = true;
    }
    SoundPump();
}

void SoundPump() {
    for (;;) {
        int64_t next = 0;
        {
            const std::lock_guard<std::mutex> held(sound.lock);
            if (!sound.playing || sound.queued - sound.handed >= QueuedFrames) {
                break;
            }
            next = sound.queued;
        }
        // Mixed outside the lock: the writer goes on meanwhile.
        sound.before[next % QueuedFrames]     = sound.player;
        sound.swapBefore[next % QueuedFrames] = sound.swap;
        ModulePlayer* const inUse             = activePlayer;
        PlayerUse(&sound.player);
        ShowSteps steps; // for the frame's sound frames only: the clock is not the sound's
        steps.frame           = sound.firstFrame + next;
        const uint32_t frames = MixFrameSwapping(steps, sound.mix, sound.swap);
        PlayerUse(inUse);
        const std::lock_guard<std::mutex> held(sound.lock);
        ClipToPcm16(sound.mix, sound.queue[next % QueuedFrames], frames * 2);
        ++sound.queued;
    }
    if (!sound.device) {
        return;
    }
    const std::lock_guard<std::mutex> held(sound.lock);
    follow();
    hand();
}

namespace {

// Drops the queued frames from the first one not yet gone to the device, the player put back as it
// stood before it, for them to be mixed again; that frame of the show, or -1 when no stretch plays.
// The next SoundPump mixes them.
int64_t remixFromUnsent() {
    const std::lock_guard<std::mutex> held(sound.lock);
    if (!sound.playing) {
        return -1;
    }
    if (sound.handed < sound.queued) {
        sound.player = sound.before[sound.handed % QueuedFrames];
        sound.swap   = sound.swapBefore[sound.handed % QueuedFrames];
        sound.queued = sound.handed;
    }
    return sound.firstFrame + sound.queued;
}

} // namespace

void SoundMuteChannels(uint32_t channels) {
    sound.muted = channels;
    if (remixFromUnsent() >= 0) {
        sound.player.mutedChannels = channels;
        SoundPump();
    }
}

int64_t SoundSwapSong(const ModulePlayer* fresh) {
    const int64_t from = remixFromUnsent();
    if (from >= 0) {
        sound.swap = {from, fresh};
        SoundPump();
    }
    return from;
}

bool SoundPlaying() {
    const std::lock_guard<std::mutex> held(sound.lock);
    return sound.playing;
}

int64_t SoundHeardFrame() {
    const std::lock_guard<std::mutex> held(sound.lock);
    follow();
    const int64_t heard = sound.played - (sound.device ? PlatformSoundLatencyBytes() : 0);
    if (heard < sound.startIndex) {
        return sound.firstFrame - 1;
    }
    return sound.firstFrame + (heard - sound.startIndex) / FrameBytes;
}

int64_t SoundCut() {
    const std::lock_guard<std::mutex> held(sound.lock);
    follow();
    if (!sound.playing) {
        return sound.firstFrame + sound.handed;
    }
    // The first frame whose sound has not gone to the device: the ones before it are written out,
    // as far as they are mixed.
    const int64_t safe = sound.played + GuardBytes - sound.startIndex;
    int64_t frames     = safe <= 0 ? 0 : (safe + FrameBytes - 1) / FrameBytes;
    frames             = std::min(std::max(frames, sound.handed), sound.queued);
    while (sound.handed < frames) {
        handOne();
    }
    const int64_t cut = frameIndex(frames);
    // All the buffer but what still goes out before the cut: nothing written earlier comes round.
    silence(cut, sound.played + RingBytes);
    sound.zeroed   = sound.played;
    sound.endIndex = cut;
    sound.playing  = false;
    return sound.firstFrame + frames;
}

void SoundStop() {
    const std::lock_guard<std::mutex> held(sound.lock);
    follow();
    silence(sound.played, sound.played + RingBytes); // the whole buffer: nothing written comes round
    sound.zeroed   = sound.played;
    sound.endIndex = 0;
    sound.playing  = false;
}

void SoundClose() {
    sound.ending.store(true, std::memory_order_release);
    if (sound.writer != nullptr) {
        PlatformWaitThread(sound.writer, 1000);
        sound.writer = nullptr;
    }
    SoundStop();
    if (sound.device) {
        PlatformSoundRelease();
        sound.device = false;
    }
}
