// ScalarGrid: a block of float samples on a unit-spaced 3D grid, x fastest, then y, then z, and the
// operations on whole grids: making one, a ball-shaped one, fading one and adding one into another.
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

// An n x n x n grid whose sample (x, y, z) is max(0, a - ((x - a)^2 + (y - a)^2 + (z - a)^2) / a),
// a = (n - 1) / 2. Null if allocation fails.
ScalarGrid* makeBallKernel(int32_t n);

// Every sample s becomes s - amount where that is above 0, else 0.
void fadeGrid(ScalarGrid& grid, float amount);

// Adds source into target with source sample (0, 0, 0) at target sample (x0, y0, z0); whatever
// falls outside the target is left out.
void addGridAt(ScalarGrid& target, const ScalarGrid& source, int32_t x0, int32_t y0, int32_t z0);
