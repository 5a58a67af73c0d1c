// Test fixtures over the geometry records, each given back to the heap when the test ends: a cube
// ScalarGrid (with the sample reads and sums the grid and blob tests compare), the 8-sample ball
// kernel held the same way, and a subdivision sample chain.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "geometry/ScalarGrid.h"
#include "geometry/Subdivide.h"

struct Grid {
    ScalarGrid* grid;
    explicit Grid(int32_t n) : Grid(createScalarGrid(n, n, n)) {}
    explicit Grid(ScalarGrid* made) : grid(made) {}
    ~Grid() {
        std::free(grid->values);
        std::free(grid);
    }
    Grid(const Grid&)            = delete;
    Grid& operator=(const Grid&) = delete;
    float& at(int32_t x, int32_t y, int32_t z) { return grid->values[gridIndex(*grid, x, y, z)]; }
    float at(int32_t x, int32_t y, int32_t z) const { return grid->values[gridIndex(*grid, x, y, z)]; }
    float max() const { return *std::max_element(grid->values, grid->values + count()); }
    float min() const { return *std::min_element(grid->values, grid->values + count()); }
    double sum() const { return std::accumulate(grid->values, grid->values + count(), 0.0); }
    int32_t count() const { return grid->sizeX * grid->sizeY * grid->sizeZ; }
    bool same(const Grid& other) const {
        return std::memcmp(grid->values, other.grid->values, count() * sizeof(float)) == 0;
    }
};

struct Kernel : Grid {
    Kernel() : Grid(makeBallKernel(8)) {}
};

// A chain that gives its levels back when the test ends.
struct Chain {
    SampleLevel* head;
    explicit Chain(SampleLevel* h) : head(h) {}
    ~Chain() { releaseSampleChain(head); }
    Chain(const Chain&)            = delete;
    Chain& operator=(const Chain&) = delete;

    const SampleLevel* level(int32_t depth) const {
        const SampleLevel* l = head;
        for (int32_t d = 0; d < depth && l != nullptr; ++d) {
            l = l->next;
        }
        return l;
    }
    Point3 point(int32_t depth, int32_t index) const {
        const float* p = level(depth)->items + 3 * index;
        return Point3{p[0], p[1], p[2]};
    }
};
