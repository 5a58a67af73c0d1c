// The control surface: PlayerStart, PlayerStop, PlayerPosition and PlayerSetVolume as the show
// uses them, and the first ticks after a start.
#include "SongFixture.h"

#include "music/Sequencer.h"

#include <gtest/gtest.h>

namespace {

// Three orders that all play pattern 0. The restart order is 2, not 0, so a fallback to the
// restart order can be told from one to the first order. Row 0 has a note on channel 0 and row 1
// one on channel 1, so channel 1 becoming active shows that the second row was read.
ModuleDescription ThreeOrderSong() {
    ModuleDescription song = OnePatternSong(64, 4);
    song.orders            = {0, 0, 0};
    song.restartOrder      = 2;
    song.channelPan[0]     = 0;
    song.channelPan[31]    = 255;
    Put(song, 0, 0, {0, 49, 1, 0, 0, 0});
    Put(song, 0, 1, {1, 49, 1, 0, 0, 0});
    return song;
}

} // namespace

TEST(PlayerControl, StartPublishesOrderAndRowZeroBeforeTheFirstMix) {
    LoadedSong song(ThreeOrderSong());
    EXPECT_EQ(PlayerPosition(), 0);
    PlayerStart(1);
    // A position packs the order above the low eight bits and the row in them: order 1, row 0 is 1
    // * 256 + 0.
    EXPECT_EQ(PlayerPosition(), 256);
    EXPECT_EQ(song.player().playing, 1);
    EXPECT_EQ(song.player().songVolume, 64);
    EXPECT_EQ(song.player().tempo, 125u);
    for (uint32_t c = 0; c < 32; ++c)
        EXPECT_EQ(song.channel(static_cast<int>(c)).pan, c == 0 ? 0 : c == 31 ? 255 : 128) << c;
}

TEST(PlayerControl, FirstRowIsReadByTheFirstTickAndTheSecondByTheSeventh) {
    LoadedSong song(ThreeOrderSong());
    PlayerStart(0);
    PlayerTick(song.player());
    EXPECT_EQ(song.channel(0).active, 1);
    EXPECT_EQ(song.channel(1).active, 0);
    // With the tick above these make six, the whole length of row 0.
    for (int i = 0; i < 5; ++i)
        PlayerTick(song.player());
    EXPECT_EQ(song.channel(1).active, 0);
    PlayerTick(song.player());
    EXPECT_EQ(song.channel(1).active, 1);
    EXPECT_EQ(PlayerPosition(), 1);
}

TEST(PlayerControl, SecondStartWhilePlayingChangesNothing) {
    LoadedSong song(ThreeOrderSong());
    PlayerStart(0);
    std::vector<int32_t> out(2 * 3000);
    PlayerMix(3000, out.data());
    const uint16_t position = PlayerPosition();
    // A copy by value, so it keeps the channel's state from before the second start.
    const Channel before    = song.channel(0);
    PlayerStart(2);
    EXPECT_EQ(PlayerPosition(), position);
    EXPECT_EQ(song.channel(0).posInt, before.posInt);
    EXPECT_EQ(song.channel(0).active, before.active);
    EXPECT_EQ(song.player().nextOrder, -1);
}

TEST(PlayerControl, StartBeyondTheSongBeginsAtRestartOrder) {
    // Just past the last order, far past it, and negative.
    for (int32_t order : {3, 200, -5}) {
        LoadedSong song(ThreeOrderSong());
        PlayerStart(order);
        int32_t frame[2];
        PlayerMix(1, frame);
        EXPECT_EQ(PlayerPosition(), SongPosPack({2, 0})) << order;
    }
}

TEST(PlayerControl, StopKeepsThePositionAndStartAgainResetsTheChannels) {
    LoadedSong song(ThreeOrderSong());
    PlayerStart(0);
    // At tempo 125 a tick is 882 frames, so row 1 begins at frame 6 * 882 = 5292 and 6000 frames
    // end inside it.
    std::vector<int32_t> out(2 * 6000);
    PlayerMix(6000, out.data());
    PlayerStop();
    const uint16_t position = PlayerPosition();
    EXPECT_EQ(position, 1);
    // Had the song gone on, 12000 frames in total would have reached row 2.
    PlayerMix(6000, out.data());
    EXPECT_EQ(PlayerPosition(), position);
    PlayerStop(); // a stop while stopped does nothing
    EXPECT_EQ(song.player().playing, 0);
    PlayerStart(1);
    EXPECT_EQ(song.channel(0).active, 0);
    EXPECT_EQ(PlayerPosition(), 256);
}

TEST(PlayerControl, MasterVolumeActsFromTheNextTick) {
    LoadedSong song(ThreeOrderSong());
    PlayerStart(0);
    PlayerTick(song.player());
    EXPECT_EQ(song.channel(0).mixVolume, 128);
    PlayerSetVolume(16);
    EXPECT_EQ(song.channel(0).mixVolume, 128);
    PlayerTick(song.player());
    // The tick recomputes the product: 128 * 16 / 64 = 32.
    EXPECT_EQ(song.channel(0).mixVolume, 32);
    PlayerSetVolume(64);
}

TEST(PlayerControl, OperationsBeforeAnyLoadAreHarmless) {
    // The pointer is shared by the whole program, so it is put back at the end; the checks between
    // are EXPECTs, which don't return early and skip that.
    ModulePlayer* saved = activePlayer;
    activePlayer        = nullptr;
    PlayerStart(1);
    PlayerStop();
    PlayerSetVolume(10);
    EXPECT_EQ(PlayerPosition(), 0);
    // Filled with 5 so that the zeros prove PlayerMix wrote silence to all 4 stereo frames.
    std::vector<int32_t> out(8, 5);
    PlayerMix(4, out.data());
    EXPECT_EQ(out, std::vector<int32_t>(8, 0));
    activePlayer = saved;
}
