// Point3: the vertex type of the meshes, the flower model, the polygonizer and the subdivision.
#pragma once

struct Point3 {
    float x, y, z;
};
