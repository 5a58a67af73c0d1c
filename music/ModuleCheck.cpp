// Checks a QXM image before the loader uses it: header limits, the played orders and the patterns
// they name (walked row by row), the instruments those patterns name, their sample headers and the
// sample data each reachable sample plays, all within the image's bytes.
#include "music/ModuleCheck.h"

#include "music/ModuleFormat.h"

namespace {

// The bounds of the image and of its sample block, in bytes from the image's start.
struct ImageBounds {
    const uint8_t* image;
    uint64_t size;
    uint64_t blockStart;
    uint64_t blockEnd;
};

bool inside(const ImageBounds& b, uint64_t offset, uint64_t bytes) {
    return offset <= b.size && bytes <= b.size - offset;
}

// Whether the bytes from start up to end share any byte with the sample block.
bool overlapsBlock(const ImageBounds& b, uint64_t start, uint64_t end) {
    return start < b.blockEnd && b.blockStart < end;
}

uint32_t tableEntry(const uint8_t* image, uint32_t tableOffset, uint32_t index) {
    return ReadU32(image + tableOffset + 4 * index);
}

// Walks a pattern's rows; marks the instruments its entries name and gives the offset just past
// its last row. Null when it is well formed.
const char* checkPattern(const ImageBounds& b, uint32_t offset, uint32_t channelCount,
                         uint32_t instrumentCount, bool* instrumentUsed, uint64_t* patternEnd) {
    if (offset < ModuleHeaderBytes || !inside(b, offset, 4))
        return "a played order names a pattern whose offset lies outside the image";
    const uint32_t rows = ReadU32(b.image + offset);
    if (rows == 0)
        return "a played pattern has no rows";
    if (rows > b.size - offset - 4)
        return "a pattern's rows run past the end of the image"; // every row takes at least its zero byte
    uint64_t at = offset + 4;
    for (uint32_t r = 0; r < rows; ++r) {
        int32_t lastChannel = -1;
        for (;;) {
            if (at >= b.size)
                return "a pattern's rows run past the end of the image";
            const uint8_t head = b.image[at++];
            if (head == 0)
                break;
            const int32_t channel = head & EntryChannelMask;
            if (static_cast<uint32_t>(channel) >= channelCount)
                return "a pattern entry names a channel at or beyond channelCount";
            if (channel <= lastChannel)
                return "a pattern row's entries are not in ascending channel order";
            lastChannel          = channel;
            const uint64_t bytes = EntryBytes(head);
            if (!inside(b, at, bytes))
                return "a pattern's rows run past the end of the image";
            if (head & EntryHasNote) {
                const uint8_t note       = b.image[at];
                const uint8_t instrument = b.image[at + 1];
                if (note > NoteKeyOff)
                    return "a pattern entry holds a note above 97";
                if (instrument != 0 && instrument <= instrumentCount)
                    instrumentUsed[instrument] = true;
            }
            at += bytes;
        }
    }
    *patternEnd = at;
    return nullptr;
}

const char* checkEnvelope(uint8_t last, uint8_t loopStart, uint8_t loopEnd, const EnvelopePoint* points) {
    if (last >= ModuleEnvelopePoints)
        return "an instrument's envelope names a last point beyond its 12 points";
    for (uint32_t q = 0; q < last; ++q)
        if (points[q].ticks == 0)
            return "an instrument's envelope has a point of 0 ticks before its last";
    if (loopEnd < last && loopStart > last)
        return "an instrument's envelope loops back to a point beyond its last";
    return nullptr;
}

const char* checkSample(const ImageBounds& b, const SampleHeader& h) {
    const uint16_t dataIndex = h.dataIndex;
    if (dataIndex >= ModuleSampleSlots)
        return "a sample's dataIndex lies beyond the sample table";
    const uint64_t offset    = tableEntry(b.image, ModuleSampleTableAt, dataIndex);
    const uint64_t valueSize = (h.sampleFlags & SampleFlagWide) ? 2 : 1;
    const uint32_t end       = h.end;
    const uint32_t loopStart = h.loopStart;
    const bool looped        = (h.sampleFlags & (SampleFlagLooped | SampleFlagPingPong)) != 0;
    // Positions are 32.32 fixed point with a signed 32-bit whole part, and a run's last step may
    // pass the bound by up to 64 values before the sample turns, wraps or stops.
    if (end > 0x7FFFFFFF - 64)
        return "a sample's end is beyond the player's position range (2^31 - 65 values)";
    if (looped && loopStart >= end)
        return "a looped sample's loopStart is not below its end";
    if (offset < b.blockStart || offset > b.blockEnd ||
        (static_cast<uint64_t>(end) + 1) * valueSize > b.blockEnd - offset)
        return "a sample's data (end + 1 values) lies outside the sample block";
    return nullptr;
}

} // namespace

