// The small flat shape that the ring scene repeats round its rings. The song positions at which the
// rings flip are the ring records' (data/ShowRecords.h).
#pragma once

#include <cstdint>

#include "geometry/Point3.h"

constexpr int32_t RingShapeVertexCount   = 8;
constexpr int32_t RingShapeTriangleCount = 6;

extern const Point3 RingShapeVertices[RingShapeVertexCount];       // x, y, z, view units, z = 0
extern const uint8_t RingShapeIndices[3 * RingShapeTriangleCount]; // three vertex indices a triangle
