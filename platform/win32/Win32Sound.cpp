// The sound device on DirectSound, loaded at run time from "DSOUND.DLL": the default device in
// exclusive cooperation with the show's window, the primary buffer set to the output format and
// one looping secondary buffer whose play cursor the audio thread follows.
#include "platform/PlatformSound.h"

#include "platform/win32/DirectSoundApi.h"
#include "platform/win32/Win32Shell.h"

namespace {

// These three values fix the output format: 16-bit stereo makes 2 * 16 / 8 = 4 bytes a frame.
// Buffer sizes, lock offsets and cursor positions are in bytes, so whole frames fall on multiples
// of 4.
constexpr DWORD OutputRate    = 44100; // frames a second
constexpr WORD OutputChannels = 2;
constexpr WORD OutputBits     = 16;

// All zero means nothing is open. Each function tests the pointer it depends on, so a pointer must
// be null whenever its object does not exist.
struct Win32Sound {
    HMODULE library;                       // DSOUND.DLL, kept loaded once found
    dsound::DirectSoundCreateProc create;  // its "DirectSoundCreate"
    dsound::IDirectSound* device;          // or null
    dsound::IDirectSoundBuffer* primary;   // or null; only sets the output format
    dsound::IDirectSoundBuffer* secondary; // the looping buffer, or null
    dsound::WAVEFORMATEX format;           // copy of the format handed to the primary buffer
    DWORD bufferBytes;                     // size of the secondary buffer
    // Stays set through a lost buffer or a later failed Play, until release, because
    // PlatformSoundRestore reads it to decide whether to start the buffer again.
    bool playing;                          // Play succeeded once
};

Win32Sound sound = {};

// Keeps a lost buffer apart from other failures, since PlatformSoundRestore can answer it. Any
// other value than DS_OK counts as failed.
PlatformSoundResult resultOf(HRESULT result) {
    if (result == dsound::DS_OK) {
        return PlatformSoundOk;
    }
    return result == dsound::DSERR_BUFFERLOST ? PlatformSoundLost : PlatformSoundFailed;
}

// Takes the pointer by reference and nulls it, so a second release does nothing and the null tests
// elsewhere hold.
template <typename Interface> void release(Interface*& object) {
    if (object != nullptr) {
        object->vtbl->Release(object);
        object = nullptr;
    }
}

} // namespace

bool PlatformSoundOpen(PlatformWindow*) {
    // Opening again keeps the existing device, and with it any buffers made from it.
    if (sound.device != nullptr) {
        return true;
    }
    // The handle outlives a failed open and PlatformSoundRelease, so reopening does not load the
    // library again.
    if (sound.library == nullptr) {
        sound.library = LoadLibraryA("DSOUND.DLL");
    }
    if (sound.library == nullptr) {
        return false;
    }
    sound.create = reinterpret_cast<dsound::DirectSoundCreateProc>(
        reinterpret_cast<void*>(GetProcAddress(sound.library, "DirectSoundCreate")));
    if (sound.create == nullptr) {
        return false;
    }
    const HRESULT created = sound.create(nullptr, &sound.device, nullptr);
    // Clearing the pointer on failure makes the next open try again instead of taking the early
    // return above.
    if (created != dsound::DS_OK || sound.device == nullptr) {
        sound.device = nullptr;
        return false;
    }
    return true;
}

bool PlatformSoundCreateBuffer(uint32_t bufferBytes) {
    // One looping buffer at a time: another size needs PlatformSoundRelease and a new open first.
    if (sound.device == nullptr || sound.secondary != nullptr) {
        return false;
    }
    dsound::IDirectSound* device = sound.device;
    // Must come before the primary buffer's SetFormat, which DirectSound refuses at the normal
    // cooperative level.
    HRESULT result =
        device->vtbl->SetCooperativeLevel(device, win32ShowWindowHandle(), dsound::DSSCL_EXCLUSIVE);
    if (result != dsound::DS_OK) {
        return false;
    }

    dsound::DSBUFFERDESC primaryDesc = {};
    primaryDesc.dwSize               = sizeof primaryDesc;
    primaryDesc.dwFlags              = dsound::DSBCAPS_PRIMARYBUFFER;
    primaryDesc.dwBufferBytes        = 0;
    primaryDesc.dwReserved           = 0;
    primaryDesc.lpwfxFormat          = nullptr;
    result = device->vtbl->CreateSoundBuffer(device, &primaryDesc, &sound.primary, nullptr);
    if (result != dsound::DS_OK) {
        sound.primary = nullptr;
        return false;
    }

    sound.format                 = {};
    sound.format.wFormatTag      = dsound::WAVE_FORMAT_PCM;
    sound.format.nChannels       = OutputChannels;
    sound.format.nSamplesPerSec  = OutputRate;
    sound.format.nBlockAlign     = OutputChannels * OutputBits / 8;
    // 44100 * 4 = 176400 bytes a second; it reads nBlockAlign, so that field must be filled first.
    sound.format.nAvgBytesPerSec = OutputRate * sound.format.nBlockAlign;
    sound.format.wBitsPerSample  = OutputBits;
    sound.format.cbSize          = 0;

    dsound::DSBUFFERDESC secondaryDesc = {};
    secondaryDesc.dwSize               = sizeof secondaryDesc;
    // DSBCAPS_GLOBALFOCUS keeps the buffer audible when another window has the focus.
    secondaryDesc.dwFlags              = dsound::DSBCAPS_GETCURRENTPOSITION2 | dsound::DSBCAPS_GLOBALFOCUS;
    secondaryDesc.dwBufferBytes        = bufferBytes;
    secondaryDesc.dwReserved           = 0;
    secondaryDesc.lpwfxFormat          = &sound.format;
    result = device->vtbl->CreateSoundBuffer(device, &secondaryDesc, &sound.secondary, nullptr);
    if (result != dsound::DS_OK) {
        sound.secondary = nullptr;
        return false;
    }
    sound.bufferBytes = bufferBytes;
    // The format reaches the device through the primary buffer; a refusal is not fatal.
    sound.primary->vtbl->SetFormat(sound.primary, &sound.format);
    return true;
}

