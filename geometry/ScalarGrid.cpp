// ScalarGrid: heap creation of zero-filled sample grids (made once, at scene init, never freed), the
// ball kernel, and the fade and the offset addition over whole grids.
#include "geometry/ScalarGrid.h"

#include <cstdlib>

// Builds grids as two heap blocks, a record and its samples, and changes existing grids in place.
// The ball kernel gets its storage from the creation function and passes on its null, so callers
// must check either result before handing it as a reference to the fade or the addition. Those two
// check no pointers and allocate nothing; both rely on the sizes in the record matching the sample
// block.
ScalarGrid* createScalarGrid(int32_t sizeX, int32_t sizeY, int32_t sizeZ) {
    if (sizeX <= 0 || sizeY <= 0 || sizeZ <= 0) {
        return nullptr;
    }
    // Each size is widened before multiplying, so the product is not formed in 32 bits; the sign
    // check above keeps a negative from becoming a huge count.
    const size_t count = static_cast<size_t>(sizeX) * static_cast<size_t>(sizeY) * static_cast<size_t>(sizeZ);
    auto* grid         = static_cast<ScalarGrid*>(std::malloc(sizeof(ScalarGrid)));
    auto* values       = static_cast<float*>(std::calloc(count, sizeof(float)));
    // Either allocation may have failed alone; free accepts null, so one path releases whichever
    // succeeded.
    if (grid == nullptr || values == nullptr) {
        std::free(grid);
        std::free(values);
        return nullptr;
    }
    *grid = ScalarGrid{sizeX, sizeY, sizeZ, values};
    return grid;
}

ScalarGrid* makeBallKernel(int32_t n) {
    ScalarGrid* kernel = createScalarGrid(n, n, n);
    if (kernel == nullptr) {
        return nullptr;
    }
    const float a = static_cast<float>(n - 1) * 0.5f;
    for (int32_t z = 0; z < n; ++z) {
        for (int32_t y = 0; y < n; ++y) {
            for (int32_t x = 0; x < n; ++x) {
                const float dx                              = static_cast<float>(x) - a;
                const float dy                              = static_cast<float>(y) - a;
                const float dz                              = static_cast<float>(z) - a;
                // With n = 5, a is 2: the centre gets 2, a direct neighbour 2 - 1/2 = 1.5, a face
                // centre 2 - 4/2 = 0, and a corner 2 - 12/2 = -4, stored as 0.
                const float v                               = a - (dx * dx + dy * dy + dz * dz) / a;
                kernel->values[gridIndex(*kernel, x, y, z)] = v > 0.0f ? v : 0.0f;
            }
        }
    }
    return kernel;
}

void fadeGrid(ScalarGrid& grid, float amount) {
    const int32_t count = grid.sizeX * grid.sizeY * grid.sizeZ;
    float* values       = grid.values;
    for (int32_t i = 0; i < count; ++i) {
        const float s = values[i] - amount;
        // The clamp stops repeated fades at 0, and turns a negative sample into 0 even when amount
        // is 0.
        values[i]     = s > 0.0f ? s : 0.0f;
    }
}

void addGridAt(ScalarGrid& target, const ScalarGrid& source, int32_t x0, int32_t y0, int32_t z0) {
    // The far edges clip; so do the near ones, should an offset ever be negative.
    const int32_t xBegin = x0 < 0 ? 0 : x0, yBegin = y0 < 0 ? 0 : y0, zBegin = z0 < 0 ? 0 : z0;
    const int32_t xEnd = x0 + source.sizeX < target.sizeX ? x0 + source.sizeX : target.sizeX;
    const int32_t yEnd = y0 + source.sizeY < target.sizeY ? y0 + source.sizeY : target.sizeY;
    const int32_t zEnd = z0 + source.sizeZ < target.sizeZ ? z0 + source.sizeZ : target.sizeZ;
    for (int32_t z = zBegin; z < zEnd; ++z) {
        for (int32_t y = yBegin; y < yEnd; ++y) {
            float* to         = target.values + gridIndex(target, 0, y, z);
            const float* from = source.values + gridIndex(source, 0, y - y0, z - z0);
            // With x0 = -2 and five source samples, x runs 0 to 2 and reads source 2 to 4; a
            // source wholly outside gives an empty range.
            for (int32_t x = xBegin; x < xEnd; ++x) {
                to[x] += from[x - x0];
            }
        }
    }
}
