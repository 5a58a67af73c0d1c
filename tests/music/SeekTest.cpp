// Starting the song at a row and holding it in one order, on the show's own song: a start at a row
// sounds exactly as the song played from its order's start does from that row on; a row the song
// never plays leaves the player at the next one; a held order comes back to its row 0 at its end
// or break, and lets go again.
#include "data/SongImage.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The built-in image, made before the copy.
std::vector<uint8_t> builtInImage() {
    SongImageMake();
    return {SongImage, SongImage + SongImageSize};
}

struct ShowSong {
    std::vector<uint8_t> image = builtInImage();
    std::unique_ptr<ModulePlayer> record = std::make_unique<ModulePlayer>();
    ShowSong() { PlayerLoad(image.data(), static_cast<uint32_t>(image.size()), record.get()); }
};

uint16_t at(int32_t order, int32_t row) {
    return SongPosPack({order, row});
}

// The positions the song passes through in frames, one entry per new position.
std::vector<uint16_t> positionsOver(int32_t frames) {
    std::vector<uint16_t> seen;
    int32_t mix[2 * 64];
    for (int32_t done = 0; done < frames; done += 64) {
        PlayerMix(64, mix);
        if (seen.empty() || seen.back() != PlayerPosition()) {
            seen.push_back(PlayerPosition());
        }
    }
    return seen;
}

constexpr int32_t RowFrames = 5423; // six ticks of 903.9 frames at tempo 122

} // namespace

TEST(PlayerSeek, AStartAtARowSoundsAsTheSongPlayedFromItsOrderDoesFromThatRow) {
    const struct {
        int32_t order, row;
    } cases[] = {
        {2, 0}, {9, 8}, {3, 63}, {7, 32}}; // a first row, mid-order, a last row, the row before a break
    for (const auto& c : cases) {
        ShowSong song;
        // The reference, a frame a call: the call that reads the row mixes its first frame.
        PlayerStart(c.order);
        std::vector<int32_t> reference;
        int32_t frame[2];
        int64_t first = -1;
        while (first < 0 || static_cast<int64_t>(reference.size()) < 2 * (first + 3 * RowFrames)) {
            PlayerMix(1, frame);
            if (first < 0 && PlayerPosition() == at(c.order, c.row)) {
                first = static_cast<int64_t>(reference.size()) / 2;
            }
            reference.insert(reference.end(), frame, frame + 2);
            ASSERT_LT(reference.size(), 2u * 70 * RowFrames) << c.order << ":" << c.row << " never came";
        }

        ASSERT_TRUE(PlayerStartAt(c.order, c.row)) << c.order << ":" << c.row;
        EXPECT_EQ(PlayerPosition(), at(c.order, c.row));
        std::vector<int32_t> started(2 * 3 * RowFrames);
        PlayerMix(3 * RowFrames, started.data());
        int64_t mismatches = 0, sounding = 0;
        for (size_t i = 0; i < started.size(); ++i) {
            mismatches += started[i] != reference[static_cast<size_t>(2 * first) + i];
            sounding += started[i] != 0;
        }
        EXPECT_EQ(mismatches, 0) << c.order << ":" << c.row;
        EXPECT_GT(sounding, 0) << c.order << ":" << c.row << " is silent: the comparison shows nothing";
    }
}

TEST(PlayerSeek, ARowTheSongNeverPlaysLeavesThePlayerAtTheFirstRowAfterIt) {
    ShowSong song;
    EXPECT_FALSE(PlayerStartAt(7, 40)); // order 7 breaks after row 32
    EXPECT_EQ(PlayerPosition(), at(8, 0));
    EXPECT_FALSE(PlayerStartAt(6, 63)); // order 6 breaks after row 59
    EXPECT_EQ(PlayerPosition(), at(7, 0));
    const std::vector<uint16_t> next = positionsOver(RowFrames + 100);
    EXPECT_EQ(next.front(), at(7, 0));
    EXPECT_EQ(next.back(), at(7, 1)) << "the player plays on from there";
}

TEST(PlayerSeek, AHeldOrderComesBackToItsFirstRowAtItsEndOrBreakAndLetsGo) {
    const struct {
        int32_t order, lastRow; // the order, and the last row it plays
    } cases[] = {{3, 63}, {7, 32}};
    for (const auto& c : cases) {
        ShowSong song;
        ASSERT_TRUE(PlayerStartAt(c.order, c.lastRow - 1));
        PlayerLoopOrder(true);
        // Its last two rows, a whole pass and some rows more: row 0 after the last row each time.
        const std::vector<uint16_t> seen = positionsOver((c.lastRow + 5) * RowFrames);
        int32_t wraps                    = 0;
        for (size_t i = 0; i < seen.size(); ++i) {
            const SongPos now = SongPosUnpack(seen[i]);
            EXPECT_EQ(now.order, c.order) << "left the held order at " << now.order << ":" << now.row;
            if (i > 0 && now.row < SongPosUnpack(seen[i - 1]).row) {
                EXPECT_EQ(SongPosUnpack(seen[i - 1]).row, c.lastRow);
                EXPECT_EQ(now.row, 0);
                ++wraps;
            }
        }
        EXPECT_EQ(wraps, 2) << "order " << c.order;
        // Let go: the song goes on to the next order at the end of this one.
        PlayerLoopOrder(false);
        const std::vector<uint16_t> after = positionsOver((c.lastRow + 2) * RowFrames);
        EXPECT_EQ(SongPosUnpack(after.back()).order, c.order + 1) << "order " << c.order;
    }
}
