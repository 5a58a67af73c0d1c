// Starting the song at any row (the row's order from its start, mixed silently up to the row),
// moving it on unheard, holding the song in one order, leaving channels out of the mix, and playing
// one of several copies of it. For the tools that play from anywhere; the show starts at 1:0.
#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "music/TickSchedule.h"

namespace {

constexpr int32_t ScratchFrames = 4096;
int32_t scratch[2 * ScratchFrames]; // the silent mix, thrown away

} // namespace

// In pieces the scratch buffer holds.
void PlayerMixSilently(uint32_t frames) {
    while (frames > 0) {
        const uint32_t piece = frames < ScratchFrames ? frames : ScratchFrames;
        PlayerMix(static_cast<int32_t>(piece), scratch);
        frames -= piece;
    }
}

bool PlayerStartAt(int32_t order, int32_t row) {
    if (activePlayer == nullptr || !activePlayer->loaded) {
        return false;
    }
    ModulePlayer& p = *activePlayer;
    PlayerStop();
    PlayerStart(order);
    // As from a fresh load: the first tick at once, whatever an earlier song left of its last tick.
    p.tickCountdown       = 0;
    const uint16_t target = SongPosPack({order, row});
    int32_t rowsRead      = 0;
    int32_t lastRow       = -1;
    // PlayerMix's own steps, stopped right after the tick that reads the row: each tick as it falls
    // due, then the frames up to the next one.
    for (;;) {
        if (TickIfDue(p) && p.firstTick) {
            const uint16_t packed = LoadPosition(p);
            if (packed == target) {
                return true;
            }
            const SongPos read = SongPosUnpack(packed);
            // The song left the order, or came back to an earlier row, before the row.
            if (read.order != (order & 0xFF) || read.row <= lastRow || ++rowsRead > 256) {
                return false;
            }
            lastRow = read.row;
        }
        PlayerMixSilently(p.tickCountdown / 256);
    }
}

void PlayerMuteChannels(uint32_t channels) {
    if (activePlayer != nullptr) {
        StoreMutedChannels(*activePlayer, channels);
    }
}

void PlayerUse(ModulePlayer* record) {
    activePlayer = record;
}

void PlayerLoopOrder(bool loop) {
    if (activePlayer != nullptr) {
        StoreLoopOrder(*activePlayer, loop ? 1 : 0);
    }
}
