// The song image from its score and recipes: the score copied, then every instrument's sample
// synthesised into the sample block, the running sums of the delta coding carried from sample to
// sample of each width.
#include "music/SynthSong.h"

#include "music/ModuleFormat.h"
#include "music/Synth.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t HeaderFlagsAt = 26; // the header's 16-bit flags, as the loader reads them

// Bytes of the sample block: each sample's end + 1 values, one byte or two each.
uint64_t sampleBlockBytes(const SynthSong& song) {
    uint64_t bytes = 0;
    for (uint32_t n = 0; n < song.instrumentCount; ++n) {
        const SynthInstrument& ins = song.instruments[n];
        bytes += (static_cast<uint64_t>(ins.end) + 1) * (ins.sixteenBit ? 2 : 1);
    }
    return bytes;
}

} // namespace

bool SynthSongImage(const SynthSong& song, uint8_t* image) {
    if (song.scoreBytes < ModuleHeaderBytes || song.scoreBytes + sampleBlockBytes(song) != song.imageBytes) {
        return false;
    }
    std::memcpy(image, song.score, song.scoreBytes);
    const bool deltaCoded = (ReadU16(song.score + HeaderFlagsAt) & ModuleFlagDeltaSamples) != 0;

    // Work room for the longest sample.
    size_t mostValues = 0;
    for (uint32_t n = 0; n < song.instrumentCount; ++n) {
        const size_t values = static_cast<size_t>(song.instruments[n].end) + 1;
        mostValues            = values > mostValues ? values : mostValues;
    }
    auto* values = static_cast<int16_t*>(std::malloc(mostValues * sizeof(int16_t)));
    auto* work   = static_cast<double*>(std::malloc(4 * mostValues * sizeof(double)));
    bool made    = values != nullptr && work != nullptr;

    // The 8-bit samples from the block's start, the 16-bit ones after them all.
    uint64_t bytes8 = 0;
    for (uint32_t n = 0; n < song.instrumentCount; ++n) {
        bytes8 += song.instruments[n].sixteenBit ? 0 : static_cast<uint64_t>(song.instruments[n].end) + 1;
    }
    uint8_t* at8   = image + song.scoreBytes;
    uint8_t* at16  = at8 + bytes8;
    uint8_t sum8   = 0;
    uint16_t sum16 = 0;
    for (uint32_t n = 0; made && n < song.instrumentCount; ++n) {
        const SynthInstrument& ins = song.instruments[n];
        made                       = SynthSample(ins, song.tuningHz, work, values) == SynthMade;
        for (uint32_t i = 0; made && i <= ins.end; ++i) {
            if (!ins.sixteenBit) {
                const uint8_t value = static_cast<uint8_t>(values[i]);
                *at8++              = deltaCoded ? static_cast<uint8_t>(value - sum8) : value;
                sum8                = value;
            } else {
                const uint16_t value  = static_cast<uint16_t>(values[i]);
                const uint16_t stored = deltaCoded ? static_cast<uint16_t>(value - sum16) : value;
                *at16++               = static_cast<uint8_t>(stored & 0xFF);
                *at16++               = static_cast<uint8_t>(stored >> 8);
                sum16                 = value;
            }
        }
    }
    std::free(values);
    std::free(work);
    return made;
}
