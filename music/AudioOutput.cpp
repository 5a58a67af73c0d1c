// The audio output stream: the audio thread refills, every 25 ms, the stretch of the looping
// buffer the play cursor has left behind, mixing straight into the locked regions. What it writes
// is played one turn of the buffer later, so it also records, for every 32 bytes it writes, the
// song position they hold, counted along the buffer's whole history (turns * 65536 + offset); the
// frame thread looks up the bytes now leaving the device and follows the sound that is heard.
#include "music/AudioOutput.h"

#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformSound.h"

#include <atomic>
#include <cstring>

namespace {

// Position records: two turns of the buffer, 32 bytes each. The bytes heard are a turn (and the
// device's latency) behind the newest written, so their record is never overwritten yet.
constexpr uint32_t BlockCount  = 2 * AudioBufferBytes / AudioCursorGranularity;
constexpr uint16_t NoSongHeard = 0xFFFF; // a block written while the player was not playing

struct AudioOutput {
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
};

AudioOutput output = {};
ModulePlayer playerRecord;                       // the one player's state
int32_t mixBuffer[AudioMixFrames * 2];           // left, right, 1/1 sample value
std::atomic<uint16_t> blockPosition[BlockCount]; // song position of each 32 bytes, by ring index
std::atomic<int64_t> publishedIndex{0};          // ringIndex once its bytes' positions are recorded
std::atomic<uint16_t> firstHeard{NoSongHeard};   // position of the song's first mixed stretch
std::atomic<bool> deviceAway{false};             // the last cycle found the buffer lost and went silent
std::atomic<int64_t> freshIndex{0}; // ring index of the first byte written since the device came back

static_assert(sizeof(ModulePlayer) <= 65536, "the player's state fits its reserved area");

// The hold (AudioHold .. AudioRelease): the frame thread asks, the audio thread stops mixing, cuts
// the sound still ahead of the cursor and says so; on release it starts the stream again at the
// cursor. Only the frame thread touches the player in between.
constexpr uint32_t HoldGuardBytes   = 4096; // left to play ahead of the cursor when the sound is cut
constexpr uint32_t RestartLeadBytes = 8192; // silence before the sound that follows a release
std::atomic<bool> holdRequest{false};       // written by the frame thread
std::atomic<bool> held{false};              // written by the audio thread: it mixes no more
std::atomic<int64_t> cutIndex{-1};          // ring index where the held sound was cut, or -1

// Copies of the player's state as it mixed, kept while asked for (AudioKeepRewind), so that a hold
// can take the player back to the sound last heard: at least every SnapshotFrames, enough for more
// than a turn of the buffer. Written only by the audio thread, read only while it is held.
constexpr int32_t SnapshotFrames = 1024;
constexpr int32_t SnapshotSlots  = 24;
struct PlayerSnapshot {
    int64_t index; // ring index of the first byte mixed from this state
    ModulePlayer state;
};
std::atomic<bool> keepRewind{false};
PlayerSnapshot snapshots[SnapshotSlots];
int32_t snapshotCount = 0; // valid slots, the newest at snapshotNext - 1
int32_t snapshotNext  = 0;
std::atomic<int32_t> loopRequest{-1}; // PlayerLoopOrder to apply at the next cycle: 0, 1, or -1 none

// Frames real time has moved on since the clock was last read here (the remainder carried).
uint32_t clockFramesDue() {
    const int64_t elapsed = PlatformClockCount() - output.clockBase;
    const int64_t total   = elapsed * AudioFrameRate / PlatformClockFrequency();
    int64_t due           = total - output.clockFrames;
    if (due < 0) {
        due = 0;
    }
    if (due > static_cast<int64_t>(AudioMixFrames)) {
        due = AudioMixFrames; // the rest follows in later cycles
    }
    output.clockFrames += due;
    return static_cast<uint32_t>(due);
}

// Forgets the real time that passed (the sound device paced it).
void resyncClock() {
    const int64_t elapsed = PlatformClockCount() - output.clockBase;
    output.clockFrames    = elapsed * AudioFrameRate / PlatformClockFrequency();
}

// Keeps the player's state as it stands before mixing the byte at ring index, when the newest copy
// is SnapshotFrames old or more.
void keepSnapshot(int64_t index) {
    if (snapshotCount > 0) {
        const int64_t newest = snapshots[(snapshotNext + SnapshotSlots - 1) % SnapshotSlots].index;
        if (index - newest < static_cast<int64_t>(SnapshotFrames * AudioBytesPerFrame)) {
            return;
        }
    }
    PlayerSnapshot& slot = snapshots[snapshotNext];
    slot.index           = index;
    std::memcpy(static_cast<void*>(&slot.state), activePlayer, sizeof slot.state);
    snapshotNext  = (snapshotNext + 1) % SnapshotSlots;
    snapshotCount = snapshotCount < SnapshotSlots ? snapshotCount + 1 : SnapshotSlots;
}

// Mixes frames into the mix buffer in chunks, recording after each chunk the song position its
// stretch of the output (from ring index startIndex; none when negative) holds.
void mixAndRecord(uint32_t frames, int64_t startIndex) {
    uint32_t done = 0;
    while (done < frames) {
        const uint32_t chunk = frames - done < AudioMixChunkFrames ? frames - done : AudioMixChunkFrames;
        const bool playing   = activePlayer != nullptr && LoadPlaying(*activePlayer) != 0;
        if (playing && startIndex >= 0 && keepRewind.load(std::memory_order_relaxed)) {
            keepSnapshot(startIndex + done * AudioBytesPerFrame);
        }
        PlayerMix(static_cast<int32_t>(chunk), mixBuffer + done * 2);
        const uint16_t position = playing ? PlayerPosition() : NoSongHeard;
        if (playing && firstHeard.load(std::memory_order_relaxed) == NoSongHeard) {
            firstHeard.store(position, std::memory_order_release);
        }
        const int64_t firstBlock = (startIndex + done * AudioBytesPerFrame) / AudioCursorGranularity;
        const int64_t lastBlock =
            (startIndex + (done + chunk) * AudioBytesPerFrame - 1) / AudioCursorGranularity;
        for (int64_t block = firstBlock; startIndex >= 0 && block <= lastBlock; ++block) {
            blockPosition[block % BlockCount].store(position, std::memory_order_release);
        }
        done += chunk;
    }
}

// Reads the play cursor and locks the stretch behind it, bringing back a lost buffer a bounded
// number of times with a pause between tries. Returns the bytes to mix, or -1 when the buffer
// stays lost (or the stop request came) and this cycle goes silent.
int64_t lockBehindCursor() {
    for (uint32_t tries = 0;; ++tries) {
        PlatformSoundResult result = PlatformSoundPlayCursor(&output.playCursor);
        if (result == PlatformSoundOk) {
            const uint32_t bytes = AudioCycleBytes(output.writePos, output.playCursor);
            const uint32_t start = output.writePos;
            output.writePos      = output.playCursor & ~(AudioCursorGranularity - 1);
            output.ringIndex += bytes; // a stretch lost on a retry is skipped, not written
            if (bytes == 0) {
                return 0;
            }
            result = PlatformSoundLockRange(start, bytes, false, &output.lock);
            if (result == PlatformSoundOk) {
                return bytes;
            }
            if (result != PlatformSoundLost) {
                output.lock = {};
                return bytes; // mixed, not written
            }
        }
        if (tries + 1 >= AudioRestoreTries || output.stopRequest.load(std::memory_order_acquire) != 0) {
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
    if (!output.soundActive.load(std::memory_order_relaxed) || deviceAway.load(std::memory_order_relaxed) ||
        PlatformSoundPlayCursor(cursor) != PlatformSoundOk) {
        return -1;
    }
    return output.ringIndex - AudioBufferBytes +
           (*cursor + AudioBufferBytes - output.writePos) % AudioBufferBytes;
}

// Zeroes bytes of the ring from ring index from on.
void silenceRing(int64_t from, uint32_t bytes) {
    PlatformSoundLock lock = {};
    if (bytes == 0 || PlatformSoundLockRange(static_cast<uint32_t>(from % AudioBufferBytes), bytes, false,
                                             &lock) != PlatformSoundOk) {
        return;
    }
    std::memset(lock.region1, 0, lock.region1Bytes);
    if (lock.region2 != nullptr) {
        std::memset(lock.region2, 0, lock.region2Bytes);
    }
    PlatformSoundUnlock(lock);
}

// The first held cycle: the sound written ahead of the cursor is cut a guard's length on.
void enterHold() {
    cutIndex.store(-1, std::memory_order_relaxed);
    uint32_t cursor       = 0;
    const int64_t playing = playingIndex(&cursor);
    if (playing < 0) {
        return;
    }
    int64_t cut =
        (playing + HoldGuardBytes + AudioCursorGranularity - 1) & ~int64_t{AudioCursorGranularity - 1};
    cut = cut < output.ringIndex ? cut : output.ringIndex;
    silenceRing(cut, static_cast<uint32_t>(output.ringIndex - cut));
    cutIndex.store(cut, std::memory_order_relaxed);
}

// A held cycle: no mixing; what the cursor played is zeroed, so that only silence comes round.
void heldCycle() {
    output.lock = {};
    if (!output.soundActive.load(std::memory_order_relaxed) || lockBehindCursor() < 0) {
        return;
    }
    if (output.lock.region1 != nullptr) {
        std::memset(output.lock.region1, 0, output.lock.region1Bytes);
        if (output.lock.region2 != nullptr) {
            std::memset(output.lock.region2, 0, output.lock.region2Bytes);
        }
        PlatformSoundUnlock(output.lock);
    }
    publishedIndex.store(output.ringIndex, std::memory_order_release);
}

// The first cycle after a hold: the stream starts again a lead's length past the cursor, the show
// holding at the player's position until that sound comes; the copies of the player's old states
// no longer apply.
void restartStream() {
    snapshotCount = 0;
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
    for (int64_t index = output.ringIndex - AudioBufferBytes; index < start;
         index += AudioCursorGranularity) {
        blockPosition[(index / AudioCursorGranularity) % BlockCount].store(position,
                                                                           std::memory_order_release);
    }
    output.writePos  = static_cast<uint32_t>(start % AudioBufferBytes);
    output.ringIndex = start;
    publishedIndex.store(start, std::memory_order_release);
}

// One cycle after the sleep: mix what the device played (or what real time moved on) and write it.
void audioCycle() {
    if (holdRequest.load(std::memory_order_acquire)) {
        if (!held.load(std::memory_order_relaxed)) {
            enterHold();
            held.store(true, std::memory_order_release);
        }
        heldCycle();
        return;
    }
    if (held.load(std::memory_order_relaxed)) {
        restartStream();
        held.store(false, std::memory_order_release);
    }
    if (const int32_t loop = loopRequest.exchange(-1, std::memory_order_acq_rel); loop >= 0) {
        PlayerLoopOrder(loop != 0);
    }
    output.lock = {};
    if (output.soundActive.load(std::memory_order_relaxed)) {
        const int64_t bytes = lockBehindCursor();
        if (bytes >= 0) {
            resyncClock();
            const uint32_t frames = static_cast<uint32_t>(bytes) / AudioBytesPerFrame;
            mixAndRecord(frames, output.ringIndex - bytes);
            if (deviceAway.load(std::memory_order_relaxed)) {
                // Back: what the ring held before plays out first, and it holds no newer song.
                freshIndex.store(output.ringIndex - bytes, std::memory_order_release);
                deviceAway.store(false, std::memory_order_release);
            }
            publishedIndex.store(output.ringIndex, std::memory_order_release);
            if (output.lock.region1 != nullptr) {
                AudioWriteLock(mixBuffer, output.lock);
                PlatformSoundUnlock(output.lock);
            }
            return;
        }
    }
    // Silent: the frames real time has moved on, thrown away. While the device is away the show
    // follows this silent song.
    if (output.soundActive.load(std::memory_order_relaxed)) {
        deviceAway.store(true, std::memory_order_release);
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
    while (output.stopRequest.load(std::memory_order_acquire) == 0) {
        PlatformSleep(AudioCycleMilliseconds);
        audioCycle();
    }
    output.threadEnded.store(true, std::memory_order_release);
    return 0;
}

bool AudioStart(PlatformWindow* window, uint8_t* song, uint32_t songBytes) {
    output.thread = nullptr;
    output.stopRequest.store(0);
    output.soundActive.store(false);
    output.threadEnded.store(false);
    output.lock       = {};
    output.playCursor = 0;
    output.writePos   = 0;
    output.ringIndex  = AudioBufferBytes; // the first turn plays the silence written at start
    publishedIndex.store(output.ringIndex);
    std::memset(static_cast<void*>(&playerRecord), 0, sizeof playerRecord);
    std::memset(mixBuffer, 0, sizeof mixBuffer);
    for (std::atomic<uint16_t>& block : blockPosition) {
        block.store(NoSongHeard);
    }
    firstHeard.store(NoSongHeard);
    deviceAway.store(false);
    freshIndex.store(0);
    holdRequest.store(false);
    held.store(false);
    cutIndex.store(-1);
    snapshotCount = 0;
    snapshotNext  = 0;
    loopRequest.store(-1);

    PlayerLoad(song, songBytes, &playerRecord);

    if (PlatformSoundOpen(window)) {
        // A device that fails to set up goes silent too, so the song still moves.
        bool ready              = PlatformSoundCreateBuffer(AudioBufferBytes);
        PlatformSoundLock whole = {};
        ready                   = ready && PlatformSoundLockRange(0, 0, true, &whole) == PlatformSoundOk;
        if (ready) {
            std::memset(whole.region1, 0, whole.region1Bytes);
            if (whole.region2 != nullptr) {
                std::memset(whole.region2, 0, whole.region2Bytes);
            }
            ready = PlatformSoundUnlock(whole) == PlatformSoundOk && PlatformSoundPlay() == PlatformSoundOk;
        }
        if (ready) {
            output.soundActive.store(true);
        } else {
            PlatformSoundRelease();
        }
    }

    output.clockBase   = PlatformClockCount();
    output.clockFrames = 0;
    output.thread      = PlatformStartThread(AudioThread, true);
    if (output.thread == nullptr) {
        output.threadEnded.store(true);
        return false;
    }
    return true;
}

void AudioStop() {
    output.stopRequest.store(1, std::memory_order_release);
    bool ended = true;
    if (output.thread != nullptr) {
        ended = PlatformWaitThread(output.thread, AudioStopWaitMilliseconds);
        if (ended) {
            output.thread = nullptr;
        }
    }
    // A thread still running may still touch the buffer: leave it then.
    if (ended && output.soundActive.load()) {
        output.soundActive.store(false);
        PlatformSoundRelease();
    }
}

uint16_t AudioHeardPosition() {
    static std::atomic<uint16_t> lastHeard{NoSongHeard};
    if (!output.soundActive.load(std::memory_order_acquire) || deviceAway.load(std::memory_order_acquire) ||
        held.load(std::memory_order_acquire) || holdRequest.load(std::memory_order_acquire)) {
        return PlayerPosition();
    }
    // The newest byte written first, then the cursor: the cursor is never older than the index.
    const int64_t written = publishedIndex.load(std::memory_order_acquire);
    uint32_t cursor       = 0;
    uint16_t heard        = NoSongHeard;
    if (PlatformSoundPlayCursor(&cursor) == PlatformSoundOk) {
        // The device has played on from the write position to the cursor since those bytes were
        // written a turn ago; the speaker is its latency behind that.
        const uint32_t writePos = static_cast<uint32_t>(written % AudioBufferBytes);
        const uint32_t ahead    = (cursor + AudioBufferBytes - writePos) % AudioBufferBytes;
        int64_t leaving         = written - AudioBufferBytes + ahead - PlatformSoundLatencyBytes();
        const int64_t fresh     = freshIndex.load(std::memory_order_acquire);
        if (leaving < fresh) {
            // The device came back and still plays what the ring held from before: hold the show
            // at the song's first position since, rather than step back to that older sound.
            if (fresh >= written) {
                return PlayerPosition();
            }
            leaving = fresh;
        }
        if (leaving >= AudioBufferBytes) {
            heard = blockPosition[(leaving / AudioCursorGranularity) % BlockCount].load(
                std::memory_order_acquire);
        }
        if (heard == NoSongHeard) {
            heard = firstHeard.load(std::memory_order_acquire); // the song's first sound is still to come
        }
    } else {
        heard = lastHeard.load(std::memory_order_relaxed); // the device is away for a moment
    }
    if (heard == NoSongHeard) {
        return PlayerPosition();
    }
    lastHeard.store(heard, std::memory_order_relaxed);
    return heard;
}

bool AudioSoundActive() {
    return output.soundActive.load(std::memory_order_acquire);
}

bool AudioThreadEnded() {
    return output.threadEnded.load(std::memory_order_acquire);
}

bool AudioHold() {
    holdRequest.store(true, std::memory_order_release);
    for (uint32_t waited = 0; !held.load(std::memory_order_acquire); ++waited) {
        if (output.thread == nullptr || AudioThreadEnded()) {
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
    const int64_t cut = cutIndex.exchange(-1, std::memory_order_relaxed);
    if (!held.load(std::memory_order_acquire) || cut < 0 || snapshotCount == 0 || activePlayer == nullptr) {
        return false;
    }
    // The newest state from before the cut; when the cut came before the oldest one (the sound after a
    // release had not begun), that oldest one.
    int32_t back = 1;
    while (back < snapshotCount &&
           snapshots[(snapshotNext + SnapshotSlots - back) % SnapshotSlots].index > cut) {
        ++back;
    }
    const PlayerSnapshot& from = snapshots[(snapshotNext + SnapshotSlots - back) % SnapshotSlots];
    std::memcpy(static_cast<void*>(activePlayer), &from.state, sizeof from.state);
    int64_t frames = cut > from.index ? (cut - from.index) / AudioBytesPerFrame : 0;
    while (frames > 0) {
        const int64_t piece = frames < static_cast<int64_t>(AudioMixFrames) ? frames : AudioMixFrames;
        PlayerMix(static_cast<int32_t>(piece), mixBuffer);
        frames -= piece;
    }
    snapshotCount = 0;
    return true;
}

void AudioRelease() {
    holdRequest.store(false, std::memory_order_release);
}

bool AudioHeld() {
    return held.load(std::memory_order_acquire);
}

bool AudioLoadSong(uint8_t* song, uint32_t songBytes) {
    if (!held.load(std::memory_order_acquire) && output.thread != nullptr && !AudioThreadEnded()) {
        return false;
    }
    PlayerLoad(song, songBytes, &playerRecord);
    snapshotCount = 0;
    return PlayerLoadError() == nullptr;
}

void AudioKeepRewind(bool keep) {
    keepRewind.store(keep, std::memory_order_relaxed);
}

void AudioLoopOrder(bool loop) {
    if (held.load(std::memory_order_acquire) || output.thread == nullptr || AudioThreadEnded()) {
        PlayerLoopOrder(loop);
        return;
    }
    loopRequest.store(loop ? 1 : 0, std::memory_order_release);
}
