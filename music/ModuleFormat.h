// The QXM image's records as they lie in the image: the instrument record, its envelope points and
// sample headers, and the fixed places of the header. All values are little-endian and records
// sit at any byte offset, so they are declared packed.
#pragma once

#include <cstdint>
#include <cstring>

constexpr uint32_t ModuleHeaderBytes       = 10064; // the fixed header at offset 0
constexpr uint32_t ModuleInstrumentTableAt = 336;   // 128 x 32-bit offsets, instrument n at n - 1
constexpr uint32_t ModulePatternTableAt    = 848;   // 256 x 32-bit offsets by pattern number
constexpr uint32_t ModuleSampleTableAt     = 1872;  // 2048 x 32-bit offsets by dataIndex
constexpr uint32_t ModuleInstrumentSlots   = 128;
constexpr uint32_t ModulePatternSlots      = 256;
constexpr uint32_t ModuleSampleSlots       = 2048;
constexpr uint32_t ModuleEnvelopePoints    = 12;

// Header flag bits.
constexpr uint16_t ModuleFlagKeepChannelPan = 2; // a new instrument does not set the pan from defaultPan
constexpr uint16_t ModuleFlagDeltaSamples   = 4; // the sample block is delta-coded

// Sample flag bits (SampleHeader::sampleFlags and Channel::sampleFlags).
constexpr uint8_t SampleFlagWide      = 4;  // signed 16-bit values (else signed 8-bit)
constexpr uint8_t SampleFlagLooped    = 8;  // forward loop
constexpr uint8_t SampleFlagPingPong  = 16; // ping-pong loop
constexpr uint8_t SampleFlagBackwards = 32; // mixer: moving backwards through a ping-pong loop

// Pattern entry head byte.
constexpr uint8_t EntryChannelMask = 31;
constexpr uint8_t EntryHasNote     = 32;  // note and instrument bytes follow
constexpr uint8_t EntryHasVolume   = 64;  // volume byte follows
constexpr uint8_t EntryHasEffect   = 128; // effect and parameter bytes follow

// Bytes of a pattern entry after its head byte.
constexpr uint32_t EntryBytes(uint8_t head) {
    return ((head & EntryHasNote) ? 2u : 0u) + ((head & EntryHasVolume) ? 1u : 0u) +
           ((head & EntryHasEffect) ? 2u : 0u);
}

constexpr uint8_t NoteKeyOff  = 97;
constexpr uint8_t EffectNone  = 255;
constexpr uint8_t EffectSlots = 52;

#pragma pack(push, 1)

struct EnvelopePoint {
    uint16_t ticks; // ticks from this point to the next (unused on the last point)
    uint16_t value; // 0..64
};

struct SampleHeader {
    uint32_t loopStart;    // sample values
    uint32_t end;          // loop end when looped, else length; sample values
    uint8_t sampleFlags;   // SampleFlagWide | SampleFlagLooped | SampleFlagPingPong
    uint8_t defaultVolume; // 0..64
    uint8_t defaultPan;    // 0 = left .. 255 = right
    int16_t transpose;     // 1/256 semitone, positive = higher
    uint16_t dataIndex;    // index into sampleTable
    uint8_t reserved;
};

struct InstrumentRecord {
    uint32_t sampleCount;    // SampleHeader records that follow the 256 bytes
    uint8_t noteSample[96];  // notes 1..96: index of the sample that plays the note
    uint16_t fadeout;        // subtracted from the fade volume (32768 = full) per released tick
    uint8_t autoVibType;     // wave page: 0 = sine, 1..3 = zero pages
    uint8_t autoVibSweep;    // ticks to full depth, 0 = at once
    uint8_t autoVibDepth;    // 0..15
    uint8_t autoVibRate;     // wave positions per tick, 256 a cycle
    uint8_t volEnvLast;      // last point index; 0 = no volume envelope
    uint8_t volEnvSustain;   // 255 = none
    uint8_t volEnvLoopStart; // loop start point index
    uint8_t volEnvLoopEnd;   // 255 = no loop
    EnvelopePoint volEnv[ModuleEnvelopePoints];
    uint8_t panEnvLast;
    uint8_t panEnvSustain;
    uint8_t panEnvLoopStart;
    uint8_t panEnvLoopEnd;
    EnvelopePoint panEnv[ModuleEnvelopePoints];
    uint8_t reserved[46];
    // SampleHeader samples[sampleCount] follow here.
};

#pragma pack(pop)

static_assert(sizeof(EnvelopePoint) == 4);
static_assert(sizeof(SampleHeader) == 16);
static_assert(sizeof(InstrumentRecord) == 256);

// The sample headers that follow an instrument record.
inline const SampleHeader* InstrumentSamples(const InstrumentRecord* record) {
    return reinterpret_cast<const SampleHeader*>(reinterpret_cast<const uint8_t*>(record) +
                                                 sizeof(InstrumentRecord));
}

// Reads a little-endian value at any byte address.
inline uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
