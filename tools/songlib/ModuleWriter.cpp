// Writes QXM song images from a ModuleDescription: header, instrument records with their sample
// headers, packed patterns and the (optionally delta-coded) sample block, with the offset tables.
#include "tools/songlib/ModuleWriter.h"

#include "tools/common/LittleEndian.h"

#include <algorithm>

namespace {

// Offsets and counts in the image are 32 bits wide, so sizes are narrowed in this one place; it
// holds for images below 4 GiB.
uint32_t size32(size_t size) {
    return static_cast<uint32_t>(size);
}

// Fills 52 bytes: four index bytes, then 12 points of 4 bytes each, ticks before value. All 12
// points are written whatever last says, so the size is fixed and the fields of the instrument
// record never move. The bytes at offset must already exist in out.
void putEnvelope(std::vector<uint8_t>& out, uint32_t offset, const WriterEnvelope& envelope) {
    PutLe8(out, offset, envelope.last);
    PutLe8(out, offset + 1, envelope.sustain);
    PutLe8(out, offset + 2, envelope.loopStart);
    PutLe8(out, offset + 3, envelope.loopEnd);
    for (uint32_t i = 0; i < 12; ++i) {
        PutLe16(out, offset + 4 + 4 * i, envelope.points[i].ticks);
        PutLe16(out, offset + 6 + 4 * i, envelope.points[i].value);
    }
}

// Appends one pattern in its packed form: row count, then each row's entries and its zero byte.
void appendPattern(std::vector<uint8_t>& out, const WriterPattern& pattern) {
    const uint32_t start = size32(out.size());
    // The vector is grown first, as PutLe32 is given an offset inside it; the bytes after the
    // count are then appended one by one.
    out.resize(start + 4);
    PutLe32(out, start, pattern.rowCount);
    for (uint32_t r = 0; r < pattern.rowCount; ++r) {
        // Rows that the description leaves out at the end still get their zero byte below, so the
        // image holds exactly rowCount rows.
        if (r < pattern.rows.size()) {
            // Sorting works on a copy because the description is const. The sort is stable, so two
            // entries for one channel, which only an unchecked description can have, keep the
            // order they were given in.
            std::vector<WriterEntry> entries = pattern.rows[r];
            std::stable_sort(entries.begin(), entries.end(), [](const WriterEntry& a, const WriterEntry& b) {
                return a.channel < b.channel;
            });
            for (const WriterEntry& e : entries) {
                const bool hasVolume = e.volume != 0;
                const bool hasEffect = e.effect != 0 || e.param != 0;
                // An entry with nothing in it is written as a note entry, which sets bit 32. Every
                // entry's first byte therefore has at least one flag and is never 0, the value
                // that ends a row. Without this, an empty entry for channel 0 would read as the
                // end of its row.
                const bool hasNote   = e.note != 0 || e.instrument != 0 || (!hasVolume && !hasEffect);
                // The low five bits hold the channel and the top three tell which fields follow. A
                // volume of 80 alone on channel 2 gives the two bytes 66 (2 + 64) and 80; an empty
                // entry on channel 0 gives 32, 0, 0.
                out.push_back(static_cast<uint8_t>((e.channel & 31) | (hasNote ? 32 : 0) |
                                                   (hasVolume ? 64 : 0) | (hasEffect ? 128 : 0)));
                if (hasNote) {
                    out.push_back(e.note);
                    out.push_back(e.instrument);
                }
                if (hasVolume)
                    out.push_back(e.volume);
                if (hasEffect) {
                    out.push_back(e.effect);
                    out.push_back(e.param);
                }
            }
        }
        out.push_back(0);
    }
}

} // namespace

// Puts the lowest byte first whatever the byte order of the machine. Each byte is widened to
// unsigned before its shift, as a byte of 128 or more shifted by 24 would not fit a signed int.
// All four bytes from offset on must lie inside the image.
uint32_t ReadImageU32(const std::vector<uint8_t>& image, uint32_t offset) {
    return static_cast<uint32_t>(image[offset]) | static_cast<uint32_t>(image[offset + 1]) << 8 |
           static_cast<uint32_t>(image[offset + 2]) << 16 | static_cast<uint32_t>(image[offset + 3]) << 24;
}

