// The audio output stream: the audio thread refills, every 25 ms, the stretch of the looping
// buffer the play cursor has left behind: the player mixes it into the 32-bit mix buffer, and the
// locked regions get it saturated at plus or minus 32500 (ClipToPcm16). What it writes is played
// one turn of the buffer later, so it also records, for every 32 bytes, the song position they hold
// (music/HeardPosition.h); the frame thread follows the sound that is heard.
#include "music/AudioOutput.h"

#include "music/HeardPosition.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformSound.h"

#include <atomic>
#include <cstring>

namespace {

// The hold (AudioHold .. AudioRelease): the frame thread asks, the audio thread stops mixing, cuts
// the sound still ahead of the cursor and says so; on release it starts the stream again at the
// cursor. Only the frame thread touches the player in between.
constexpr uint32_t HoldGuardBytes   = 4096; // left to play ahead of the cursor when the sound is cut
constexpr uint32_t RestartLeadBytes = 8192; // silence before the sound that follows a release

// Copies of the player's state as it mixed, kept while asked for (AudioKeepRewind), so that a hold
// can take the player back to the sound last heard: at least every SnapshotFrames, enough for more
// than a turn of the buffer. Written only by the audio thread, read only while it is held.
constexpr int32_t SnapshotFrames = 1024;
constexpr int32_t SnapshotSlots  = 24;
struct PlayerSnapshot {
    int64_t index; // ring index of the first byte mixed from this state
    ModulePlayer state;
};

// Every member starts at zero (AudioStart sets the others), so that the record, over a megabyte with
// the snapshots, takes no room in the program's file.
struct AudioStream {
    PlatformThread* thread;            // the audio thread, or null
    std::atomic<uint32_t> stopRequest; // nonzero: the thread must end
    std::atomic<bool> soundActive;     // the buffer plays (else the silent path)
    std::atomic<bool> threadEnded;     // the thread has returned
    PlatformSoundLock lock;            // the current lock's regions
    uint32_t playCursor;               // play position last read, bytes
    uint32_t writePos;                 // where the next write begins, bytes, a multiple of 32
    int64_t ringIndex;                 // writePos counted from the first byte ever played
    int64_t clockBase;                 // clock count at which the frame count below began
    int64_t clockFrames;               // frames of real time accounted for since clockBase
    std::atomic<bool> deviceAway;      // the last cycle found the buffer lost and went silent
    HeardRing heard;                   // the song position of every 32 bytes written
    ModulePlayer player;               // the one player's state
    int32_t mix[AudioMixFrames * 2];   // left, right, 1/1 sample value
    // The hold.
    std::atomic<bool> holdRequest; // written by the frame thread
    std::atomic<bool> held;        // written by the audio thread: it mixes no more
    std::atomic<int64_t> cutIndex; // ring index where the held sound was cut, or -1
    // The copies for AudioRewind.
    std::atomic<bool> keepRewind;
    PlayerSnapshot snapshots[SnapshotSlots];
    int32_t snapshotCount; // valid slots, the newest at snapshotNext - 1
    int32_t snapshotNext;
    std::atomic<int32_t> loopRequest; // PlayerLoopOrder to apply at the next cycle: 0, 1, or -1 none
};

AudioStream stream = {};

static_assert(sizeof(ModulePlayer) <= 65536, "the player's state fits its reserved area");

// Frames real time has moved on since the clock was last read here (the remainder carried).
uint32_t clockFramesDue() {
    const int64_t elapsed = PlatformClockCount() - stream.clockBase;
    const int64_t total   = elapsed * AudioFrameRate / PlatformClockFrequency();
    int64_t due           = total - stream.clockFrames;
    if (due < 0) {
        due = 0;
    }
    if (due > static_cast<int64_t>(AudioMixFrames)) {
        due = AudioMixFrames; // the rest follows in later cycles
    }
    stream.clockFrames += due;
    return static_cast<uint32_t>(due);
}

// Forgets the real time that passed (the sound device paced it).
void resyncClock() {
    const int64_t elapsed = PlatformClockCount() - stream.clockBase;
    stream.clockFrames    = elapsed * AudioFrameRate / PlatformClockFrequency();
}

// The copy kept back places before the next slot to fill: 1 is the newest.
PlayerSnapshot& snapshotBack(int32_t back) {
    return stream.snapshots[(stream.snapshotNext + SnapshotSlots - back) % SnapshotSlots];
}

// Keeps the player's state as it stands before mixing the byte at ring index, when the newest copy
// is SnapshotFrames old or more.
void keepSnapshot(int64_t index) {
    if (stream.snapshotCount > 0) {
        const int64_t newest = snapshotBack(1).index;
        if (index - newest < static_cast<int64_t>(SnapshotFrames * AudioBytesPerFrame)) {
            return;
        }
    }
    PlayerSnapshot& slot = stream.snapshots[stream.snapshotNext];
    slot.index           = index;
    std::memcpy(static_cast<void*>(&slot.state), activePlayer, sizeof slot.state);
    stream.snapshotNext  = (stream.snapshotNext + 1) % SnapshotSlots;
    stream.snapshotCount = stream.snapshotCount < SnapshotSlots ? stream.snapshotCount + 1 : SnapshotSlots;
}

// Mixes frames into the mix buffer in chunks, recording after each chunk the song position its
// stretch of the output (from ring index startIndex; none when negative) holds.
void mixAndRecord(uint32_t frames, int64_t startIndex) {
    uint32_t done = 0;
    while (done < frames) {
        const uint32_t chunk = frames - done < AudioMixChunkFrames ? frames - done : AudioMixChunkFrames;
        const bool playing   = activePlayer != nullptr && LoadPlaying(*activePlayer) != 0;
        if (playing && startIndex >= 0 && stream.keepRewind.load(std::memory_order_relaxed)) {
            keepSnapshot(startIndex + done * AudioBytesPerFrame);
        }
        PlayerMix(static_cast<int32_t>(chunk), stream.mix + done * 2);
        const uint16_t position = playing ? PlayerPosition() : NoSongHeard;
        if (playing && stream.heard.first.load(std::memory_order_relaxed) == NoSongHeard) {
            stream.heard.first.store(position, std::memory_order_release);
        }
        if (startIndex >= 0) {
            HeardRecord(stream.heard, startIndex + done * AudioBytesPerFrame,
                        startIndex + (done + chunk) * AudioBytesPerFrame, position);
        }
        done += chunk;
    }
}

// Reads the play cursor and locks the stretch behind it, bringing back a lost buffer a bounded
// number of times with a pause between tries. Returns the bytes to mix, or -1 when the buffer
// stays lost (or the stop request came) and this cycle goes silent.
int64_t lockBehindCursor() {
    for (uint32_t tries = 0;; ++tries) {
        PlatformSoundResult result = PlatformSoundPlayCursor(&stream.playCursor);
        if (result == PlatformSoundOk) {
            const uint32_t bytes = AudioCycleBytes(stream.writePos, stream.playCursor);
            const uint32_t start = stream.writePos;
            stream.writePos      = stream.playCursor & ~(AudioCursorGranularity - 1);
            stream.ringIndex += bytes; // a stretch lost on a retry is skipped, not written
            if (bytes == 0) {
                return 0;
            }
            result = PlatformSoundLockRange(start, bytes, false, &stream.lock);
            if (result == PlatformSoundOk) {
                return bytes;
            }
            if (result != PlatformSoundLost) {
                stream.lock = {};
                return bytes; // mixed, not written
            }
        }
        if (tries + 1 >= AudioRestoreTries || stream.stopRequest.load(std::memory_order_acquire) != 0) {
            return -1;
        }
        PlatformSoundRestore();
        PlatformSleep(AudioRestorePauseMilliseconds);
    }
}

// Ring index of the byte at the play cursor (the write position counted along the ring's history,
// less the stretch played since), or -1 on the silent path, while the device is away, or when its
// cursor cannot be read.
int64_t playingIndex(uint32_t* cursor) {
    if (!stream.soundActive.load(std::memory_order_relaxed) ||
        stream.deviceAway.load(std::memory_order_relaxed) ||
        PlatformSoundPlayCursor(cursor) != PlatformSoundOk) {
        return -1;
    }
    return stream.ringIndex - AudioBufferBytes +
           (*cursor + AudioBufferBytes - stream.writePos) % AudioBufferBytes;
}

// Zeroes both regions of a locked range.
void zeroLocked(const PlatformSoundLock& lock) {
    std::memset(lock.region1, 0, lock.region1Bytes);
    if (lock.region2 != nullptr) {
        std::memset(lock.region2, 0, lock.region2Bytes);
    }
}

// Zeroes a stretch of the ring, when it can be locked, so that only silence comes round there.
void silenceRing(int64_t from, uint32_t bytes) {
    PlatformSoundLock lock = {};
    if (bytes == 0 || PlatformSoundLockRange(static_cast<uint32_t>(from % AudioBufferBytes), bytes, false,
                                             &lock) != PlatformSoundOk) {
        return;
    }
    zeroLocked(lock);
    PlatformSoundUnlock(lock);
}

// The first held cycle: the sound written ahead of the cursor is cut a guard's length on.
void enterHold() {
    stream.cutIndex.store(-1, std::memory_order_relaxed);
    uint32_t cursor       = 0;
    const int64_t playing = playingIndex(&cursor);
    if (playing < 0) {
        return;
    }
    int64_t cut =
        (playing + HoldGuardBytes + AudioCursorGranularity - 1) & ~int64_t{AudioCursorGranularity - 1};
    cut = cut < stream.ringIndex ? cut : stream.ringIndex;
    silenceRing(cut, static_cast<uint32_t>(stream.ringIndex - cut));
    stream.cutIndex.store(cut, std::memory_order_relaxed);
}

// A held cycle: no mixing; what the cursor played is zeroed, so that only silence comes round.
void heldCycle() {
    stream.lock = {};
    if (!stream.soundActive.load(std::memory_order_relaxed) || lockBehindCursor() < 0) {
        return;
    }
    if (stream.lock.region1 != nullptr) {
        zeroLocked(stream.lock);
        PlatformSoundUnlock(stream.lock);
    }
    stream.heard.published.store(stream.ringIndex, std::memory_order_release);
}

// The first cycle after a hold: the stream starts again a lead's length past the cursor, the show
// holding at the player's position until that sound comes; the copies of the player's old states
// no longer apply.
void restartStream() {
    stream.snapshotCount = 0;
    resyncClock();
    uint32_t cursor       = 0;
    const int64_t playing = playingIndex(&cursor);
    if (playing < 0) {
        return;
    }
    const uint32_t lead =
        (RestartLeadBytes + AudioCursorGranularity - cursor % AudioCursorGranularity) % AudioBufferBytes;
    const int64_t start     = playing + lead;
    const uint16_t position = PlayerPosition();
    HeardRecord(stream.heard, stream.ringIndex - AudioBufferBytes, start, position);
    stream.writePos  = static_cast<uint32_t>(start % AudioBufferBytes);
    stream.ringIndex = start;
    stream.heard.published.store(start, std::memory_order_release);
}

// One cycle after the sleep: mix what the device played (or what real time moved on) and write it.
void audioCycle() {
    if (stream.holdRequest.load(std::memory_order_acquire)) {
        if (!stream.held.load(std::memory_order_relaxed)) {
            enterHold();
            stream.held.store(true, std::memory_order_release);
        }
        heldCycle();
        return;
    }
    if (stream.held.load(std::memory_order_relaxed)) {
        restartStream();
        stream.held.store(false, std::memory_order_release);
    }
    if (const int32_t loop = stream.loopRequest.exchange(-1, std::memory_order_acq_rel); loop >= 0) {
        PlayerLoopOrder(loop != 0);
    }
    stream.lock = {};
    if (stream.soundActive.load(std::memory_order_relaxed)) {
        const int64_t bytes = lockBehindCursor();
        if (bytes >= 0) {
            resyncClock();
            const uint32_t frames = static_cast<uint32_t>(bytes) / AudioBytesPerFrame;
            mixAndRecord(frames, stream.ringIndex - bytes);
            if (stream.deviceAway.load(std::memory_order_relaxed)) {
                // Back: what the ring held before plays out first, and it holds no newer song.
                stream.heard.fresh.store(stream.ringIndex - bytes, std::memory_order_release);
                stream.deviceAway.store(false, std::memory_order_release);
            }
            stream.heard.published.store(stream.ringIndex, std::memory_order_release);
            if (stream.lock.region1 != nullptr) {
                AudioWriteLock(stream.mix, stream.lock);
                PlatformSoundUnlock(stream.lock);
            }
            return;
        }
    }
    // Silent: the frames real time has moved on, thrown away. While the device is away the show
    // follows this silent song.
    if (stream.soundActive.load(std::memory_order_relaxed)) {
        stream.deviceAway.store(true, std::memory_order_release);
    }
    mixAndRecord(clockFramesDue(), -1);
}

} // namespace

