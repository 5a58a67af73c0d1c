// SceneField: the spinning hyperboloid wireframe. A fixed field on the 32-cube grid is
// polygonized once at level 40 and drawn every frame as a faint pale-blue wireframe right of and
// below the view's centre, spun at a speed that the song position drives.
#pragma once

#include <cstdint>

#include "geometry/Point3.h"
#include "runtime/ShowTypes.h"

extern const SceneKind SceneField;

// The scene's run-time state: one instance for the kind, made by init.
struct FieldScene {
    float* field;          // 32,768 samples of the hyperboloid field, x fastest; null if allocation failed
    Point3* triangles;     // room for TriangleBufferCapacity triangles; null if allocation failed
    int32_t triangleCount; // triangles in the buffer; 0 until the first render
    float spinAngle;       // degrees about the axis (0, 1, 0.3)
    float spinSpeed;       // degrees per second; the angle changes by spinSpeed * (lastSeconds - seconds)
    float lastSeconds;     // seconds of show time at the previous render
};

// The scene's state, for the tests to read and set.
FieldScene& fieldState();

// Writes sample (x, y, z) = 4 (x - 16)^2 + 8 (y - 16) (z - 16) for the 32,768 samples: at level 40
// a hyperboloid of one sheet around the line through (16, 16, 16) along (0, 1, -1).
void fillHyperboloidField(float* values);

// The spin speed after the song position's speed rules, applied in order to spinSpeed.
float applySpinRules(float spinSpeed, int32_t order, int32_t row);
