// The lookup of the song position leaving the sound device: a turn of the buffer behind what was
// written, moved on by what the play cursor has played since, back by the device's own latency,
// never before the first byte written since the device came back.
#include "music/HeardPosition.h"

#include "music/SongPos.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t Turn    = AudioBufferBytes;
constexpr int64_t Stretch = 4096; // bytes recorded with one position in the ring below

// The ring as the audio thread leaves it after writing up to ring index written: the stretch of
// Stretch bytes at ring index i * Stretch (the first turn, the silence written at start, excepted)
// holds position 1:i, and the song's first position is 0:5.
void fill(HeardRing& ring, int64_t written, int64_t fresh) {
    for (std::atomic<uint16_t>& record : ring.records) {
        record.store(NoSongHeard);
    }
    for (int64_t from = Turn; from < written; from += Stretch) {
        HeardRecord(ring, from, from + Stretch, SongPosPack({1, static_cast<int32_t>(from / Stretch)}));
    }
    ring.published.store(written);
    ring.first.store(SongPosPack({0, 5})); // told apart from every stretch's position
    ring.fresh.store(fresh);
}

} // namespace

TEST(HeardPosition, TheCursorAndTheDeviceLatencyPlaceTheHeardByteATurnBehindTheWrittenOne) {
    const struct {
        const char* what;
        int64_t written;  // ring index the audio thread has written up to
        uint32_t cursor;  // the device's play cursor, bytes into the buffer
        uint32_t latency; // the device's own latency, bytes
        int64_t fresh;    // first byte written since the device came back
        uint16_t heard;   // what the frame thread follows; NoSongHeard: the player's own position
    } cases[] = {
        {"at the write position, no latency", 3 * Turn, 0, 0, 0, SongPosPack({1, 32})},
        {"played on two stretches", 3 * Turn, 2 * Stretch, 0, 0, SongPosPack({1, 34})},
        {"latency of a stretch", 3 * Turn, 2 * Stretch, Stretch, 0, SongPosPack({1, 33})},
        {"latency of a byte more than the cursor moved", 3 * Turn, 2 * Stretch, 2 * Stretch + 1, 0,
         SongPosPack({1, 31})},
        {"latency of 32 bytes back over a stretch's start", 3 * Turn, 32, 33, 0, SongPosPack({1, 31})},
        {"write position inside the buffer", 3 * Turn + 1000, 5000, 0, 0, SongPosPack({1, 33})},
        {"cursor wrapped past the buffer's end", 3 * Turn + 60000, 4000, 0, 0, SongPosPack({1, 48})},
        {"the silence written at start still playing", Turn + 8192, 0, 100, 0, SongPosPack({0, 5})},
        {"latency back into that silence", 2 * Turn, 1000, 2000, 0, SongPosPack({0, 5})},
        {"back, still playing what the ring held", 3 * Turn, 0, 0, 2 * Turn + Stretch, SongPosPack({1, 33})},
        {"back, the latency no further than the fresh byte", 3 * Turn, 3 * Stretch, 2 * Stretch,
         2 * Turn + 2 * Stretch, SongPosPack({1, 34})},
        {"back, nothing fresh written yet", 3 * Turn, 0, 0, 3 * Turn, NoSongHeard},
    };
    static HeardRing ring;
    for (const auto& c : cases) {
        fill(ring, c.written, c.fresh);
        EXPECT_EQ(HeardAt(ring, c.written, c.cursor, c.latency), c.heard) << c.what;
    }
}

TEST(HeardPosition, ARecordCoversEvery32BytesItsStretchTouches) {
    static HeardRing ring;
    for (std::atomic<uint16_t>& record : ring.records) {
        record.store(NoSongHeard);
    }
    // 200 bytes from ring index 2 * Turn + 40: records 1 (bytes 32..63) to 7 (224..255) of the turn.
    HeardRecord(ring, 2 * Turn + 40, 2 * Turn + 240, 7);
    for (uint32_t i = 0; i < 10; ++i) {
        const uint16_t want = i >= 1 && i <= 7 ? 7 : NoSongHeard;
        EXPECT_EQ(ring.records[(2 * Turn / AudioCursorGranularity + i) % HeardRecordCount].load(), want) << i;
    }
}