const char* CheckModuleImage(const uint8_t* image, uint32_t imageSize) {
    if (imageSize < 4 || image[0] != 'Q' || image[1] != 'X' || image[2] != 'M' || image[3] != 0)
        return "the image does not begin with the magic \"QXM\\0\"";
    if (imageSize < ModuleHeaderBytes)
        return "the image is shorter than its header";
    const uint32_t orderCount       = ReadU32(image + 4);
    const uint32_t restartOrder     = ReadU32(image + 8);
    const uint32_t channelCount     = ReadU32(image + 12);
    const uint32_t instrumentCount  = ReadU32(image + 20);
    const uint8_t initialSpeed      = image[24];
    const uint8_t initialTempo      = image[25];
    const uint32_t sampleDataOffset = ReadU32(image + 28);
    const uint64_t count8           = ReadU32(image + 32);
    const uint64_t count16          = ReadU32(image + 36);
    if (channelCount < 1 || channelCount > 32)
        return "channelCount is not 1 to 32";
    if (initialSpeed == 0)
        return "the initial speed is 0";
    if (initialTempo == 0)
        return "the initial tempo is 0";
    if (orderCount < 1 || orderCount > 256)
        return "orderCount is not 1 to 256";
    if (restartOrder >= orderCount)
        return "restartOrder is not a played order";
    if (instrumentCount > ModuleInstrumentSlots)
        return "instrumentCount is above 128";
    // Periods are 16-bit values (note periods, the frequency tables' index): limits beyond that
    // range mean nothing, and within it every effect's period sum stays far inside 32 bits.
    const auto periodMin = static_cast<int32_t>(ReadU32(image + 40));
    const auto periodMax = static_cast<int32_t>(ReadU32(image + 44));
    if (periodMin < -32768 || periodMin > 32767 || periodMax < -32768 || periodMax > 32767)
        return "the period limits (periodMin, periodMax) are not within -32768 to 32767";
    if (periodMin > periodMax)
        return "periodMin is above periodMax";

    ImageBounds b{image, imageSize, sampleDataOffset, 0};
    if (sampleDataOffset < ModuleHeaderBytes || !inside(b, sampleDataOffset, count8 + 2 * count16))
        return "the sample block lies outside the image";
    b.blockEnd = sampleDataOffset + count8 + 2 * count16;
    // The load decodes a delta-coded block in place after these checks: nothing checked may lie
    // in it, or the decoding would rewrite what was found well formed.
    const bool deltaCoded = (ReadU16(image + 26) & ModuleFlagDeltaSamples) != 0;

    bool instrumentUsed[ModuleInstrumentSlots + 1] = {};
    bool patternChecked[ModulePatternSlots]        = {};
    for (uint32_t o = 0; o < orderCount; ++o) {
        const uint8_t pattern = image[80 + o];
        if (patternChecked[pattern])
            continue;
        const uint32_t offset = tableEntry(image, ModulePatternTableAt, pattern);
        if (offset == 0)
            return "a played order names a pattern that does not exist";
        uint64_t patternEnd = 0;
        if (const char* fault =
                checkPattern(b, offset, channelCount, instrumentCount, instrumentUsed, &patternEnd))
            return fault;
        if (deltaCoded && overlapsBlock(b, offset, patternEnd))
            return "a played pattern lies inside the delta-coded sample block";
        patternChecked[pattern] = true;
    }

    for (uint32_t n = 1; n <= instrumentCount; ++n) {
        if (!instrumentUsed[n])
            continue;
        const uint32_t offset = tableEntry(image, ModuleInstrumentTableAt, n - 1);
        if (offset < ModuleHeaderBytes || !inside(b, offset, sizeof(InstrumentRecord)))
            return "an instrument that a pattern names lies outside the image";
        const auto* record     = reinterpret_cast<const InstrumentRecord*>(image + offset);
        const uint64_t samples = record->sampleCount;
        if (!inside(b, offset + uint64_t{sizeof(InstrumentRecord)}, samples * sizeof(SampleHeader)))
            return "an instrument's sample headers lie outside the image";
        if (deltaCoded &&
            overlapsBlock(b, offset, offset + sizeof(InstrumentRecord) + samples * sizeof(SampleHeader)))
            return "an instrument lies inside the delta-coded sample block";
        if (record->autoVibType > 3)
            return "an instrument's auto-vibrato type is above 3";
        if (const char* fault = checkEnvelope(record->volEnvLast, record->volEnvLoopStart,
                                              record->volEnvLoopEnd, record->volEnv))
            return fault;
        if (const char* fault = checkEnvelope(record->panEnvLast, record->panEnvLoopStart,
                                              record->panEnvLoopEnd, record->panEnv))
            return fault;
        // Only the samples that some note maps to can play.
        for (uint32_t note = 0; note < 96; ++note) {
            const uint32_t s = record->noteSample[note];
            if (s >= samples)
                continue;
            if (const char* fault = checkSample(b, InstrumentSamples(record)[s]))
                return fault;
        }
    }
    return nullptr;
}
