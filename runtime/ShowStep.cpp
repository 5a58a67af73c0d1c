// The stepping loop's three steps: a frame drawn over the show script at the player's position and
// the frame's own time, its sound mixed in stretches, the stepped clock moved on to the next frame.
#include "runtime/ShowStep.h"

#include "data/ShowScript.h"
#include "music/AudioOutput.h"
#include "music/Player.h"
#include "platform/PlatformClock.h"
#include "runtime/ShowDispatch.h"

namespace {

struct StepScratch {
    int32_t mix[2 * AudioMixChunkFrames]; // a stretch of sound thrown away
};

StepScratch scratch;

// Counts of the stepped clock at frame: clockStart + frame * frequency / fps, so that the frames'
// steps carry their remainders.
int64_t frameCount(const ShowSteps& steps, int64_t frame) {
    return steps.clockStart + frame * PlatformClockFrequency() / steps.fps;
}

} // namespace

void ShowStepBegin(ShowSteps& steps, int32_t fps) {
    steps.fps        = fps;
    steps.frame      = 0;
    steps.clockStart = PlatformClockCount();
}

SongPos ShowStepPosition() {
    return SongPosUnpack(PlayerPosition());
}

int32_t ShowStepDraw(const ShowSteps&, SongPos at) {
    return ShowDispatch(ShowActiveScript(), ShowTime{at.order, at.row, ShowSeconds()});
}

uint32_t ShowStepSoundFrames(const ShowSteps& steps, int64_t frame) {
    return static_cast<uint32_t>((frame + 1) * AudioFrameRate / steps.fps -
                                 frame * AudioFrameRate / steps.fps);
}

uint32_t ShowStepMix(const ShowSteps& steps, int32_t* mix, uint16_t watch, bool* heard) {
    const uint32_t frames = ShowStepSoundFrames(steps, steps.frame);
    for (uint32_t done = 0; done < frames; done += AudioMixChunkFrames) {
        const uint32_t chunk = frames - done < AudioMixChunkFrames ? frames - done : AudioMixChunkFrames;
        PlayerMix(static_cast<int32_t>(chunk), mix != nullptr ? mix + 2 * done : scratch.mix);
        if (heard != nullptr && PlayerPosition() == watch) {
            *heard = true;
        }
    }
    return frames;
}

void ShowStepNext(ShowSteps& steps) {
    PlatformClockStep(frameCount(steps, steps.frame + 1) - frameCount(steps, steps.frame));
    ++steps.frame;
}

void ShowStepTo(ShowSteps& steps, int64_t frame) {
    steps.frame = frame;
    PlatformClockStep(frameCount(steps, frame) - PlatformClockCount());
}
