// A reader of QXM song images for the tools and tests: the header, the order list, every pattern's
// rows and every instrument with its sample headers and decoded sample values. It reads a copy
// and never changes the image; it checks that everything it reads lies inside the image.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct ImageEntry {
    uint8_t channel = 0, note = 0, instrument = 0, volume = 0, effect = 0, param = 0;
    uint8_t head = 0; // which fields were present (EntryHasNote, EntryHasVolume, EntryHasEffect)
};

struct ImagePattern {
    uint32_t offset   = 0; // of the pattern in the image
    uint32_t rowCount = 0;
    std::vector<std::vector<ImageEntry>> rows;
};

struct ImageEnvelope {
    uint8_t last = 0, sustain = 0, loopStart = 0, loopEnd = 0;
    std::array<uint16_t, 12> ticks{}, values{};
};

struct ImageSample {
    uint32_t loopStart = 0, end = 0;
    uint8_t flags = 0, defaultVolume = 0, defaultPan = 0;
    int16_t transpose   = 0;
    uint16_t dataIndex  = 0;
    uint32_t dataOffset = 0;     // sampleTable entry
    std::vector<int16_t> values; // decoded, from the data offset up to the next sample or the block's end
};

struct ImageInstrument {
    uint32_t offset = 0;
    std::array<uint8_t, 96> noteSample{};
    uint16_t fadeout    = 0;
    uint8_t autoVibType = 0, autoVibSweep = 0, autoVibDepth = 0, autoVibRate = 0;
    ImageEnvelope volumeEnvelope, panEnvelope;
    std::vector<ImageSample> samples;
};

struct ImageView {
    uint32_t size       = 0;
    uint32_t orderCount = 0, restartOrder = 0, channelCount = 0, patternCount = 0, instrumentCount = 0;
    uint8_t speed = 0, tempo = 0;
    uint16_t flags            = 0;
    uint32_t sampleDataOffset = 0, sampleCount8 = 0, sampleCount16 = 0;
    int32_t periodMin = 0, periodMax = 0;
    std::array<uint8_t, 32> channelPan{};
    std::array<uint8_t, 256> orders{};
    std::vector<ImagePattern> patterns;       // index = pattern number, for 0..patternCount - 1
    std::vector<ImageInstrument> instruments; // instrument n at index n - 1
};

// Reads an image; false with a reason when it is not a QXM image or reaches outside itself.
bool ReadImage(const std::vector<uint8_t>& image, ImageView& view, std::string& error);
