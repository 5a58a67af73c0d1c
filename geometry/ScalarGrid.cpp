// ScalarGrid: heap creation of zero-filled sample grids. Grids are made once, at scene init, and
// never freed.
#include "geometry/ScalarGrid.h"

#include <cstdlib>

ScalarGrid* createScalarGrid(int32_t sizeX, int32_t sizeY, int32_t sizeZ) {
    if (sizeX <= 0 || sizeY <= 0 || sizeZ <= 0) {
        return nullptr;
    }
    const size_t count = static_cast<size_t>(sizeX) * static_cast<size_t>(sizeY) * static_cast<size_t>(sizeZ);
    auto* grid         = static_cast<ScalarGrid*>(std::malloc(sizeof(ScalarGrid)));
    auto* values       = static_cast<float*>(std::calloc(count, sizeof(float)));
    if (grid == nullptr || values == nullptr) {
        std::free(grid);
        std::free(values);
        return nullptr;
    }
    *grid = ScalarGrid{sizeX, sizeY, sizeZ, values};
    return grid;
}
