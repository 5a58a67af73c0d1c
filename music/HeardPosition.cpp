// The positions of the looping sound buffer's stretches, recorded as they are mixed and looked up
// for the byte leaving the device.
#include "music/HeardPosition.h"

void HeardRecord(HeardRing& ring, int64_t from, int64_t end, uint16_t position) {
    for (int64_t record = from / AudioCursorGranularity; record <= (end - 1) / AudioCursorGranularity;
         ++record) {
        ring.records[record % HeardRecordCount].store(position, std::memory_order_release);
    }
}

uint16_t HeardAt(const HeardRing& ring, int64_t written, uint32_t cursor, uint32_t latencyBytes) {
    // The device has played on from the write position to the cursor since those bytes were
    // written a turn ago; the speaker is its latency behind that.
    const uint32_t writePos = static_cast<uint32_t>(written % AudioBufferBytes);
    const uint32_t ahead    = (cursor + AudioBufferBytes - writePos) % AudioBufferBytes;
    int64_t leaving         = written - AudioBufferBytes + ahead - latencyBytes;
    const int64_t fresh     = ring.fresh.load(std::memory_order_acquire);
    if (leaving < fresh) {
        // The device came back and still plays what the ring held from before: hold the show at
        // the song's first position since, rather than step back to that older sound.
        if (fresh >= written) {
            return NoSongHeard;
        }
        leaving = fresh;
    }
    uint16_t heard = NoSongHeard;
    if (leaving >= AudioBufferBytes) {
        heard = ring.records[(leaving / AudioCursorGranularity) % HeardRecordCount].load(
            std::memory_order_acquire);
    }
    if (heard == NoSongHeard) {
        heard = ring.first.load(std::memory_order_acquire); // the song's first sound is still to come
    }
    return heard;
}
