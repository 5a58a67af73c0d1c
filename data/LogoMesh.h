// LogoMesh: the flat lettering "qelv" in the plane z = 0 that the mesh scene drifts past the eye.
// Its data (data/LogoMesh.cpp) is written by tools/meshgen from data/meshes/logo.txt.
#pragma once

#include <cstdint>

#include "data/ByteIndexedMesh.h"

constexpr uint16_t LogoVertexCount   = 189;
constexpr uint16_t LogoTriangleCount = 184;

// Triangles clockwise seen from +z.
using LogoMeshData = ByteIndexedMesh<LogoVertexCount, LogoTriangleCount>;
static_assert(byteIndexedMeshIsPacked<LogoVertexCount, LogoTriangleCount>());

extern const LogoMeshData LogoMesh;
