// Reads a QXM image into an ImageView: header fields, patterns entry by entry, instruments with
// their envelopes and samples, and the sample block with its delta coding undone.
#include "tools/song/ImageReader.h"

#include "music/ModuleFormat.h"

#include <algorithm>

namespace {

// Decodes the image in a fixed order: header, sample block, instruments, then patterns. Reads
// through Cursor never leave the image: a byte past the end reads as 0 and clears ok, which is not
// set again. Counts and offsets that size a vector or index the image directly are therefore
// checked first, while ok catches the rest. Sample values are cut out in a second pass over the
// instruments, because a sample's end depends on where the others start.
struct Cursor {
    const std::vector<uint8_t>& image;
    bool ok = true;
    // The position has 64 bits so that the small steps added by u16 and u32 cannot wrap a high
    // 32-bit offset round to the image's start.
    uint32_t u8(uint64_t at) {
        if (at >= image.size()) {
            ok = false;
            return 0;
        }
        return image[static_cast<size_t>(at)];
    }
    // Low byte first: the bytes 34 12 (hex) give 0x1234. Reading byte by byte also makes odd
    // positions fine.
    uint32_t u16(uint64_t at) { return u8(at) | u8(at + 1) << 8; }
    uint32_t u32(uint64_t at) { return u16(at) | u16(at + 2) << 16; }
};

// An envelope takes 52 bytes: four single bytes, then twelve pairs of 16-bit ticks and value. That
// is why the volume envelope at 106 is followed by the pan envelope at 158. All twelve pairs are
// read, whatever last says.
void readEnvelope(Cursor& c, uint32_t at, ImageEnvelope& env) {
    env.last      = static_cast<uint8_t>(c.u8(at));
    env.sustain   = static_cast<uint8_t>(c.u8(at + 1));
    env.loopStart = static_cast<uint8_t>(c.u8(at + 2));
    env.loopEnd   = static_cast<uint8_t>(c.u8(at + 3));
    for (uint32_t p = 0; p < 12; ++p) {
        env.ticks[p]  = static_cast<uint16_t>(c.u16(at + 4 + 4 * p));
        env.values[p] = static_cast<uint16_t>(c.u16(at + 6 + 4 * p));
    }
}

} // namespace

