// The song position's 16-bit packing, in which it crosses between the audio and frame threads, and
// its order-then-row comparison.
#include "music/SongPos.h"

#include <gtest/gtest.h>

TEST(SongPos, PacksOrderInTheHighByteAndRowInTheLowOneEachModulo256) {
    const struct {
        SongPos position;
        uint16_t packed;
    } cases[] = {
        {{0, 0}, 0x0000},   {{1, 0}, 0x0100},     {{2, 16}, 0x0210},
        {{16, 63}, 0x103F}, {{255, 255}, 0xFFFF}, {{256, 3}, 0x0003}, // order 256 wraps to 0
        {{1, 256}, 0x0100},                                           // row 256 wraps to 0
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SongPosPack(c.position), c.packed) << c.position.order << ":" << c.position.row;
        const SongPos back = SongPosUnpack(c.packed);
        EXPECT_EQ(back.order, c.position.order & 255);
        EXPECT_EQ(back.row, c.position.row & 255);
    }
}

TEST(SongPos, ComparesTheOrderFirstThenTheRow) {
    const struct {
        SongPos a, b;
        bool before;
    } cases[] = {
        {{1, 0}, {1, 1}, true},   {{1, 1}, {1, 0}, false},   {{1, 5}, {1, 5}, false}, // same order
        {{1, 63}, {2, 0}, true},  {{2, 0}, {1, 63}, false}, // the row does not outweigh
        {{0, 200}, {3, 1}, true}, {{3, 1}, {0, 200}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SongPosBefore(c.a, c.b), c.before)
            << c.a.order << ":" << c.a.row << " before " << c.b.order << ":" << c.b.row;
    }
}
