// SceneFade: a full-screen colour laid over everything drawn before it in the frame, fading in or
// out over a fixed time once per activation of its entry.
#pragma once

#include "runtime/ShowTypes.h"
#include "scenes/Color4.h"

// A fade's parameters and its run state; entries that share a record share the run.
struct FadeParams {
    Color4 color;             // red, green, blue (0..1) used; alpha replaced by the fade's own
    float duration;           // seconds of one run
    uint8_t rising;           // nonzero: alpha 0 to 1 (covers); zero: 1 to 0 (uncovers)
    uint8_t running;          // a run is in progress; cleared by init
    double startSeconds;      // ShowTime.seconds at which the current or last run began
    const ScriptEntry* owner; // the entry that began the current or last run, or none
};

extern const SceneKind SceneFade;