void WriteImageU32(std::vector<uint8_t>& image, uint32_t offset, uint32_t value) {
    PutLe32(image, offset, value);
}

std::vector<uint8_t> WriteModule(const ModuleDescription& song) {
    // The header starts as zeros, so table entries for instruments, patterns and samples that do
    // not exist stay 0. Its later fields are patched in once the offsets are known.
    std::vector<uint8_t> out(WriterHeaderBytes, 0);

    // Header fields.
    out[0] = 'Q';
    out[1] = 'X';
    out[2] = 'M';
    out[3] = 0;
    // A count of 0 in the description means the length of the list. A smaller count leaves orders
    // in the image that are written but not played.
    PutLe32(out, 4, song.orderCount != 0 ? song.orderCount : size32(song.orders.size()));
    PutLe32(out, 8, song.restartOrder);
    PutLe32(out, 12, song.channelCount);
    PutLe32(out, 16, size32(song.patterns.size()));
    PutLe32(out, 20, song.instrumentCount != 0 ? song.instrumentCount : size32(song.instruments.size()));
    PutLe8(out, 24, song.initialSpeed);
    PutLe8(out, 25, song.initialTempo);
    PutLe16(out, 26, song.flags);
    // The cast keeps the bits of a negative limit, so a reader gets it back by treating the field
    // as signed.
    PutLe32(out, 40, static_cast<uint32_t>(song.periodMin));
    PutLe32(out, 44, static_cast<uint32_t>(song.periodMax));
    for (uint32_t c = 0; c < 32; ++c)
        PutLe8(out, 48 + c, song.channelPan[c]);
    // The limit of 256 keeps the list within bytes 80 to 335; one more would run into the
    // instrument table at 336.
    for (uint32_t o = 0; o < song.orders.size() && o < 256; ++o)
        PutLe8(out, 80 + o, song.orders[o]);

    // Sample numbering: every sample in instrument order gets the next dataIndex.
    struct SampleRef {
        // Points into the description, which stays unchanged for the whole call, so the sample
        // values need not be copied.
        const WriterSample* sample;
        uint32_t headerOffset;
    };
    std::vector<SampleRef> samples;

    // Instrument records with their sample headers.
    for (uint32_t n = 0; n < song.instruments.size() && n < 128; ++n) {
        const WriterInstrument& instrument = song.instruments[n];
        // Records are addressed by offset and not by pointer, because out may move in memory each
        // time it grows.
        const uint32_t base                = size32(out.size());
        // Record and sample headers are made in one step, filled with zeros. The fields below end
        // at byte 209 of the 256-byte record, and the rest stays 0.
        out.resize(base + WriterInstrumentRecordBytes +
                       WriterSampleHeaderBytes * size32(instrument.samples.size()),
                   0);
        PutLe32(out, WriterInstrumentTableOffset + 4 * n, base);
        PutLe32(out, base, size32(instrument.samples.size()));
        for (uint32_t i = 0; i < 96; ++i)
            PutLe8(out, base + 4 + i, instrument.noteSample[i]);
        PutLe16(out, base + 100, instrument.fadeout);
        PutLe8(out, base + 102, instrument.autoVibType);
        PutLe8(out, base + 103, instrument.autoVibSweep);
        PutLe8(out, base + 104, instrument.autoVibDepth);
        PutLe8(out, base + 105, instrument.autoVibRate);
        // The volume envelope takes bytes 106 to 157 and the panning envelope 158 to 209, each the
        // 52 bytes that putEnvelope writes.
        putEnvelope(out, base + 106, instrument.volumeEnvelope);
        putEnvelope(out, base + 158, instrument.panEnvelope);
        for (uint32_t s = 0; s < instrument.samples.size(); ++s) {
            const WriterSample& sample = instrument.samples[s];
            const uint32_t header      = base + WriterInstrumentRecordBytes + WriterSampleHeaderBytes * s;
            PutLe32(out, header, sample.loopStart);
            PutLe32(out, header + 4, sample.end);
            PutLe8(out, header + 8, sample.flags);
            PutLe8(out, header + 9, sample.defaultVolume);
            PutLe8(out, header + 10, sample.defaultPan);
            PutLe16(out, header + 11, static_cast<uint16_t>(sample.transpose));
            // The size of the list before the push is this sample's number, so the push must come
            // after. If instrument 1 has two samples, they get 0 and 1, and the first sample of
            // instrument 2 gets 2.
            PutLe16(out, header + 13, size32(samples.size()));
            samples.push_back({&sample, header});
        }
    }

    // Patterns.
    for (uint32_t p = 0; p < song.patterns.size() && p < 256; ++p) {
        // The offset is taken before the pattern is appended, while the end of out is still the
        // pattern's start.
        PutLe32(out, WriterPatternTableOffset + 4 * p, size32(out.size()));
        appendPattern(out, song.patterns[p]);
    }

    // Sample block: 8-bit samples first, then 16-bit ones.
    const uint32_t blockStart = size32(out.size());
    const bool deltaCoded     = (song.flags & 4) != 0;
    uint32_t count8 = 0, count16 = 0;
    // The two running sums are never reset between samples, so a reader has to decode each part of
    // the block from its start, in one go.
    uint8_t sum8   = 0;
    uint16_t sum16 = 0;
    // The first pass takes the 8-bit samples and the second the 16-bit ones. This changes only
    // where the values lie: k stays the number given above, so the table entry still matches the
    // dataIndex in the sample header.
    for (int pass = 0; pass < 2; ++pass) {
        const bool wide = pass == 1;
        for (uint32_t k = 0; k < samples.size(); ++k) {
            const WriterSample& sample = *samples[k].sample;
            if (((sample.flags & WriterSample16Bit) != 0) != wide)
                continue;
            // The table has room for 2048 offsets and ends where the header does, so a write past
            // it would land in the first instrument record.
            if (k < 2048)
                PutLe32(out, WriterSampleTableOffset + 4 * k, size32(out.size()));
            for (int16_t v : sample.values) {
                if (!wide) {
                    const uint8_t value = static_cast<uint8_t>(v);
                    // Differences wrap modulo 256, and adding them up modulo 256 gives the values
                    // back: 10, 12, 5 is stored as 10, 2, 249.
                    out.push_back(deltaCoded ? static_cast<uint8_t>(value - sum8) : value);
                    sum8 = value;
                    ++count8;
                } else {
                    const uint16_t value  = static_cast<uint16_t>(v);
                    const uint16_t stored = deltaCoded ? static_cast<uint16_t>(value - sum16) : value;
                    out.push_back(static_cast<uint8_t>(stored & 0xFF));
                    out.push_back(static_cast<uint8_t>(stored >> 8));
                    sum16 = value;
                    ++count16;
                }
            }
        }
    }
    // Known only now that everything has been written. Both counts are in values, not bytes, so
    // the block is count8 + 2 * count16 bytes long.
    PutLe32(out, 28, blockStart);
    PutLe32(out, 32, count8);
    PutLe32(out, 36, count16);
    return out;
}

