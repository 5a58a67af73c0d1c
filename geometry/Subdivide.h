// Adaptive triangle subdivision: turns one triangle into sample points spread evenly over it, with a
// store per depth so that a caller can draw the finest depth alone. Centroid splits on even depths,
// edge-midpoint splits on odd depths, deeper while a piece's doubled area exceeds the threshold.
#pragma once

#include <cstdint>

#include "geometry/Point3.h"

// The points of one depth of one seed triangle, in the order the depth-first recursion reached them.
struct SampleLevel {
    float* items;      // x, y, z per point; room for 6 * levelCapacity(depth + 1) floats
    int32_t count;     // floats stored so far, always a multiple of 3
    SampleLevel* next; // the level of depth + 1, or null while that depth has not been reached
};

// Samples triangle a, b, c with doubled-area threshold t; returns the chain's depth-0 level (null only
// when the heap cannot give even that). The chain's levels are never freed by the show.
SampleLevel* sampleTriangle(Point3 a, Point3 b, Point3 c, float t);

// One split of piece a, b, c at depth d of chain, then the pieces whose doubled area exceeds t at d + 1.
// A depth whose level cannot be allocated is not entered.
void subdivideTriangle(SampleLevel* chain, Point3 a, Point3 b, Point3 c, float t, int32_t d);

// (c - a) x (b - a).
Point3 edgeCross(Point3 a, Point3 b, Point3 c);

// |edgeCross(a, b, c)|: twice the area of triangle a, b, c.
float doubledArea(Point3 a, Point3 b, Point3 c);

// 1 for n <= 1, else 3 * levelCapacity(n - 1) + 3, i.e. (5 * 3^(n-1) - 3) / 2; saturates at INT32_MAX.
int32_t levelCapacity(int32_t n);

// Number of levels in a chain: its deepest depth plus one (0 for a null chain).
int32_t chainLength(const SampleLevel* chain);

// The chain's level of the deepest depth it reached (null for a null chain).
const SampleLevel* deepestLevel(const SampleLevel* chain);

// Gives a chain's levels back to the heap. The show keeps its chains for its whole life and never
// calls this; tools, tests and benchmarks that build chains of their own do.
void releaseSampleChain(SampleLevel* chain);
