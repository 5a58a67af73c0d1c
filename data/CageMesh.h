// CageMesh: the open cube shell with rounded edges and corners that the mesh scene turns round the
// eye. Its data (data/CageMesh.cpp) is written by tools/meshgen from data/meshes/cage.txt.
#pragma once

#include <cstdint>

#include "geometry/Point3.h"

constexpr uint16_t CageVertexCount   = 184;
constexpr uint16_t CageTriangleCount = 232;

// The vertex array with the index array stored directly after it: three unsigned bytes a triangle,
// counter-clockwise seen from inside the shell.
struct CageMeshData {
    Point3 vertices[CageVertexCount];
    uint8_t indices[3 * CageTriangleCount];
};

extern const CageMeshData CageMesh;
