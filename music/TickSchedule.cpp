// PlayerMix: the ticks as they fall due, the channels mixed in the frames between two of them.
#include "music/TickSchedule.h"

#include "music/Mixer.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "music/Sequencer.h"

#include <cstring>

uint32_t TickLength(uint32_t tempo) {
    // Tempo 125 gives 1411200000 / 6250 = 225792, exactly 882 frames.
    return 1411200000u / (tempo * 50u);
}

bool TickIfDue(ModulePlayer& p) {
    if (p.tickCountdown >= 256) {
        return false;
    }
    PlayerTick(p);
    // Added, not assigned, so the part of a frame left over carries into the next tick instead of
    // being lost: at tempo 130 a tick is 217107 units, 848 frames and 19 over.
    p.tickCountdown += TickLength(p.tempo);
    return true;
}

void PlayerMix(int32_t frames, int32_t* out) {
    if (frames <= 0)
        return;
    ModulePlayer* player = activePlayer;
    if (player == nullptr || !LoadPlaying(*player)) {
        std::memset(out, 0, sizeof(int32_t) * 2 * static_cast<size_t>(frames));
        return;
    }
    ModulePlayer& p = *player;
    p.framesLeft    = frames;
    while (p.framesLeft != 0) {
        TickIfDue(p);
        const uint32_t due = p.tickCountdown / 256;
        const int32_t n =
            due < static_cast<uint32_t>(p.framesLeft) ? static_cast<int32_t>(due) : p.framesLeft;
        // Takes off whole frames only. Reaching the tick leaves 0..255, which makes it due on the
        // next pass; a shorter request leaves the rest for the next call.
        p.tickCountdown -= 256u * static_cast<uint32_t>(n);
        p.framesLeft -= n;
        MixChannels(p, n, out);
        out += 2 * n;
    }
}
