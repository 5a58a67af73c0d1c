// Starting the song at any row (the row's order from its start, mixed silently up to the row) and
// holding the song in one order. For the tools that play from anywhere; the show starts at 1:0.
#include "music/Mixer.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "music/Sequencer.h"

namespace {

constexpr int32_t ScratchFrames = 4096;
int32_t scratch[2 * ScratchFrames]; // the silent mix, thrown away

// Mixes frames, thrown away, in pieces the scratch buffer holds.
void mixSilently(uint32_t frames) {
    while (frames > 0) {
        const uint32_t piece = frames < ScratchFrames ? frames : ScratchFrames;
        PlayerMix(static_cast<int32_t>(piece), scratch);
        frames -= piece;
    }
}

} // namespace

bool PlayerStartAt(int32_t order, int32_t row) {
    if (activePlayer == nullptr || !activePlayer->loaded) {
        return false;
    }
    ModulePlayer& p = *activePlayer;
    PlayerStop();
    PlayerStart(order);
    // As from a fresh load: the first tick at once, whatever an earlier song left of its last tick.
    p.tickCountdown       = 0;
    const uint16_t target = static_cast<uint16_t>((order & 0xFF) << 8 | (row & 0xFF));
    int32_t rowsRead      = 0;
    int32_t lastRow       = -1;
    // PlayerMix's own steps, stopped right after the tick that reads the row: each tick as it falls
    // due, then the frames up to the next one.
    for (;;) {
        if (p.tickCountdown < 256) {
            PlayerTick(p);
            p.tickCountdown += TickLength(p.tempo);
            if (p.firstTick) {
                const uint16_t position = LoadPosition(p);
                if (position == target) {
                    return true;
                }
                const int32_t readRow = position & 0xFF;
                // The song left the order, or came back to an earlier row, before the row.
                if ((position >> 8) != (order & 0xFF) || readRow <= lastRow || ++rowsRead > 256) {
                    return false;
                }
                lastRow = readRow;
            }
        }
        mixSilently(p.tickCountdown / 256);
    }
}

void PlayerLoopOrder(bool loop) {
    if (activePlayer != nullptr) {
        StoreLoopOrder(*activePlayer, loop ? 1 : 0);
    }
}