void ClipToPcm16(const int32_t* src, int16_t* dst, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        int32_t v = src[i];
        if (v > AudioClipBound) {
            v = AudioClipBound;
        }
        if (v < -AudioClipBound) {
            v = -AudioClipBound;
        }
        dst[i] = static_cast<int16_t>(v);
    }
}

uint32_t AudioCycleBytes(uint32_t writePos, uint32_t playCursor) {
    const uint32_t newPos = playCursor & ~(AudioCursorGranularity - 1);
    return (newPos + AudioBufferBytes - writePos) % AudioBufferBytes;
}

void AudioWriteLock(const int32_t* mix, const PlatformSoundLock& lock) {
    const uint32_t values1 = lock.region1Bytes / 2;
    if (lock.region1 != nullptr) {
        ClipToPcm16(mix, static_cast<int16_t*>(lock.region1), values1);
    }
    if (lock.region2 != nullptr) {
        ClipToPcm16(mix + values1, static_cast<int16_t*>(lock.region2), lock.region2Bytes / 2);
    }
}

int32_t AudioThread() {
    while (stream.stopRequest.load(std::memory_order_acquire) == 0) {
        PlatformSleep(AudioCycleMilliseconds);
        audioCycle();
    }
    stream.threadEnded.store(true, std::memory_order_release);
    return 0;
}

