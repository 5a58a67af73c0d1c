// The frame's sound mixed in ShowStepMix's stretches, each cut short at the row boundary where a swap
// falls due.
#include "tools/workbench/RowSwap.h"

#include "music/AudioOutput.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "tools/song/SongSwap.h"

namespace {

struct SwapScratch {
    int32_t mix[2 * AudioMixChunkFrames]; // sound mixed and thrown away
};

SwapScratch scratch;

} // namespace

uint32_t MixFrameSwapping(const ShowSteps& steps, int32_t* mix, RowSwap& swap) {
    const uint32_t frames = ShowStepSoundFrames(steps, steps.frame);
    uint32_t done         = 0;
    while (done < frames) {
        int32_t chunk =
            static_cast<int32_t>(frames - done < AudioMixChunkFrames ? frames - done : AudioMixChunkFrames);
        if (swap.frame >= 0 && swap.frame <= steps.frame && activePlayer != nullptr) {
            chunk = FramesBeforeRowBoundary(*activePlayer, chunk);
            if (chunk == 0) {
                SwapSongAtRowBoundary(*activePlayer, *swap.fresh);
                swap = {};
                continue;
            }
        }
        PlayerMix(chunk, mix != nullptr ? mix + 2 * done : scratch.mix);
        done += static_cast<uint32_t>(chunk);
    }
    return frames;
}
