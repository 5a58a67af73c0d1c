// The song swapped under a player at a row boundary: the new header's tables in place of the old,
// the cursor of the next row moved into the new pattern, the channels left as they sound.
#include "tools/song/SongSwap.h"

#include "music/ModuleFormat.h"
#include "music/TickSchedule.h"

namespace {

// Steps over one packed row, its zero byte included.
const uint8_t* skipRow(const uint8_t* row) {
    while (*row != 0)
        row += 1 + EntryBytes(*row);
    return row + 1;
}

bool inImage(const void* address, const std::vector<uint8_t>& image) {
    const auto* p = static_cast<const uint8_t*>(address);
    return p >= image.data() && p < image.data() + image.size();
}

} // namespace

int32_t FramesBeforeRowBoundary(const ModulePlayer& p, int32_t most) {
    int64_t frames = p.tickCountdown / 256; // up to the next tick
    if (p.tickCountdown < 256) {
        if (p.tick + 1 == p.speed)
            return 0; // the tick due reads the next row
        // That tick runs first, then the frames up to the one after it.
        frames = (p.tickCountdown + TickLength(p.tempo)) / 256;
    }
    return frames < most ? static_cast<int32_t>(frames) : most;
}

void SwapSongAtRowBoundary(ModulePlayer& live, const ModulePlayer& fresh) {
    live.header           = fresh.header;
    const ModuleHeader& h = live.header;
    for (uint32_t ch = 0; ch < ChannelSlots; ++ch) {
        Channel& c = live.channels[ch];
        if (ch >= h.channelCount)
            c.active = 0;
        if (c.instrument > h.instrumentCount)
            c.instrument = 0;
    }
    if (live.nextOrder != -1)
        return; // a break or jump is due: the tick changes order through the new tables
    if (live.order >= h.orderCount) {
        // The order playing is gone: on to where the new song starts again.
        live.nextOrder = static_cast<int32_t>(h.orderCount);
        live.nextRow   = 0;
        return;
    }
    const uint8_t* pattern = h.patternTable[h.orders[live.order]];
    live.patternRows       = ReadU32(pattern);
    const uint8_t* row     = pattern + 4;
    for (uint32_t r = 0; r <= live.row && r < live.patternRows; ++r)
        row = skipRow(row);
    live.rowData = row; // read only when the row after live.row is within the new pattern
}

bool SongImageInUse(const ModulePlayer& p, const std::vector<uint8_t>& image) {
    if (inImage(p.rowData, image) || inImage(p.header.patternTable[0], image))
        return true;
    for (const Channel& c : p.channels)
        if (inImage(c.sampleData, image) || inImage(c.instrumentRec, image))
            return true;
    return false;
}