bool AudioStart(PlatformWindow* window, uint8_t* song, uint32_t songBytes) {
    stream.thread = nullptr;
    stream.stopRequest.store(0);
    stream.soundActive.store(false);
    stream.threadEnded.store(false);
    stream.lock       = {};
    stream.playCursor = 0;
    stream.writePos   = 0;
    stream.ringIndex  = AudioBufferBytes; // the first turn plays the silence written at start
    stream.heard.published.store(stream.ringIndex);
    std::memset(static_cast<void*>(&stream.player), 0, sizeof stream.player);
    std::memset(stream.mix, 0, sizeof stream.mix);
    for (std::atomic<uint16_t>& record : stream.heard.records) {
        record.store(NoSongHeard);
    }
    stream.heard.first.store(NoSongHeard);
    stream.heard.last.store(NoSongHeard);
    stream.deviceAway.store(false);
    stream.heard.fresh.store(0);
    stream.holdRequest.store(false);
    stream.held.store(false);
    stream.cutIndex.store(-1);
    stream.snapshotCount = 0;
    stream.snapshotNext  = 0;
    stream.loopRequest.store(-1);

    PlayerLoad(song, songBytes, &stream.player);

    if (PlatformSoundOpen(window)) {
        // A device that fails to set up goes silent too, so the song still moves.
        bool ready              = PlatformSoundCreateBuffer(AudioBufferBytes);
        PlatformSoundLock whole = {};
        ready                   = ready && PlatformSoundLockRange(0, 0, true, &whole) == PlatformSoundOk;
        if (ready) {
            zeroLocked(whole);
            ready = PlatformSoundUnlock(whole) == PlatformSoundOk && PlatformSoundPlay() == PlatformSoundOk;
        }
        if (ready) {
            stream.soundActive.store(true);
        } else {
            PlatformSoundRelease();
        }
    }

    stream.clockBase   = PlatformClockCount();
    stream.clockFrames = 0;
    stream.thread      = PlatformStartThread(AudioThread, true);
    if (stream.thread == nullptr) {
        stream.threadEnded.store(true);
        return false;
    }
    return true;
}