PlatformSoundResult PlatformSoundLockRange(uint32_t offset, uint32_t bytes, bool entire,
                                           PlatformSoundLock* lock) {
    *lock = {};
    if (sound.secondary == nullptr) {
        return PlatformSoundFailed;
    }
    void* region1 = nullptr;
    void* region2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    // A range that passes the end of the buffer comes back in two parts. With a 16384-byte buffer,
    // offset 12288 and 8192 bytes give 4096 bytes at the end as region1 and 4096 at the start as
    // region2. With the entire flag, DirectSound ignores the byte count.
    const HRESULT result =
        sound.secondary->vtbl->Lock(sound.secondary, offset, bytes, &region1, &bytes1, &region2, &bytes2,
                                    entire ? dsound::DSBLOCK_ENTIREBUFFER : 0);
    if (result != dsound::DS_OK) {
        return resultOf(result);
    }
    lock->region1      = region1;
    // A region that was not given gets size 0, so the sizes alone tell how much may be written.
    lock->region1Bytes = region1 != nullptr ? bytes1 : 0;
    lock->region2      = region2;
    lock->region2Bytes = region2 != nullptr ? bytes2 : 0;
    return PlatformSoundOk;
}

PlatformSoundResult PlatformSoundUnlock(const PlatformSoundLock& lock) {
    if (sound.secondary == nullptr) {
        return PlatformSoundFailed;
    }
    // DirectSound needs the same region pointers that Lock returned, so the caller must pass the
    // lock back with them unchanged.
    return resultOf(sound.secondary->vtbl->Unlock(sound.secondary, lock.region1, lock.region1Bytes,
                                                  lock.region2, lock.region2Bytes));
}

PlatformSoundResult PlatformSoundPlay() {
    if (sound.secondary == nullptr) {
        return PlatformSoundFailed;
    }
    const PlatformSoundResult result =
        resultOf(sound.secondary->vtbl->Play(sound.secondary, 0, 0, dsound::DSBPLAY_LOOPING));
    sound.playing = sound.playing || result == PlatformSoundOk;
    return result;
}

PlatformSoundResult PlatformSoundPlayCursor(uint32_t* cursorBytes) {
    if (sound.secondary == nullptr) {
        return PlatformSoundFailed;
    }
    DWORD play           = 0;
    // The write cursor is not wanted, so null is passed for it. On failure the caller's value is
    // left untouched.
    const HRESULT result = sound.secondary->vtbl->GetCurrentPosition(sound.secondary, &play, nullptr);
    if (result == dsound::DS_OK) {
        *cursorBytes = static_cast<uint32_t>(play);
    }
    return resultOf(result);
}

PlatformSoundResult PlatformSoundRestore() {
    if (sound.secondary == nullptr) {
        return PlatformSoundFailed;
    }
    // Restore brings back the buffer's memory but not its sound, so the caller has to fill it
    // again. It can itself report the buffer lost while the device is still taken, and the caller
    // may then try later.
    const HRESULT result = sound.secondary->vtbl->Restore(sound.secondary);
    if (result != dsound::DS_OK) {
        return resultOf(result);
    }
    // A lost buffer has stopped; a restored one plays on from where it stands.
    if (sound.playing) {
        return resultOf(sound.secondary->vtbl->Play(sound.secondary, 0, 0, dsound::DSBPLAY_LOOPING));
    }
    return PlatformSoundOk;
}

// DirectSound's play cursor is the sound being heard (the position DSBCAPS_GETCURRENTPOSITION2 asks for).
uint32_t PlatformSoundLatencyBytes() {
    return 0;
}

// Buffers go before the device that made them. The library and its entry stay for the next open.
void PlatformSoundRelease() {
    release(sound.secondary);
    release(sound.primary);
    release(sound.device);
    sound.bufferBytes = 0;
    // Without this, restoring a later buffer would start it before PlatformSoundPlay was called.
    sound.playing     = false;
}
