// Formats an ImageView for `qelv-song info`: one block for the header, the order list with each
// order's pattern, played length and break, and a table line per instrument.
#include "tools/song/SongInfo.h"

#include "music/ModuleFormat.h"

#include <cstdio>

namespace {

// Each call formats into one 512-byte stack buffer, so a piece of text longer than 511 characters
// is cut there. The arguments reach snprintf unchecked against fmt, so each specifier must fit its
// argument's promoted type: %zu for a size_t, %u for an unsigned byte or word.
std::string format(const char* fmt, auto... args) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, fmt, args...);
    return buffer;
}

// The row after which a pattern breaks (effect 13), or -1, and the row the next order starts at.
int breakRow(const ImagePattern& p, int& target) {
    // Rows are scanned from the top and channels from the left, so the first effect 13 found
    // decides. When there is none, target keeps the caller's value.
    for (uint32_t r = 0; r < p.rows.size(); ++r)
        for (const ImageEntry& e : p.rows[r])
            if ((e.head & EntryHasEffect) && e.effect == 13) {
                // The parameter holds two decimal digits, one in each half of the byte: 0x32 gives
                // 3 * 10 + 2, row 32.
                target = (e.param >> 4) * 10 + (e.param & 15);
                return static_cast<int>(r);
            }
    return -1;
}

} // namespace

std::string DescribeImage(const ImageView& v) {
    std::string out;
    out += format("image        %u bytes\n", v.size);
    out += format("orders       %u (restart at %u)\n", v.orderCount, v.restartOrder);
    out += format("channels     %u\n", v.channelCount);
    out += format("patterns     %u\n", v.patternCount);
    out += format("instruments  %u\n", v.instrumentCount);
    out += format("speed/tempo  %u/%u\n", v.speed, v.tempo);
    out += format("flags        %u\n", v.flags);
    out += format("periods      %d .. %d\n", v.periodMin, v.periodMax);
    out += format("sample block at %u: %u 8-bit and %u 16-bit values\n", v.sampleDataOffset, v.sampleCount8,
                  v.sampleCount16);
    out += "channel pans";
    for (uint32_t c = 0; c < v.channelCount; ++c)
        out += format(" %u", v.channelPan[c]);
    out += "\norder list  ";
    // Goes one entry past the played orders and prints that one in brackets. The bound of 256
    // drops the bracketed entry when the list is full.
    for (uint32_t o = 0; o < v.orderCount + 1 && o < 256; ++o)
        out += format(o == v.orderCount ? " (%u)" : " %u", v.orders[o]);
    out += "\n\norder pattern rows played  break\n";
    // Carries a break's target row into the next order's line.
    uint32_t startRow = 0;
    for (uint32_t o = 0; o < v.orderCount; ++o) {
        const uint32_t p = v.orders[o];
        if (p >= v.patterns.size()) {
            out += format("%5u %7u (missing)\n", o, p);
            continue;
        }
        int target         = 0;
        const int br       = breakRow(v.patterns[p], target);
        // With no break the order runs to the pattern's last row. In a 64-row pattern that prints
        // 0..63; a break on row 31 with parameter 0x16 prints 0..31, and the next order starts at
        // row 16.
        const uint32_t end = br >= 0 ? static_cast<uint32_t>(br) : v.patterns[p].rowCount - 1;
        out += format("%5u %7u %4u %3u..%-3u", o, p, v.patterns[p].rowCount, startRow, end);
        if (br >= 0)
            out += format("  after row %d to row %d", br, target);
        out += "\n";
        startRow = br >= 0 ? static_cast<uint32_t>(target) : 0;
    }
    out +=
        "\ninstr fadeout vol.env pan.env autovib   | bits loop      start   end values vol pan transpose\n";
    for (size_t i = 0; i < v.instruments.size(); ++i) {
        const ImageInstrument& ins = v.instruments[i];
        // One line per sample, so an instrument with several samples repeats its number and
        // envelope columns, and one with none prints nothing.
        for (const ImageSample& s : ins.samples) {
            // The ping-pong flag is tested first and wins when both loop flags are set.
            const char* loop = (s.flags & SampleFlagPingPong) ? "ping-pong"
                               : (s.flags & SampleFlagLooped) ? "forward"
                                                              : "none";
            const int bits   = (s.flags & SampleFlagWide) ? 16 : 8;
            // The widths here follow the heading above, so change both together. An envelope's
            // last is an index, shown as a point count: 5 prints 6, while 0 prints 0.
            out += format("%5zu %7u %7u %7u %u/%u/%u/%-3u | %4d %-9s %5u %5u %6zu %3u %3u %9d\n", i + 1,
                          ins.fadeout, ins.volumeEnvelope.last ? ins.volumeEnvelope.last + 1 : 0,
                          ins.panEnvelope.last ? ins.panEnvelope.last + 1 : 0, ins.autoVibType,
                          ins.autoVibSweep, ins.autoVibDepth, ins.autoVibRate, bits, loop, s.loopStart, s.end,
                          s.values.size(), s.defaultVolume, s.defaultPan, s.transpose);
        }
    }
    return out;
}