void AudioStop() {
    stream.stopRequest.store(1, std::memory_order_release);
    bool ended = true;
    if (stream.thread != nullptr) {
        ended = PlatformWaitThread(stream.thread, AudioStopWaitMilliseconds);
        if (ended) {
            stream.thread = nullptr;
        }
    }
    // A thread still running may still touch the buffer: leave it then.
    if (ended && stream.soundActive.load()) {
        stream.soundActive.store(false);
        PlatformSoundRelease();
    }
}

uint16_t AudioHeardPosition() {
    if (!stream.soundActive.load(std::memory_order_acquire) ||
        stream.deviceAway.load(std::memory_order_acquire) || stream.held.load(std::memory_order_acquire) ||
        stream.holdRequest.load(std::memory_order_acquire)) {
        return PlayerPosition();
    }
    // The newest byte written first, then the cursor: the cursor is never older than the index.
    const int64_t written = stream.heard.published.load(std::memory_order_acquire);
    uint32_t cursor       = 0;
    uint16_t heard        = NoSongHeard;
    if (PlatformSoundPlayCursor(&cursor) == PlatformSoundOk) {
        heard = HeardAt(stream.heard, written, cursor, PlatformSoundLatencyBytes());
    } else {
        heard = stream.heard.last.load(std::memory_order_relaxed); // the device is away for a moment
    }
    if (heard == NoSongHeard) {
        return PlayerPosition();
    }
    stream.heard.last.store(heard, std::memory_order_relaxed);
    return heard;
}

