// The player record: the loaded song's header (its tables turned into addresses), the song
// position, the 32 channels, the wave table and the mixer's counters. There is one per process;
// PlayerLoad records it and every player operation works on it.
#pragma once

#include "music/Channel.h"
#include "music/SongPos.h"

#include <cstdint>

constexpr uint32_t ChannelSlots = 32;

// The image's header as the player keeps it: the same fields, with the three offset tables turned
// into addresses inside the image (entries that name nothing address the image's first byte).
struct ModuleHeader {
    uint8_t magic[4];                 // "QXM" and a zero byte
    uint32_t orderCount;              // orders played, 1..256
    uint32_t restartOrder;            // order at which playback continues after the last
    uint32_t channelCount;            // channels read from each row, 1..32
    uint32_t patternCount;            // informative
    uint32_t instrumentCount;         // highest valid instrument number
    uint8_t initialSpeed;             // ticks per row at start
    uint8_t initialTempo;             // tempo at start
    uint16_t flags;                   // ModuleFlagKeepChannelPan, ModuleFlagDeltaSamples
    uint32_t sampleDataOffset;        // bytes from the image's start
    uint32_t sampleCount8;            // 8-bit values in the sample block
    uint32_t sampleCount16;           // 16-bit values after them
    int32_t periodMin;                // lowest period effects may produce
    int32_t periodMax;                // highest period effects may produce
    uint8_t channelPan[ChannelSlots]; // initial pans, 0 = left .. 255 = right
    uint8_t orders[256];              // pattern number of each order
    const uint8_t* instrumentTable[128];
    const uint8_t* patternTable[256];
    const uint8_t* sampleTable[2048];
};

struct ModulePlayer {
    uint8_t songVolume;     // 0..64
    uint8_t masterVolume;   // 0..64; written by PlayerSetVolume from the frame thread
    uint8_t tick;           // tick counter within the row
    uint8_t speed;          // ticks per row
    uint8_t firstTick;      // 1 during the tick that read a new row
    uint32_t row;           // current row
    const uint8_t* rowData; // packed data of the next row to read
    uint32_t patternRows;   // row count of the current pattern
    uint32_t order;         // current order index
    int32_t nextOrder;      // order to go to at the next row boundary, -1 = none
    uint32_t nextRow;       // row at which that order begins
    uint8_t entryNote;      // the pattern entry being applied
    uint8_t entryInstrument;
    uint8_t entryVolume;
    uint8_t entryEffect;
    uint8_t entryParam;
    uint8_t delayedTrigger; // 1 while a delayed note is triggered
    uint32_t tempo;         // tick length = 2.5 * 44100 / tempo frames
    uint8_t portaNote;      // working flags of the note trigger
    uint8_t keyOff;
    ModuleHeader header;
    Channel channels[ChannelSlots];
    int8_t waveTable[4][256]; // page 0 a sine of amplitude 64, pages 1..3 zero
    int32_t framesLeft;       // frames still to produce in the current mix call
    uint32_t tickCountdown;   // 1/256 frame until the next tick
    // Shared with the frame thread, read and written only through the atomic helpers below.
    // position: order and row packed by SongPosPack, written at once by the tick after both are final.
    uint16_t position;
    uint8_t playing; // nonzero while playing
    uint8_t loaded;  // 1 when the last load found a song (a start without one stays stopped)
    // Nonzero: every order change returns to row 0 of the order playing (PlayerLoopOrder); written
    // by the frame thread, read by the tick.
    uint8_t loopOrder;
    // Bit c set: the mixer adds channel c at volume 0, its sample moving on as if heard
    // (PlayerMuteChannels). For the tools' composer's controls; the show never mutes. Written by the
    // frame thread, read by the mixer.
    uint32_t mutedChannels;
};

// The record PlayerLoad filled, or null before the first load.
extern ModulePlayer* activePlayer;

// Atomic load and store of one plain field through the compiler's atomic built-ins, with the
// memory order (__ATOMIC_ACQUIRE, __ATOMIC_RELEASE, __ATOMIC_RELAXED) fixed at compile time.
template <int Order, typename T> inline T LoadShared(const T& field) {
    static_assert(__atomic_always_lock_free(sizeof(T), nullptr) && alignof(T) == sizeof(T));
    return __atomic_load_n(&field, Order);
}
template <int Order, typename T> inline void StoreShared(T& field, T value) {
    static_assert(__atomic_always_lock_free(sizeof(T), nullptr) && alignof(T) == sizeof(T));
    __atomic_store_n(&field, value, Order);
}

// Atomic access to the fields the frame thread shares with the audio thread.
inline uint8_t LoadPlaying(ModulePlayer& p) {
    return LoadShared<__ATOMIC_ACQUIRE>(p.playing);
}
inline void StorePlaying(ModulePlayer& p, uint8_t value) {
    StoreShared<__ATOMIC_RELEASE>(p.playing, value);
}
inline void PublishPosition(ModulePlayer& p) {
    const SongPos position = {static_cast<int32_t>(p.order), static_cast<int32_t>(p.row)};
    StoreShared<__ATOMIC_RELEASE>(p.position, SongPosPack(position));
}
inline uint16_t LoadPosition(ModulePlayer& p) {
    return LoadShared<__ATOMIC_ACQUIRE>(p.position);
}
inline uint8_t LoadMasterVolume(ModulePlayer& p) {
    return LoadShared<__ATOMIC_RELAXED>(p.masterVolume);
}
inline void StoreMasterVolume(ModulePlayer& p, uint8_t volume) {
    StoreShared<__ATOMIC_RELAXED>(p.masterVolume, volume);
}
inline uint8_t LoadLoopOrder(ModulePlayer& p) {
    return LoadShared<__ATOMIC_RELAXED>(p.loopOrder);
}
inline void StoreLoopOrder(ModulePlayer& p, uint8_t loop) {
    StoreShared<__ATOMIC_RELAXED>(p.loopOrder, loop);
}
inline uint32_t LoadMutedChannels(ModulePlayer& p) {
    return LoadShared<__ATOMIC_RELAXED>(p.mutedChannels);
}
inline void StoreMutedChannels(ModulePlayer& p, uint32_t channels) {
    StoreShared<__ATOMIC_RELAXED>(p.mutedChannels, channels);
}
