// The flower model of the dot flower scene: 11 closed pieces (ten petals of 8 vertices and 12 faces
// around the vertical line x = 3.4, z = 0, then one leaf of 26 vertices and 48 faces along the x axis).
// Written into FlowerModel.cpp by tools/flowergen from data/flower/flower.txt.
#pragma once

#include <cstdint>

#include "geometry/Point3.h"

constexpr int32_t FlowerVertexCount      = 106;
constexpr int32_t FlowerFaceCount        = 168;
constexpr int32_t FlowerPetalCount       = 10;
constexpr int32_t FlowerPetalVertexCount = 8;  // per petal
constexpr int32_t FlowerPetalFaceCount   = 12; // per petal
constexpr int32_t FlowerLeafVertexCount  = 26;
constexpr int32_t FlowerLeafFaceCount    = 48;
constexpr float FlowerCentreX            = 3.4f; // the petals stand around x = 3.4, z = 0

// The vertex table, then directly after it the face table: three vertex indices a triangle,
// counter-clockwise seen from outside the piece. Petals first, in the order of the source, then the leaf.
struct FlowerModelData {
    Point3 vertices[FlowerVertexCount];
    uint16_t faces[FlowerFaceCount][3];
};
static_assert(sizeof(FlowerModelData) == 1272 + 1008, "the face table follows the vertex table directly");

extern const FlowerModelData FlowerModel;