bool AudioSoundActive() {
    return stream.soundActive.load(std::memory_order_acquire);
}

bool AudioThreadEnded() {
    return stream.threadEnded.load(std::memory_order_acquire);
}

bool AudioHold() {
    stream.holdRequest.store(true, std::memory_order_release);
    for (uint32_t waited = 0; !stream.held.load(std::memory_order_acquire); ++waited) {
        if (stream.thread == nullptr || AudioThreadEnded()) {
            return true; // nothing mixes
        }
        if (waited >= AudioStopWaitMilliseconds) {
            return false;
        }
        PlatformSleep(1);
    }
    return true;
}

bool AudioRewind() {
    const int64_t cut = stream.cutIndex.exchange(-1, std::memory_order_relaxed);
    if (!stream.held.load(std::memory_order_acquire) || cut < 0 || stream.snapshotCount == 0 ||
        activePlayer == nullptr) {
        return false;
    }
    // The newest state from before the cut; when the cut came before the oldest one (the sound after a
    // release had not begun), that oldest one.
    int32_t back = 1;
    while (back < stream.snapshotCount && snapshotBack(back).index > cut) {
        ++back;
    }
    const PlayerSnapshot& from = snapshotBack(back);
    std::memcpy(static_cast<void*>(activePlayer), &from.state, sizeof from.state);
    PlayerMixSilently(cut > from.index ? static_cast<uint32_t>((cut - from.index) / AudioBytesPerFrame) : 0);
    stream.snapshotCount = 0;
    return true;
}

void AudioRelease() {
    stream.holdRequest.store(false, std::memory_order_release);
}

bool AudioHeld() {
    return stream.held.load(std::memory_order_acquire);
}

bool AudioLoadSong(uint8_t* song, uint32_t songBytes) {
    if (!stream.held.load(std::memory_order_acquire) && stream.thread != nullptr && !AudioThreadEnded()) {
        return false;
    }
    PlayerLoad(song, songBytes, &stream.player);
    stream.snapshotCount = 0;
    return PlayerLoadError() == nullptr;
}

void AudioKeepRewind(bool keep) {
    stream.keepRewind.store(keep, std::memory_order_relaxed);
}

void AudioLoopOrder(bool loop) {
    if (stream.held.load(std::memory_order_acquire) || stream.thread == nullptr || AudioThreadEnded()) {
        PlayerLoopOrder(loop);
        return;
    }
    stream.loopRequest.store(loop ? 1 : 0, std::memory_order_release);
}
