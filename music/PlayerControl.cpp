// The control surface: start at an order, stop, read the published position, set the master
// volume. Runs on the frame thread; shares only playing, position and masterVolume with the mixer.
#include "music/ModulePlayer.h"
#include "music/Player.h"

#include <cstring>

void PlayerStart(int32_t order) {
    ModulePlayer* player = activePlayer;
    if (player == nullptr)
        return;
    ModulePlayer& p = *player;
    // A load that found no song leaves the player stopped: there is no tempo to time ticks by.
    if (LoadPlaying(p) || !p.loaded)
        return;
    // A negative order counts as one past the song's end, which the first tick turns into restartOrder.
    if (order < 0)
        order = static_cast<int32_t>(p.header.orderCount);
    p.nextOrder = order;
    p.order     = static_cast<uint32_t>(order);
    p.row       = 0;
    p.nextRow   = 0;
    std::memset(static_cast<void*>(p.channels), 0, sizeof p.channels);
    for (uint32_t c = 0; c < ChannelSlots; ++c)
        p.channels[c].pan = p.header.channelPan[c];
    p.songVolume = 64;
    p.speed      = p.header.initialSpeed;
    p.tick       = static_cast<uint8_t>(p.header.initialSpeed - 1);
    p.tempo      = p.header.initialTempo;
    PublishPosition(p);
    StorePlaying(p, 1);
}

void PlayerStop() {
    if (activePlayer != nullptr && LoadPlaying(*activePlayer))
        StorePlaying(*activePlayer, 0);
}

uint16_t PlayerPosition() {
    if (activePlayer == nullptr)
        return 0;
    return LoadPosition(*activePlayer);
}

void PlayerSetVolume(uint8_t volume) {
    if (activePlayer != nullptr)
        StoreMasterVolume(*activePlayer, volume);
}
