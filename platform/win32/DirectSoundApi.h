// The part of DirectSound the show uses, declared here from the published interface: the device
// and buffer interfaces as plain vtables in their published method order, the records and the
// constants by their published values. DirectSound itself is loaded at run time from "DSOUND.DLL".
#pragma once

#include <windows.h>

#include <cstdint>

namespace dsound {

// Results (HRESULT values).
inline constexpr HRESULT DS_OK            = 0;
inline constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096u);

// Cooperative levels.
inline constexpr DWORD DSSCL_EXCLUSIVE = 3;

// Buffer capabilities (DSBUFFERDESC.dwFlags).
inline constexpr DWORD DSBCAPS_PRIMARYBUFFER       = 0x00000001;
inline constexpr DWORD DSBCAPS_GLOBALFOCUS         = 0x00008000;
inline constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;

// Lock and play flags.
inline constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;
inline constexpr DWORD DSBPLAY_LOOPING      = 0x00000001;

inline constexpr WORD WAVE_FORMAT_PCM = 1;

// The PCM format record: 18 bytes, packed, little-endian.
#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag;       // WAVE_FORMAT_PCM
    WORD nChannels;        // 2
    DWORD nSamplesPerSec;  // frames a second
    DWORD nAvgBytesPerSec; // nSamplesPerSec * nBlockAlign
    WORD nBlockAlign;      // bytes a frame
    WORD wBitsPerSample;   // bits a sample
    WORD cbSize;           // extra bytes after the record, 0
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18, "the format record is 18 bytes");

// The buffer description in its first published form (no 3D algorithm): 20 bytes on 32-bit
// Windows, 24 on 64-bit, where the format pointer is 8 bytes and aligned to 8.
struct DSBUFFERDESC {
    DWORD dwSize;              // sizeof(DSBUFFERDESC)
    DWORD dwFlags;             // DSBCAPS_*
    DWORD dwBufferBytes;       // 0 for the primary buffer
    DWORD dwReserved;          // 0
    WAVEFORMATEX* lpwfxFormat; // none for the primary buffer
};
static_assert(sizeof(DSBUFFERDESC) == 16 + sizeof(void*), "the first published buffer description");

struct IDirectSoundBuffer;

// IDirectSound, methods in published order.
struct IDirectSound {
    struct Vtbl {
        HRESULT(WINAPI* QueryInterface)(IDirectSound* self, const GUID& iid, void** object);
        ULONG(WINAPI* AddRef)(IDirectSound* self);
        ULONG(WINAPI* Release)(IDirectSound* self);
        HRESULT(WINAPI* CreateSoundBuffer)
        (IDirectSound* self, const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer);
        HRESULT(WINAPI* GetCaps)(IDirectSound* self, void* caps);
        HRESULT(WINAPI* DuplicateSoundBuffer)
        (IDirectSound* self, IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate);
        HRESULT(WINAPI* SetCooperativeLevel)(IDirectSound* self, HWND window, DWORD level);
        HRESULT(WINAPI* Compact)(IDirectSound* self);
        HRESULT(WINAPI* GetSpeakerConfig)(IDirectSound* self, DWORD* config);
        HRESULT(WINAPI* SetSpeakerConfig)(IDirectSound* self, DWORD config);
        HRESULT(WINAPI* Initialize)(IDirectSound* self, const GUID* device);
    };
    const Vtbl* vtbl;
};

// IDirectSoundBuffer, methods in published order.
struct IDirectSoundBuffer {
    struct Vtbl {
        HRESULT(WINAPI* QueryInterface)(IDirectSoundBuffer* self, const GUID& iid, void** object);
        ULONG(WINAPI* AddRef)(IDirectSoundBuffer* self);
        ULONG(WINAPI* Release)(IDirectSoundBuffer* self);
        HRESULT(WINAPI* GetCaps)(IDirectSoundBuffer* self, void* caps);
        HRESULT(WINAPI* GetCurrentPosition)(IDirectSoundBuffer* self, DWORD* play, DWORD* write);
        HRESULT(WINAPI* GetFormat)
        (IDirectSoundBuffer* self, WAVEFORMATEX* format, DWORD bytes, DWORD* written);
        HRESULT(WINAPI* GetVolume)(IDirectSoundBuffer* self, LONG* volume);
        HRESULT(WINAPI* GetPan)(IDirectSoundBuffer* self, LONG* pan);
        HRESULT(WINAPI* GetFrequency)(IDirectSoundBuffer* self, DWORD* frequency);
        HRESULT(WINAPI* GetStatus)(IDirectSoundBuffer* self, DWORD* status);
        HRESULT(WINAPI* Initialize)(IDirectSoundBuffer* self, IDirectSound* device, const DSBUFFERDESC* desc);
        HRESULT(WINAPI* Lock)
        (IDirectSoundBuffer* self, DWORD offset, DWORD bytes, void** region1, DWORD* region1Bytes,
         void** region2, DWORD* region2Bytes, DWORD flags);
        HRESULT(WINAPI* Play)(IDirectSoundBuffer* self, DWORD reserved, DWORD priority, DWORD flags);
        HRESULT(WINAPI* SetCurrentPosition)(IDirectSoundBuffer* self, DWORD position);
        HRESULT(WINAPI* SetFormat)(IDirectSoundBuffer* self, const WAVEFORMATEX* format);
        HRESULT(WINAPI* SetVolume)(IDirectSoundBuffer* self, LONG volume);
        HRESULT(WINAPI* SetPan)(IDirectSoundBuffer* self, LONG pan);
        HRESULT(WINAPI* SetFrequency)(IDirectSoundBuffer* self, DWORD frequency);
        HRESULT(WINAPI* Stop)(IDirectSoundBuffer* self);
        HRESULT(WINAPI* Unlock)
        (IDirectSoundBuffer* self, void* region1, DWORD region1Bytes, void* region2, DWORD region2Bytes);
        HRESULT(WINAPI* Restore)(IDirectSoundBuffer* self);
    };
    const Vtbl* vtbl;
};

// The library's entry "DirectSoundCreate": device (none = the default one), the new object, outer.
using DirectSoundCreateProc = HRESULT(WINAPI*)(const GUID* device, IDirectSound** object, void* outer);

} // namespace dsound
