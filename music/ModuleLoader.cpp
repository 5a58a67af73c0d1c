// Loads a QXM song image into the player record: checks it, copies its header with the offset
// tables turned into addresses, decodes delta-coded sample data in place and builds the wave table.
#include "music/ModuleCheck.h"
#include "music/ModuleFormat.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"

#include <cstring>

ModulePlayer* activePlayer = nullptr;

namespace {

const char* loadError = "no song has been loaded";

// A quarter of the sine wave: 64 * sin(2 * pi * i / 256) to the nearest integer, i = 0..63.
// clang-format off
constexpr int8_t QuarterSine[64] = {
     0,  2,  3,  5,  6,  8,  9, 11, 12, 14, 16, 17, 19, 20, 22, 23,
    24, 26, 27, 29, 30, 32, 33, 34, 36, 37, 38, 39, 41, 42, 43, 44,
    45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 56, 57, 58, 59,
    59, 60, 60, 61, 61, 62, 62, 62, 63, 63, 63, 64, 64, 64, 64, 64,
};
// clang-format on

void buildWaveTable(int8_t (&page)[256]) {
    for (int i = 0; i < 64; ++i)
        page[i] = QuarterSine[i];
    page[64] = 64;
    for (int i = 65; i < 128; ++i)
        page[i] = QuarterSine[128 - i];
    for (int i = 128; i < 256; ++i)
        page[i] = static_cast<int8_t>(-page[i - 128]);
}

// Decodes the delta-coded sample block in place: two running sums, modulo 256 over the 8-bit
// values and then modulo 65536 over the 16-bit values, each starting from 0.
void decodeSamples(uint8_t* block, uint32_t count8, uint32_t count16) {
    uint8_t sum8 = 0;
    for (uint32_t i = 0; i < count8; ++i) {
        sum8     = static_cast<uint8_t>(sum8 + block[i]);
        block[i] = sum8;
    }
    uint8_t* wide  = block + count8;
    uint16_t sum16 = 0;
    for (uint32_t i = 0; i < count16; ++i) {
        sum16           = static_cast<uint16_t>(sum16 + ReadU16(wide + 2 * i));
        wide[2 * i]     = static_cast<uint8_t>(sum16 & 0xFF);
        wide[2 * i + 1] = static_cast<uint8_t>(sum16 >> 8);
    }
}

// The address of an offset table's entry: inside the image, or the image's first byte for an
// entry that names nothing or lies beyond the image (the checks proved that nothing plays those;
// an address past the image would not even be valid to form).
const uint8_t* relocate(const uint8_t* image, uint32_t imageSize, uint32_t tableAt, uint32_t index) {
    const uint32_t offset = ReadU32(image + tableAt + 4 * index);
    return offset < imageSize ? image + offset : image;
}

void copyHeader(const uint8_t* image, uint32_t imageSize, ModuleHeader& h) {
    std::memcpy(h.magic, image, 4);
    h.orderCount       = ReadU32(image + 4);
    h.restartOrder     = ReadU32(image + 8);
    h.channelCount     = ReadU32(image + 12);
    h.patternCount     = ReadU32(image + 16);
    h.instrumentCount  = ReadU32(image + 20);
    h.initialSpeed     = image[24];
    h.initialTempo     = image[25];
    h.flags            = ReadU16(image + 26);
    h.sampleDataOffset = ReadU32(image + 28);
    h.sampleCount8     = ReadU32(image + 32);
    h.sampleCount16    = ReadU32(image + 36);
    h.periodMin        = static_cast<int32_t>(ReadU32(image + 40));
    h.periodMax        = static_cast<int32_t>(ReadU32(image + 44));
    std::memcpy(h.channelPan, image + 48, sizeof h.channelPan);
    std::memcpy(h.orders, image + 80, sizeof h.orders);
    // Relocate: every table entry, zero ones included, becomes an address inside the image.
    for (uint32_t i = 0; i < ModuleInstrumentSlots; ++i)
        h.instrumentTable[i] = relocate(image, imageSize, ModuleInstrumentTableAt, i);
    for (uint32_t i = 0; i < ModulePatternSlots; ++i)
        h.patternTable[i] = relocate(image, imageSize, ModulePatternTableAt, i);
    for (uint32_t i = 0; i < ModuleSampleSlots; ++i)
        h.sampleTable[i] = relocate(image, imageSize, ModuleSampleTableAt, i);
}

} // namespace

void PlayerLoad(uint8_t* image, uint32_t imageSize, ModulePlayer* record) {
    activePlayer    = record;
    ModulePlayer& p = *record;
    // Clear the song, position and channel fields (the record is plain data).
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    p.masterVolume = 64;

    loadError = image ? CheckModuleImage(image, imageSize) : "there is no image";
    if (loadError == nullptr) {
        copyHeader(image, imageSize, p.header);
        if (p.header.flags & ModuleFlagDeltaSamples) {
            // Clear the bit in the image first, so that a second load does not decode again.
            const uint16_t cleared = static_cast<uint16_t>(p.header.flags & ~ModuleFlagDeltaSamples);
            image[26]              = static_cast<uint8_t>(cleared & 0xFF);
            image[27]              = static_cast<uint8_t>(cleared >> 8);
            decodeSamples(image + p.header.sampleDataOffset, p.header.sampleCount8, p.header.sampleCount16);
        }
        buildWaveTable(p.waveTable[0]);
        p.loaded = 1;
    }
    StorePlaying(p, 0);
}

const char* PlayerLoadError() {
    return loadError;
}
