// SceneBlobs: the metaball isosurface with glowing sprites over fading trails. Four blobs stamp
// balls into a fading 32-cube field; every frame the field is polygonized twice and drawn as a
// faint wireframe layer and an additive glow-sprite layer, each over a darkening of the picture.
#pragma once

#include <cstdint>

#include "geometry/Point3.h"
#include "geometry/ScalarGrid.h"
#include "runtime/ShowTypes.h"
#include "scenes/Color4.h"
#include "scenes/GlowTexture.h"

extern const SceneKind SceneBlobs;

enum class BlobStyle { wire, sprites };

// One of the two layers drawn every frame, in table order.
struct BlobLayer {
    float level;     // isosurface level, field units (one ball's stamp peaks at 23/7)
    Color4 colour;   // line colour of the wire layer, each part 0..1 (the sprites' texture replaces it)
    BlobStyle style; // wire: the triangles' outlines; sprites: a glow on every sixteenth point
};

extern const BlobLayer BlobLayers[2];

// The scene's run-time state: one instance for the kind, made by init. Null buffers mean init
// could not allocate them, and the scene draws nothing.
struct BlobScene {
    ScalarGrid* field;     // 32 x 32 x 32 blob field
    ScalarGrid* kernel;    // 8 x 8 x 8 ball stamp
    Point3* triangles;     // room for TriangleBufferCapacity triangles
    int32_t triangleCount; // triangles of the latest polygonization
    TextureImage glow;     // 256 x 256 sprite texture, clamped
    double lastStepTime;   // seconds of show time from which the next catch-up begins; 0: not started
    int32_t spriteFrame;   // phase of the sprite selection, +1 every sprite pass
};

// The scene's state, for the tests to read and set.
BlobScene& blobsState();

// One simulation step at t seconds: fades the field by 0.4 and stamps the kernel at the blobs'
// places. Blob 1 always moves, blobs 2 and 3 (its mirror) from order 6, blob 4 from order 7.
void stepBlobs(ScalarGrid& field, const ScalarGrid& kernel, float t, int32_t order, int32_t row);

// Runs one step for every started 0.05 s from lastStepTime up to the frame's seconds (the first
// call only starts the clock) and returns the number of steps run.
int32_t catchUpBlobs(BlobScene& blobs, const ShowTime& time);

// Catches up, polygonizes the field at the layer's level and draws the layer over a darkening of
// the picture; lastStepTime becomes the frame's seconds.
void drawBlobLayer(BlobScene& blobs, const ShowTime& time, const BlobLayer& layer);
