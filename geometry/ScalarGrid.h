// ScalarGrid: a block of float samples on a unit-spaced 3D grid, x fastest, then y, then z.
// Sample (x, y, z) sits at the grid-space point (x, y, z) and is values[x + sizeX * (y + sizeY * z)].
#pragma once

#include <cstdint>

struct ScalarGrid {
    int32_t sizeX; // samples along x
    int32_t sizeY; // samples along y
    int32_t sizeZ; // samples along z
    float* values; // sizeX * sizeY * sizeZ samples, x fastest
};

// Takes a grid record and its samples from the heap, all samples 0. Returns null when either
// allocation fails or a size is not positive. Grids live until the process ends.
ScalarGrid* createScalarGrid(int32_t sizeX, int32_t sizeY, int32_t sizeZ);

// Index of sample (x, y, z) in grid.values.
inline int32_t gridIndex(const ScalarGrid& grid, int32_t x, int32_t y, int32_t z) {
    return x + grid.sizeX * (y + grid.sizeY * z);
}
