// Writes QXM song images from a compact description: header settings, order list, instruments with
// their envelopes, auto-vibrato and sample headers and values, and patterns as rows of entries.
//
// Use: fill a ModuleDescription and call WriteModule; the result is a complete image that
// PlayerLoad accepts when the description is well formed. The image is laid out as
//   10,064-byte header | instrument records (256 bytes + 16 per sample each) | patterns | samples
// and its three offset tables are filled from that layout. The sample block holds every 8-bit
// sample's values first, then every 16-bit sample's values, each sample in the order it appears
// (instrument 1's samples first); sample k of that order gets dataIndex k and sampleTable entry k.
// When flags bit 2 is set the block is written delta-coded (two running sums, 8-bit then 16-bit).
//
// The writer copies the description as it stands and checks nothing: it will write an image with
// an entry for a channel at or beyond channelCount or a loop outside its sample if asked to, so
// tests can build malformed images. CheckModuleDescription reports the usual mistakes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One envelope point: ticks to the next point (at least 1 before the last point), value 0..64.
struct WriterEnvelopePoint {
    uint16_t ticks = 0;
    uint16_t value = 0;
};

// A volume or panning envelope. last = 0 means no envelope (the player then reads point 0's value:
// 64 for volume, 32 for panning, which the defaults give).
struct WriterEnvelope {
    uint8_t last      = 0;   // index of the last point, 0..11
    uint8_t sustain   = 255; // sustain point index, 255 = none
    uint8_t loopStart = 0;   // loop start point index
    uint8_t loopEnd   = 255; // loop end point index, 255 = no loop
    std::array<WriterEnvelopePoint, 12> points{};
};

// Sample flag bits, as the image stores them.
constexpr uint8_t WriterSample16Bit = 4; // values are signed 16-bit (else signed 8-bit)
constexpr uint8_t WriterSampleLoop  = 8; // forward loop from loopStart to end
constexpr uint8_t WriterSamplePingPong =
    16; // ping-pong loop (written together with WriterSampleLoop by habit)

// One sample: its header fields and its values. An 8-bit sample's values must lie in -128..127
// (they are stored modulo 256). values should hold end + 1 values (the player reads one past the
// last position it plays).
struct WriterSample {
    uint32_t loopStart    = 0;   // sample values
    uint32_t end          = 0;   // loop end when looped, else length, in sample values
    uint8_t flags         = 0;   // WriterSample16Bit | WriterSampleLoop | WriterSamplePingPong
    uint8_t defaultVolume = 64;  // 0..64
    uint8_t defaultPan    = 128; // 0 = left .. 255 = right
    int16_t transpose     = 0;   // 1/256 semitone, positive = higher
    std::vector<int16_t> values;
};

// One instrument: note-to-sample map, fade-out, auto-vibrato, envelopes and samples.
struct WriterInstrument {
    std::array<uint8_t, 96> noteSample{}; // for notes 1..96, index into samples
    uint16_t fadeout     = 0;             // subtracted from the fade volume (32768 = full) per tick
    uint8_t autoVibType  = 0;             // 0 = sine, 1..3 = none
    uint8_t autoVibSweep = 0;             // ticks to full depth, 0..127
    uint8_t autoVibDepth = 0;             // 0..15
    uint8_t autoVibRate  = 0;             // wave positions per tick (256 a cycle)
    WriterEnvelope volumeEnvelope{0, 255, 0, 255, {{{0, 64}}}};
    WriterEnvelope panEnvelope{0, 255, 0, 255, {{{0, 32}}}};
    std::vector<WriterSample> samples;
};

// One pattern entry. Fields that are 0 are left out of the image, as the player reads absent
// fields as 0; an entry whose fields are all 0 is still written (with note and instrument bytes
// 0), since an entry for a channel ends that channel's volume-column command.
struct WriterEntry {
    uint8_t channel    = 0; // 0..31
    uint8_t note       = 0; // 0 = none, 1..96, 97 = key off
    uint8_t instrument = 0; // 0 = none, 1..instrumentCount
    uint8_t volume     = 0; // volume-column byte (command in the high nibble)
    uint8_t effect     = 0; // 0..51
    uint8_t param      = 0; // effect parameter
};

// One pattern: rowCount rows; rows[r] holds the entries of row r (any order; the writer sorts them
// by channel). Rows beyond rows.size() are empty.
struct WriterPattern {
    uint32_t rowCount = 64;
    std::vector<std::vector<WriterEntry>> rows;
};

// The whole song.
struct ModuleDescription {
    uint32_t restartOrder = 0;
    uint32_t channelCount = 8;   // 1..32
    uint8_t initialSpeed  = 6;   // ticks per row
    uint8_t initialTempo  = 125; // 2.5 * 44100 / tempo frames per tick
    uint16_t flags        = 0;   // bit 1: keep channel pan on a new instrument; bit 2: delta-code
    int32_t periodMin     = -18432;
    int32_t periodMax     = 24576;
    std::array<uint8_t, 32> channelPan{128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
                                       128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
                                       128, 128, 128, 128, 128, 128, 128, 128, 128, 128};
    std::vector<uint8_t> orders;               // order list bytes written (at most 256); pattern numbers
    uint32_t orderCount      = 0;              // orders played; 0 = orders.size()
    uint32_t instrumentCount = 0;              // highest valid instrument number; 0 = instruments.size()
    std::vector<WriterInstrument> instruments; // instrument n is instruments[n - 1]
    std::vector<WriterPattern> patterns;       // pattern p is patterns[p]
};

// Header layout and record sizes of the image.
constexpr uint32_t WriterHeaderBytes           = 10064;
constexpr uint32_t WriterInstrumentRecordBytes = 256;
constexpr uint32_t WriterSampleHeaderBytes     = 16;
constexpr uint32_t WriterInstrumentTableOffset = 336;  // 128 x 32-bit offsets
constexpr uint32_t WriterPatternTableOffset    = 848;  // 256 x 32-bit offsets
constexpr uint32_t WriterSampleTableOffset     = 1872; // 2048 x 32-bit offsets

// The whole image, laid out as above; nothing is checked (see CheckModuleDescription).
std::vector<uint8_t> WriteModule(const ModuleDescription& song);

// Describes the first mistake found in a description (entries for channels at or beyond
// channelCount, two entries for one channel in a row, instruments, samples or patterns out of
// range, loops outside their samples, too few sample values, envelope indices past the points),
// or returns an empty string when there is none.
std::string CheckModuleDescription(const ModuleDescription& song);

// Little-endian access to an image, for tools and tests that inspect or patch one.
uint32_t ReadImageU32(const std::vector<uint8_t>& image, uint32_t offset);
void WriteImageU32(std::vector<uint8_t>& image, uint32_t offset, uint32_t value);
