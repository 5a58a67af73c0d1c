// LogoMesh: the flat lettering "qelv" in the plane z = 0 that the mesh scene drifts past the eye.
// Its data (data/LogoMesh.cpp) is written by tools/meshgen from data/meshes/logo.txt.
#pragma once

#include <cstdint>

#include "geometry/Point3.h"

constexpr uint16_t LogoVertexCount   = 189;
constexpr uint16_t LogoTriangleCount = 184;

// The vertex array with the index array stored directly after it: three unsigned bytes a triangle,
// clockwise seen from +z.
struct LogoMeshData {
    Point3 vertices[LogoVertexCount];
    uint8_t indices[3 * LogoTriangleCount];
};

extern const LogoMeshData LogoMesh;
