// SceneDots: the dot flower under its veil. Init samples every face of the flower model into per-depth
// point stores; render draws the deepest store of each face as faint additive points, each nudged by a
// fixed pseudo-random offset, swinging in front of the eye over the fading trails of earlier frames.
#pragma once

#include <cstdint>

#include "data/FlowerModel.h"
#include "geometry/Subdivide.h"
#include "runtime/ShowTypes.h"

extern const SceneKind SceneDots;

constexpr float DotsThreshold = 0.01f; // doubled-area threshold of the face sampling (0.009999999776482582)
constexpr float DotsStartKick = 10.0f; // the kick before the scene's first frame, in view units of lift

// Integer to real in (0, 1]: 1 - h * 2^-31 with h the low 31 bits of y * (y * y * 15731 + 789221)
// - 771171059 (wrapping 32-bit arithmetic), y = x ^ (x << 13).
double hashNoise(int32_t x);

// Offset added to coordinate i of every drawn point whose index k gives i = 3k + axis: 0.05 * hashNoise(i)
// rounded to a 32-bit float, in (0, 0.05].
inline float pointOffset(int32_t i) {
    return static_cast<float>(0.05 * hashNoise(i));
}

// The lift of one frame. A row whose noise exceeds 0.5 renews the kick to (hashNoise(seconds truncated)
// - 1) * 40; then, while the kick exceeds 0.5, the flower is lifted by hashNoise(sway truncated) * kick
// units and the kick shrinks to a third. Returns the lift (0 when the kick does not exceed 0.5).
float applyKick(float& kick, int32_t row, double seconds, float sway);

// What the scene keeps between frames.
struct DotsScene {
    SampleLevel* faceChains[FlowerFaceCount]; // one sample chain per face of the model, in face order
    bool faceChainsBuilt;                     // the chains are made, at the first init
    float kick;                               // lifts the flower on the scene's first frames; see applyKick
};

// The scene's state, for the tests and the workbench to read and set.
DotsScene& dotsState();

// The scene's kick as it stands now (it starts at DotsStartKick and is never reset).
float dotsKick();

// Samples face k of the flower model into chains[k], for all faces, at DotsThreshold.
void sampleFlower(SampleLevel* chains[]);

// Calls emit(x, y, z) for every point that the scene draws of one chain: point k of the deepest level,
// plus its offsets, for 3k below levelCapacity(chain length) and below the level's count; nothing is
// read past the level's count. A null chain draws nothing.
template <class Emit> void forEachDrawnPoint(const SampleLevel* chain, Emit&& emit) {
    const int32_t levels = chainLength(chain);
    if (levels == 0) {
        return;
    }
    const SampleLevel* last = deepestLevel(chain);
    const int32_t bound     = levelCapacity(levels);
    for (int32_t i = 0; i < bound && i < last->count; i += 3) {
        const float* p = last->items + i;
        emit(p[0] + pointOffset(i), p[1] + pointOffset(i + 1), p[2] + pointOffset(i + 2));
    }
}
