// The sound device on SDL2: the looping buffer is a ring in our memory that the SDL audio
// callback plays from the play cursor onward. A device that SDL reports stopped (unplugged, or a
// driver that failed to write) is a lost buffer; restore reopens the device.
#include "platform/PlatformSound.h"
#include "platform/posix/PosixThreadEnd.h"
#include "platform/ring/RingLock.h"
#include "platform/sdl/SdlProgramName.h"
#include "platform/sdl/SdlQuiet.h"

#include <SDL.h>
#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t RingCapacity       = 65536; // bytes, the largest buffer the show asks for
constexpr int32_t OutputRate          = 44100; // frames a second
constexpr uint16_t DeviceBufferFrames = 512;   // frames SDL takes from the ring at a time

struct SdlSound {
    bool subsystem;                        // the SDL audio subsystem is up
    std::atomic<SDL_AudioDeviceID> device; // 0 when none is open
    uint32_t bufferBytes;                  // size of the ring in use
    std::atomic<uint32_t> playCursor;      // byte the callback takes next
    uint32_t latencyBytes;                 // the device's own buffer, in bytes
    bool playing;                          // PlatformSoundPlay was called
    bool toldNoDevice;                     // the one line saying there is no sound device is out
    // Held while the device is opened or closed and while its status is asked for: the frame
    // thread reads the cursor while the audio thread may be reopening a lost device. A plain
    // POSIX mutex, taken and given back on every path by hand, so that the show needs nothing of
    // the C++ runtime.
    pthread_mutex_t deviceMutex;
    alignas(16) uint8_t ring[RingCapacity];
};

SdlSound sound = {false, {0}, 0, {0}, 0, false, false, PTHREAD_MUTEX_INITIALIZER, {}};

// SDL's audio thread: copy len bytes from the play cursor on, wrapping at the ring's end.
void SDLCALL playRing(void*, Uint8* stream, int len) {
    uint32_t cursor    = sound.playCursor.load(std::memory_order_relaxed);
    uint32_t remaining = static_cast<uint32_t>(len);
    while (remaining > 0) {
        const uint32_t run = remaining < sound.bufferBytes - cursor ? remaining : sound.bufferBytes - cursor;
        std::memcpy(stream, sound.ring + cursor, run);
        stream += run;
        remaining -= run;
        cursor = (cursor + run) % sound.bufferBytes;
    }
    sound.playCursor.store(cursor, std::memory_order_release);
}

bool openDevice() {
    SDL_AudioSpec want             = {};
    want.freq                      = OutputRate;
    want.format                    = AUDIO_S16LSB;
    want.channels                  = 2;
    want.samples                   = DeviceBufferFrames;
    want.callback                  = playRing;
    SDL_AudioSpec have             = {};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        return false;
    }
    sound.latencyBytes = static_cast<uint32_t>(have.samples) * 4;
    sound.device.store(device, std::memory_order_release);
    return true;
}

bool deviceLost() {
    pthread_mutex_lock(&sound.deviceMutex);
    const SDL_AudioDeviceID device = sound.device.load(std::memory_order_acquire);
    const bool lost                = device == 0 || SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED;
    pthread_mutex_unlock(&sound.deviceMutex);
    return lost;
}

} // namespace

// Says once that the show goes on without sound, and why.
void sayNoDevice() {
    if (!sound.toldNoDevice) {
        sound.toldNoDevice = true;
        std::fprintf(stderr, "%s: no sound device (%s); the show goes on silently\n", sdlProgramName(),
                     SDL_GetError());
    }
}

bool PlatformSoundOpen(PlatformWindow*) {
    if (!sound.subsystem) {
        sdlQuietLibraries();
        sound.subsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!sound.subsystem) {
            sayNoDevice();
        }
    }
    return sound.subsystem;
}

bool PlatformSoundCreateBuffer(uint32_t bufferBytes) {
    if (!sound.subsystem || bufferBytes == 0 || bufferBytes > RingCapacity || bufferBytes % 4 != 0) {
        return false;
    }
    sound.bufferBytes = bufferBytes;
    sound.playCursor.store(0);
    sound.playing = false;
    if (!openDevice()) {
        sayNoDevice();
        return false;
    }
    return true;
}

PlatformSoundResult PlatformSoundLockRange(uint32_t offset, uint32_t bytes, bool entire,
                                           PlatformSoundLock* lock) {
    if (!ringLock(sound.ring, sound.bufferBytes, offset, bytes, entire, lock)) {
        return PlatformSoundFailed;
    }
    if (deviceLost()) {
        *lock = {};
        return PlatformSoundLost;
    }
    return PlatformSoundOk;
}

PlatformSoundResult PlatformSoundUnlock(const PlatformSoundLock&) {
    return deviceLost() ? PlatformSoundLost : PlatformSoundOk;
}

PlatformSoundResult PlatformSoundPlay() {
    const SDL_AudioDeviceID device = sound.device.load();
    if (device == 0) {
        return PlatformSoundFailed;
    }
    SDL_PauseAudioDevice(device, 0);
    sound.playing = true;
    return deviceLost() ? PlatformSoundLost : PlatformSoundOk;
}

PlatformSoundResult PlatformSoundPlayCursor(uint32_t* cursorBytes) {
    if (deviceLost()) {
        return PlatformSoundLost;
    }
    *cursorBytes = sound.playCursor.load(std::memory_order_acquire);
    return PlatformSoundOk;
}

PlatformSoundResult PlatformSoundRestore() {
    pthread_mutex_lock(&sound.deviceMutex);
    const SDL_AudioDeviceID old = sound.device.exchange(0);
    if (old != 0) {
        SDL_CloseAudioDevice(old);
    }
    const bool opened = openDevice();
    if (opened && sound.playing) {
        SDL_PauseAudioDevice(sound.device.load(), 0);
    }
    pthread_mutex_unlock(&sound.deviceMutex);
    if (!opened) {
        return PlatformSoundLost;
    }
    return deviceLost() ? PlatformSoundLost : PlatformSoundOk;
}

uint32_t PlatformSoundLatencyBytes() {
    return sound.latencyBytes;
}

void PlatformSoundRelease() {
    pthread_mutex_lock(&sound.deviceMutex);
    const SDL_AudioDeviceID device = sound.device.exchange(0);
    if (device != 0) {
        SDL_CloseAudioDevice(device);
    }
    pthread_mutex_unlock(&sound.deviceMutex);
    if (sound.subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sound.subsystem = false;
    }
    sound.bufferBytes = 0;
    sound.playing     = false;
}

// The device's SDL calls keep per-thread state (the last error) in threads SDL did not make; it is
// freed as each thread the platform started ends.
void threadEnd() {
    SDL_TLSCleanup();
}
