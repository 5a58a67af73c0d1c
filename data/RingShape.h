// The small flat shape that the ring scene repeats round its rings, and the song positions at which
// the rings' turning direction flips, with the one array of fired flags that every ring record shares.
#pragma once

#include <cstdint>

#include "geometry/Point3.h"
#include "scenes/SceneRings.h"

constexpr int32_t RingShapeVertexCount   = 8;
constexpr int32_t RingShapeTriangleCount = 6;
constexpr int8_t RingEventCount          = 5;

extern const Point3 RingShapeVertices[RingShapeVertexCount];       // x, y, z, view units, z = 0
extern const uint8_t RingShapeIndices[3 * RingShapeTriangleCount]; // three vertex indices a triangle
extern const SongPos RingEvents[RingEventCount];                   // (order, row)
extern uint8_t RingEventsFired[RingEventCount];                    // all 0 at start, never reset
