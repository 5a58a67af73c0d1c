// The ring scene's shape (a slim leaf-like outline, 1.8 wide and 3.35 tall) and its triangles.
#include "data/RingShape.h"

// clang-format off
const Point3 RingShapeVertices[RingShapeVertexCount] = {
    //  x       y       z
    { 0.0f,  -1.675f,  0.0f},
    {-0.15f, -1.025f,  0.0f},
    {-0.9f,   0.175f,  0.0f},
    {-0.15f,  0.925f,  0.0f},
    { 0.0f,   1.675f,  0.0f},
    { 0.15f,  0.925f,  0.0f},
    { 0.9f,  -0.375f,  0.0f},
    { 0.2f,  -1.025f,  0.0f},
};

const uint8_t RingShapeIndices[3 * RingShapeTriangleCount] = {
    1, 2, 3,
    0, 1, 7,
    1, 6, 7,
    1, 3, 6,
    3, 4, 5,
    6, 3, 5,
};
// clang-format on
