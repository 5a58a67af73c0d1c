// ByteIndexedMesh: the layout of the show's built-in meshes, a vertex array with its index array
// stored directly after it, three unsigned bytes a triangle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/Point3.h"

template <uint16_t VertexCount, uint16_t TriangleCount> struct ByteIndexedMesh {
    Point3 vertices[VertexCount];
    uint8_t indices[3 * TriangleCount];
};

// The index array follows the vertex array with no padding between or after them.
template <uint16_t VertexCount, uint16_t TriangleCount> constexpr bool byteIndexedMeshIsPacked() {
    using Mesh = ByteIndexedMesh<VertexCount, TriangleCount>;
    return offsetof(Mesh, indices) == sizeof(Point3) * VertexCount &&
           sizeof(Mesh) == sizeof(Point3) * VertexCount + 3 * TriangleCount;
}
