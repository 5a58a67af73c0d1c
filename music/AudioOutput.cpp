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

// Mixes frames into the mix buffer in chunks, recording after each chunk the song position its
// stretch of the output (from ring index startIndex; none when negative) holds.
void mixAndRecord(uint32_t frames, int64_t startIndex) {
    uint32_t done = 0;
    while (done < frames) {
        const uint32_t chunk = frames - done < AudioMixChunkFrames ? frames - done : AudioMixChunkFrames;
        const bool playing   = activePlayer != nullptr && LoadPlaying(*activePlayer) != 0;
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

// One cycle after the sleep: mix what the device played (or what real time moved on) and write it.
void audioCycle() {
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
    if (!output.soundActive.load(std::memory_order_acquire) || deviceAway.load(std::memory_order_acquire)) {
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
