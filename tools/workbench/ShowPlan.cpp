// The show's plan: a copy of the player stepped through the stepping loop's mix, its position taken
// before each frame's sound, and the look-ups along the frames.
#include "tools/workbench/ShowPlan.h"

#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "runtime/ShowDispatch.h"
#include "runtime/ShowStep.h"
#include "scenes/SceneEnd.h"

#include <memory>

namespace {

// Bounds the plan of a song that neither wraps, stops nor reaches the end scene: at 60 frames a
// second the loop ends after 216000 frames, with endFrame left at -1.
constexpr int64_t MostFrames = int64_t{ShowStepDefaultFps} * 3600; // an hour

// Kinds are compared by address, and the walk relies on the closing entry whose kind is null. An
// inactive end entry does not settle the answer, as a later one may be active.
bool endsShow(SongPos at) {
    for (const ScriptEntry* entry = ShowActiveScript(); entry->kind != nullptr; ++entry) {
        if (entry->kind == &SceneEnd && ScriptEntryActive(*entry, at.order, at.row)) {
            return true;
        }
    }
    return false;
}

} // namespace

// The stepping works on the player in use, so the copy is put in use for the loop and the former
// player is put back after it. Every way out of the loop must pass that second PlayerUse, or the
// show would be left with a player that is freed on return.
ShowPlan PlanShow(const ModulePlayer& start) {
    ShowPlan plan;
    plan.orderCount           = start.header.orderCount;
    ModulePlayer* const inUse = activePlayer;
    const auto copy           = std::make_unique<ModulePlayer>(start);
    ShowSteps steps;
    PlayerUse(copy.get());
    for (; steps.frame < MostFrames; ++steps.frame) {
        const SongPos at = ShowStepPosition();
        // Tested before the position is stored, so endFrame equals the number of positions: an end
        // at frame 100 leaves frames 0 to 99 in the plan.
        if (endsShow(at)) {
            plan.endFrame = steps.frame;
            break;
        }
        if (at.order < ShowFirstOrder || LoadPlaying(*copy) == 0) {
            break; // the song came round to its start, or stopped
        }
        // Taken before the mix, which moves the player on: a frame is drawn at the position from
        // before its own sound.
        plan.positions.push_back(SongPosPack(at));
        ShowStepMix(steps, nullptr);
    }
    PlayerUse(inUse);
    return plan;
}

int64_t PlanFrames(const ShowPlan& plan) {
    return static_cast<int64_t>(plan.positions.size());
}

SongPos PlanPosition(const ShowPlan& plan, int64_t frame) {
    return SongPosUnpack(plan.positions[static_cast<size_t>(frame)]);
}

// Searches from the front, since a song may jump and its positions need not ascend. When frames
// step from 3:10 to 3:12, asking for 3:11 gives the first frame of 3:12. A jump backwards never
// counts as stepping over, and a position before the first frame's is not found unless the song
// comes to it later.
int64_t PlanFrameAt(const ShowPlan& plan, SongPos at) {
    for (int64_t k = 0; k < PlanFrames(plan); ++k) {
        const SongPos here = PlanPosition(plan, k);
        if (here.order == at.order && here.row == at.row) {
            return k;
        }
        if (k > 0 && SongPosBefore(PlanPosition(plan, k - 1), at) && SongPosBefore(at, here)) {
            return k;
        }
    }
    return -1;
}

int64_t PlanRowStart(const ShowPlan& plan, int64_t frame) {
    while (frame > 0 &&
           plan.positions[static_cast<size_t>(frame - 1)] == plan.positions[static_cast<size_t>(frame)]) {
        --frame;
    }
    return frame;
}

// For frames at rows A A A B B C, one row on from frame 1 gives 3, and one row back from frame 4
// gives 0. Going on past the last row stops at the plan's last frame, which need not be that row's
// start.
int64_t PlanRowsOn(const ShowPlan& plan, int64_t frame, int32_t rows) {
    const int64_t last = PlanFrames(plan) - 1;
    frame              = PlanRowStart(plan, frame);
    for (; rows > 0 && frame < last; --rows) {
        const uint16_t row = plan.positions[static_cast<size_t>(frame)];
        while (frame < last && plan.positions[static_cast<size_t>(frame)] == row) {
            ++frame;
        }
    }
    for (; rows < 0 && frame > 0; ++rows) {
        frame = PlanRowStart(plan, frame - 1);
    }
    return frame;
}

int64_t PlanEntryStart(const ShowPlan& plan, const ScriptEntry& entry) {
    for (int64_t k = 0; k < PlanFrames(plan); ++k) {
        const SongPos at = PlanPosition(plan, k);
        if (ScriptEntryActive(entry, at.order, at.row)) {
            return k;
        }
    }
    return -1;
}