bool ReadImage(const std::vector<uint8_t>& image, ImageView& v, std::string& error) {
    // Clears whatever an earlier read left in the view. When a later step fails, the view keeps
    // the parts read up to then, so callers must go by the return value.
    v = ImageView{};
    Cursor c{image};
    // The size is tested first because the magic bytes are then indexed directly, without the
    // cursor's range check.
    if (image.size() < ModuleHeaderBytes || image[0] != 'Q' || image[1] != 'X' || image[2] != 'M' ||
        image[3] != 0) {
        error = "not a QXM image (magic or header size)";
        return false;
    }
    v.size             = static_cast<uint32_t>(image.size());
    v.orderCount       = c.u32(4);
    v.restartOrder     = c.u32(8);
    v.channelCount     = c.u32(12);
    v.patternCount     = c.u32(16);
    v.instrumentCount  = c.u32(20);
    v.speed            = static_cast<uint8_t>(c.u8(24));
    v.tempo            = static_cast<uint8_t>(c.u8(25));
    v.flags            = static_cast<uint16_t>(c.u16(26));
    v.sampleDataOffset = c.u32(28);
    v.sampleCount8     = c.u32(32);
    v.sampleCount16    = c.u32(36);
    v.periodMin        = static_cast<int32_t>(c.u32(40));
    v.periodMax        = static_cast<int32_t>(c.u32(44));
    for (uint32_t i = 0; i < 32; ++i)
        v.channelPan[i] = static_cast<uint8_t>(c.u8(48 + i));
    // All 256 order slots are copied, whatever orderCount says.
    for (uint32_t i = 0; i < 256; ++i)
        v.orders[i] = static_cast<uint8_t>(c.u8(80 + i));
    // Bounds the table loops below. An image without patterns or instruments passes, one without
    // channels does not.
    if (v.patternCount > 256 || v.instrumentCount > 128 || v.channelCount == 0 || v.channelCount > 32) {
        error = "header counts out of range";
        return false;
    }

    // The sample block, decoded: 8-bit values, then 16-bit values, each its own running sum when
    // the header has ModuleFlagDeltaSamples.
    const uint64_t blockEnd = uint64_t{v.sampleDataOffset} + v.sampleCount8 + 2ull * v.sampleCount16;
    // The sum is made in 64 bits, as three large 32-bit header fields could wrap to a small
    // number. The test must precede the two vectors below, which are sized by these counts, and
    // the direct reads of the block.
    if (blockEnd > image.size()) {
        error = "the sample block reaches past the image's end";
        return false;
    }
    const bool delta = (v.flags & ModuleFlagDeltaSamples) != 0;
    std::vector<int16_t> block8(v.sampleCount8), block16(v.sampleCount16);
    uint8_t sum8   = 0;
    uint16_t sum16 = 0;
    for (uint32_t i = 0; i < v.sampleCount8; ++i) {
        const uint8_t stored = image[v.sampleDataOffset + i];
        // The sum wraps at 8 bits on purpose: stored bytes 100 and 100 give 100 and then 200,
        // which as a signed value is -56. It runs on through the whole block and does not restart
        // at a sample's start.
        sum8                 = delta ? static_cast<uint8_t>(sum8 + stored) : stored;
        block8[i]            = static_cast<int8_t>(sum8);
    }
    // The 16-bit values follow the 8-bit ones without padding, so they may begin at an odd offset.
    const uint32_t start16 = v.sampleDataOffset + v.sampleCount8;
    for (uint32_t i = 0; i < v.sampleCount16; ++i) {
        const uint16_t stored = static_cast<uint16_t>(c.u16(start16 + 2 * i));
        sum16                 = delta ? static_cast<uint16_t>(sum16 + stored) : stored;
        block16[i]            = static_cast<int16_t>(sum16);
    }
    // Sample starts in the block, to know where each sample's values end.
    std::vector<uint32_t> starts8, starts16;

    for (uint32_t n = 0; n < v.instrumentCount; ++n) {
        ImageInstrument ins;
        ins.offset = c.u32(ModuleInstrumentTableAt + 4 * n);
        // 256 bytes is the fixed part of an instrument, with the sample headers right behind it.
        // The ull suffix keeps the sum from wrapping for an offset near the top of 32 bits.
        if (ins.offset + 256ull > image.size()) {
            error = "instrument " + std::to_string(n + 1) + " lies outside the image";
            return false;
        }
        const uint32_t sampleCount = c.u32(ins.offset);
        for (uint32_t k = 0; k < 96; ++k)
            ins.noteSample[k] = static_cast<uint8_t>(c.u8(ins.offset + 4 + k));
        ins.fadeout      = static_cast<uint16_t>(c.u16(ins.offset + 100));
        ins.autoVibType  = static_cast<uint8_t>(c.u8(ins.offset + 102));
        ins.autoVibSweep = static_cast<uint8_t>(c.u8(ins.offset + 103));
        ins.autoVibDepth = static_cast<uint8_t>(c.u8(ins.offset + 104));
        ins.autoVibRate  = static_cast<uint8_t>(c.u8(ins.offset + 105));
        readEnvelope(c, ins.offset + 106, ins.volumeEnvelope);
        readEnvelope(c, ins.offset + 158, ins.panEnvelope);
        // The count is limited before the headers are read, and their whole extent, 16 bytes each,
        // must fit: 3 samples need 256 + 48 bytes from the instrument's offset.
        if (sampleCount > 256 || ins.offset + 256ull + 16ull * sampleCount > image.size()) {
            error = "instrument " + std::to_string(n + 1) + "'s samples lie outside the image";
            return false;
        }
        for (uint32_t s = 0; s < sampleCount; ++s) {
            // Headers are 16 bytes apart, of which the first 15 are read. The two 16-bit fields
            // sit at the odd positions 11 and 13.
            const uint32_t at = ins.offset + 256 + 16 * s;
            ImageSample sample;
            sample.loopStart     = c.u32(at);
            sample.end           = c.u32(at + 4);
            sample.flags         = static_cast<uint8_t>(c.u8(at + 8));
            sample.defaultVolume = static_cast<uint8_t>(c.u8(at + 9));
            sample.defaultPan    = static_cast<uint8_t>(c.u8(at + 10));
            sample.transpose     = static_cast<int16_t>(c.u16(at + 11));
            sample.dataIndex     = static_cast<uint16_t>(c.u16(at + 13));
            // The header holds an index into the sample table, and the table holds the offset.
            // Headers with the same index therefore get the same data.
            sample.dataOffset    = c.u32(ModuleSampleTableAt + 4ull * sample.dataIndex);
            const bool wide      = (sample.flags & SampleFlagWide) != 0;
            const uint64_t first = wide ? start16 : v.sampleDataOffset;
            const uint64_t count = wide ? v.sampleCount16 : v.sampleCount8;
            const uint64_t width = wide ? 2 : 1;
            // The offset must lie in the part that fits the sample's width and on a whole value.
            // With the 16-bit part starting at 1001, offset 1005 is value 2 and 1004 is refused.
            // An empty part accepts no offset at all.
            if (sample.dataOffset < first || sample.dataOffset >= first + count * width ||
                (sample.dataOffset - first) % width != 0) {
                error = "instrument " + std::to_string(n + 1) +
                        "'s sample data lies outside its part of the block";
                return false;
            }
            (wide ? starts16 : starts8).push_back(static_cast<uint32_t>((sample.dataOffset - first) / width));
            ins.samples.push_back(sample);
        }
        v.instruments.push_back(ins);
    }
    // Each sample's values run to the next sample's start (or the block's end).
    std::sort(starts8.begin(), starts8.end());
    // upper_bound below needs both lists in ascending order, and they were filled in instrument
    // order.
    std::sort(starts16.begin(), starts16.end());
    // This has to wait until every instrument is read, since the next start in the block may
    // belong to a later instrument.
    for (ImageInstrument& ins : v.instruments) {
        for (ImageSample& s : ins.samples) {
            const bool wide                     = (s.flags & SampleFlagWide) != 0;
            const std::vector<uint32_t>& starts = wide ? starts16 : starts8;
            const std::vector<int16_t>& block   = wide ? block16 : block8;
            const uint32_t first                = static_cast<uint32_t>(
                (s.dataOffset - (wide ? start16 : v.sampleDataOffset)) / (wide ? 2 : 1));
            // The search goes past equal starts, so samples that share data each get the full run:
            // with starts 0, 0 and 500, both samples at 0 take values 0 to 499. Stopping at an
            // equal start would leave them empty.
            auto next           = std::upper_bound(starts.begin(), starts.end(), first);
            const uint32_t last = next == starts.end() ? static_cast<uint32_t>(block.size()) : *next;
            // The run goes up to the next start and is not cut at the sample's end field.
            s.values.assign(block.begin() + first, block.begin() + last);
        }
    }

    for (uint32_t p = 0; p < v.patternCount; ++p) {
        ImagePattern pattern;
        pattern.offset   = c.u32(ModulePatternTableAt + 4 * p);
        pattern.rowCount = c.u32(pattern.offset);
        // An offset outside the image reads as a row count of 0, which looks like an empty
        // pattern; only the ok flag tells the two apart.
        if (!c.ok || pattern.rowCount > 256) {
            error = "pattern " + std::to_string(p) + " lies outside the image";
            return false;
        }
        uint64_t at = pattern.offset + 4ull;
        for (uint32_t r = 0; r < pattern.rowCount; ++r) {
            std::vector<ImageEntry> row;
            while (true) {
                // A row is a list of entries closed by a zero byte. Each entry starts with a head
                // byte that holds the channel and tells which fields follow, always in the order
                // note and instrument, volume, effect and parameter.
                const uint32_t head = c.u8(at++);
                // Must come before the test for 0: past the image's end the cursor also returns 0,
                // which would pass for the end of a row.
                if (!c.ok) {
                    error = "pattern " + std::to_string(p) + " runs past the image's end";
                    return false;
                }
                if (head == 0)
                    break;
                ImageEntry e;
                // Keeps the presence flags apart from the channel, so that a field stored as 0 can
                // be told from an absent field, which is 0 as well.
                e.head    = static_cast<uint8_t>(head & (EntryHasNote | EntryHasVolume | EntryHasEffect));
                e.channel = static_cast<uint8_t>(head & EntryChannelMask);
                if (head & EntryHasNote) {
                    e.note       = static_cast<uint8_t>(c.u8(at++));
                    e.instrument = static_cast<uint8_t>(c.u8(at++));
                }
                if (head & EntryHasVolume)
                    e.volume = static_cast<uint8_t>(c.u8(at++));
                if (head & EntryHasEffect) {
                    e.effect = static_cast<uint8_t>(c.u8(at++));
                    e.param  = static_cast<uint8_t>(c.u8(at++));
                }
                row.push_back(e);
            }
            pattern.rows.push_back(row);
        }
        v.patterns.push_back(pattern);
    }
    // Failed cursor reads gave 0 and went on, so success needs this flag as well as the explicit
    // checks above.
    if (!c.ok) {
        error = "a table or record reaches past the image's end";
        return false;
    }
    return true;
}
