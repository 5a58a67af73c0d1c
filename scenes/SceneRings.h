// SceneRings: concentric rings of one small flat shape in a faint translucent white, seen in a 2D
// view centred on its lower-left corner, the whole pattern turning a little further every frame and
// flipping its direction at fixed song positions.
#pragma once

#include <cstdint>

#include "music/SongPos.h"
#include "runtime/ShowTypes.h"

// The params record of a ring entry; angle and spinRate change at run time and are never reset.
struct RingParams {
    float alpha;           // alpha of the shapes' white, 0..1
    float angle;           // turn of the whole pattern, degrees; grows by spinRate every frame
    float ringCount;       // number of rings
    float shapesFirst;     // shapes on the innermost ring
    float shapesStep;      // shapes added per ring outward
    float phaseStep;       // radians added per ring to the first shape's position
    float outerRadius;     // view units; the ring spacing is (outerRadius - innerRadius) / ringCount
    float innerRadius;     // view units; radius of the innermost ring
    float spinRate;        // degrees per frame; its sign flips at each event
    int8_t eventCount;     // number of events
    const SongPos* events; // eventCount song positions at which the turning direction flips
    uint8_t* fired;        // eventCount flags: 0 = not yet fired, 1 = fired
};

// init does nothing; render draws the rings, then checks the events against the frame's position.
extern const SceneKind SceneRings;