// Checks run from the header down to single entries and stop at the first mistake. Later ones lean
// on earlier ones, for example on channelCount being at most 32, so their order should be kept.
std::string CheckModuleDescription(const ModuleDescription& song) {
    // Makes the start of a message, such as "pattern 3: ". Instruments are passed as n + 1, since
    // songs number them from 1.
    auto at = [](const char* what, size_t index) {
        return std::string(what) + " " + std::to_string(index) + ": ";
    };
    if (song.channelCount < 1 || song.channelCount > 32)
        return "channelCount must be 1 to 32";
    if (song.initialSpeed == 0 || song.initialTempo == 0)
        return "initial speed and tempo must be nonzero";
    const uint32_t orderCount = song.orderCount != 0 ? song.orderCount : size32(song.orders.size());
    // The comparison with orders.size() matters when orderCount was set by hand; it keeps the loop
    // over the orders below inside the list.
    if (orderCount == 0 || orderCount > 256 || orderCount > song.orders.size())
        return "the order list must hold 1 to 256 played orders";
    if (song.restartOrder >= orderCount)
        return "restartOrder must name a played order";
    if (song.instruments.size() > 128)
        return "at most 128 instruments";
    for (uint32_t o = 0; o < orderCount; ++o)
        if (song.orders[o] >= song.patterns.size())
            return at("order", o) + "names a pattern that does not exist";
    uint32_t sampleTotal = 0;
    for (size_t n = 0; n < song.instruments.size(); ++n) {
        const WriterInstrument& instrument = song.instruments[n];
        for (const WriterEnvelope* envelope : {&instrument.volumeEnvelope, &instrument.panEnvelope}) {
            // Must come before the loop below, which uses last as its limit in an array of 12
            // points.
            if (envelope->last > 11)
                return at("instrument", n + 1) + "envelope has more than 12 points";
            // The last point is left out, as no point follows it; with last at 0, meaning no
            // envelope, nothing is checked.
            for (uint32_t q = 0; q < envelope->last; ++q)
                if (envelope->points[q].ticks == 0)
                    return at("instrument", n + 1) + "envelope point before the last has 0 ticks";
            if (envelope->loopEnd < envelope->last && envelope->loopStart > envelope->last)
                return at("instrument", n + 1) + "envelope loop starts past the last point";
        }
        if (instrument.autoVibType > 3)
            return at("instrument", n + 1) + "auto-vibrato type must be 0 to 3";
        for (size_t s = 0; s < instrument.samples.size(); ++s) {
            const WriterSample& sample = instrument.samples[s];
            const bool looped          = (sample.flags & (WriterSampleLoop | WriterSamplePingPong)) != 0;
            // The cast comes before the + 1, so where size_t has 64 bits the largest 32-bit end
            // does not wrap to 0 and slip through.
            if (sample.values.size() < static_cast<size_t>(sample.end) + 1)
                return at("instrument", n + 1) + "a sample holds fewer than end + 1 values";
            if (looped && sample.loopStart >= sample.end)
                return at("instrument", n + 1) + "a looped sample needs loopStart < end";
            if ((sample.flags & WriterSample16Bit) == 0)
                for (int16_t v : sample.values)
                    if (v < -128 || v > 127)
                        return at("instrument", n + 1) + "an 8-bit sample value lies outside -128..127";
            ++sampleTotal;
        }
    }
    if (sampleTotal > 2048)
        return "at most 2048 samples";
    for (size_t p = 0; p < song.patterns.size(); ++p) {
        const WriterPattern& pattern = song.patterns[p];
        if (pattern.rowCount == 0)
            return at("pattern", p) + "has no rows";
        if (pattern.rows.size() > pattern.rowCount)
            return at("pattern", p) + "holds more rows than its row count";
        for (size_t r = 0; r < pattern.rows.size(); ++r) {
            // One bit per channel already met in this row. The channel test below comes first for
            // a reason: with at most 32 channels the shift stays within 0 to 31, and a larger one
            // would be undefined.
            uint32_t seen = 0;
            for (const WriterEntry& e : pattern.rows[r]) {
                const std::string where = at("pattern", p) + "row " + std::to_string(r) + ": ";
                if (e.channel >= song.channelCount)
                    return where + "entry for a channel at or beyond channelCount";
                if ((seen >> e.channel) & 1)
                    return where + "two entries for one channel";
                seen |= 1u << e.channel;
                if (e.note > 97)
                    return where + "note above 97";
                if (e.effect > 51)
                    return where + "effect above 51";
            }
        }
    }
    return {};
}
