// CageMesh: the open cube shell with rounded edges and corners that the mesh scene turns round the
// eye. Its data (data/CageMesh.cpp) is written by tools/meshgen from data/meshes/cage.txt.
#pragma once

#include <cstdint>

#include "data/ByteIndexedMesh.h"

constexpr uint16_t CageVertexCount   = 184;
constexpr uint16_t CageTriangleCount = 232;

// Triangles counter-clockwise seen from inside the shell.
using CageMeshData = ByteIndexedMesh<CageVertexCount, CageTriangleCount>;
static_assert(byteIndexedMeshIsPacked<CageVertexCount, CageTriangleCount>());

extern const CageMeshData CageMesh;
