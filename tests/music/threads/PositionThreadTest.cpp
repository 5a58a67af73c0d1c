// The song position under a real concurrent reader: while the audio thread mixes, the frame thread
// reads PlayerPosition as fast as it can; every value read must be an (order, row) pair the song
// really passes through. Built with ThreadSanitizer, which also reports any unsynchronised access.
#include "music/Player.h"
#include "tests/music/SongFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Orders 0, 1, 2 play patterns of 5, 2 and 7 rows at speed 1, so rows and orders change on almost
// every tick; order 2 breaks at row 3 to row 1 of the next order (order 0 after the wrap).
ModuleDescription ShortPatternSong() {
    ModuleDescription song = OnePatternSong(5, 2);
    song.initialSpeed      = 1;
    song.initialTempo      = 255;
    song.orders            = {0, 1, 2};
    WriterPattern two, seven;
    two.rowCount   = 2;
    seven.rowCount = 7;
    song.patterns.push_back(two);
    song.patterns.push_back(seven);
    Put(song, 0, 0, {0, 49, 1, 0, 0, 0});
    Put(song, 1, 1, {1, 61, 1, 0, 0, 0});
    Put(song, 2, 3, {0, 0, 0, 0, 13, 0x01});
    return song;
}

} // namespace

TEST(MusicThreads, PositionIsNeverTornUnderAConcurrentReader) {
    LoadedSong song(ShortPatternSong());
    ASSERT_EQ(PlayerLoadError(), nullptr);
    // Valid positions: order 0 rows 0..4, order 1 rows 0..1, order 2 rows 0..3 (the break leaves
    // at row 3).
    std::vector<bool> valid(65536, false);
    const int32_t rowsInOrder[] = {5, 2, 4};
    for (int32_t order = 0; order < 3; ++order)
        for (int32_t row = 0; row < rowsInOrder[order]; ++row)
            valid[SongPosPack({order, row})] = true;

    PlayerStart(0);
    std::atomic<bool> done{false};
    std::thread audio([&done] {
        std::vector<int32_t> out(2 * 37);
        for (int chunk = 0; chunk < 40000; ++chunk)
            PlayerMix(37, out.data());
        done.store(true, std::memory_order_release);
    });

    std::vector<uint32_t> seen(65536, 0);
    uint64_t reads = 0;
    while (!done.load(std::memory_order_acquire)) {
        ++seen[PlayerPosition()];
        ++reads;
        if ((reads & 1023) == 0)
            PlayerSetVolume(static_cast<uint8_t>(reads >> 10 & 63));
    }
    audio.join();
    PlayerStop();

    uint32_t distinct = 0;
    for (uint32_t pos = 0; pos < 65536; ++pos) {
        if (seen[pos] == 0)
            continue;
        ++distinct;
        const SongPos read = SongPosUnpack(static_cast<uint16_t>(pos));
        EXPECT_TRUE(valid[pos]) << "read order " << read.order << " row " << read.row << " " << seen[pos]
                                << " times";
    }
    EXPECT_GE(distinct, 2u) << "the reader ran concurrently with the mixing over " << reads << " reads";
    // After the run the published position is the one the sequencer stands at.
    const ModulePlayer& p = song.player();
    EXPECT_EQ(PlayerPosition(), SongPosPack({static_cast<int32_t>(p.order), static_cast<int32_t>(p.row)}));
}
