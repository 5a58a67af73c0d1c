// The nine mesh records as the show starts: the cage turning round the eye (Mesh 1 to 6, a dark copy
// under a red one) and the logo drifting past (Mesh 7 to 9). Only the columns that differ between
// records are listed; all other rates are 0, depth test off, blending on, 8-bit indices.
#include "data/CageMesh.h"
#include "data/LogoMesh.h"
#include "data/ShowRecords.h"

namespace {

struct MeshAsset {
    const Point3* vertices;
    const uint8_t* indices;
    uint16_t vertexCount;
    uint16_t triangleCount;
};

constexpr MeshAsset Cage = {CageMesh.vertices, CageMesh.indices, CageVertexCount, CageTriangleCount};
constexpr MeshAsset Logo = {LogoMesh.vertices, LogoMesh.indices, LogoVertexCount, LogoTriangleCount};

// One record from its table row; the scale is the same on all three axes.
constexpr MeshParams meshRecord(const MeshAsset& mesh, float fieldOfView, float nearDistance,
                                float farDistance, Point3 position, float positionRateX, Point3 rotation,
                                Point3 rotationRate, float scale, Color4 color, uint8_t noCulling) {
    MeshParams p    = {};
    p.vertices      = mesh.vertices;
    p.indices       = mesh.indices;
    p.vertexCount   = mesh.vertexCount;
    p.triangleCount = mesh.triangleCount;
    p.fieldOfView   = fieldOfView;
    p.nearDistance  = nearDistance;
    p.farDistance   = farDistance;
    p.positionX     = position.x;
    p.positionY     = position.y;
    p.positionZ     = position.z;
    p.positionRateX = positionRateX;
    p.rotationX     = rotation.x;
    p.rotationY     = rotation.y;
    p.rotationZ     = rotation.z;
    p.rotationRateX = rotationRate.x;
    p.rotationRateY = rotationRate.y;
    p.rotationRateZ = rotationRate.z;
    p.scaleX = p.scaleY = p.scaleZ = scale;
    p.color                        = color;
    p.depthTest                    = 0;
    p.blend                        = 1;
    p.noCulling                    = noCulling;
    p.indexKind                    = MeshIndexBytes;
    p.lastSeconds                  = 0.0;
    return p;
}

} // namespace

// clang-format off
//                            mesh  fov   near   far   position          x rate  rotation             rotation rates        scale  colour (r, g, b, a)           no culling
MeshParams Mesh1 = meshRecord(Cage, 160, 0.01f, 800, {0, 0, 0},          0,      {0, 0, 0},           {2, 34, 2},           100,   {0.0f,  0.0f,  0.0f,  0.7f},  0);
MeshParams Mesh2 = meshRecord(Cage, 165, 0.01f, 800, {0, 0, 0},          0,      {0, 0, 0},           {2, 34, 2},           100,   {0.8f,  0.0f,  0.0f,  0.24f}, 0);
MeshParams Mesh3 = meshRecord(Cage, 155, 0.01f, 800, {0, 0, 0},          0,      {0, 0, 0},           {-15, -64, -2},       100,   {0.0f,  0.0f,  0.0f,  0.7f},  0);
MeshParams Mesh4 = meshRecord(Cage, 160, 0.01f, 800, {0, 0, 0},          0,      {0, 0, 0},           {-15, -64, -2},       100,   {0.8f,  0.0f,  0.0f,  0.25f}, 0);
MeshParams Mesh5 = meshRecord(Cage, 150, 0.01f, 800, {0, 0, 0},          0,      {0, 0, 0},           {-15, 24, 40},        100,   {0.0f,  0.0f,  0.0f,  0.7f},  0);
MeshParams Mesh6 = meshRecord(Cage, 155, 0.01f, 800, {0, 0, 0},          0,      {0, 0, 0},           {-15, 24, 40},        100,   {0.8f,  0.0f,  0.0f,  0.25f}, 0);
MeshParams Mesh7 = meshRecord(Logo, 80,  0.1f,  600, {0, 0, -3.6f},      0,      {-0.1f, 0, 0},       {0.2f, -0.2f, 0.5f},  47.5f, {0.78f, 0.78f, 0.26f, 0.6f},  1);
MeshParams Mesh8 = meshRecord(Logo, 75,  0.01f, 600, {0, 0, -8},         0,      {0.2f, -0.2f, 0},    {-0.2f, 1.2f, 0.2f},  20,    {0.65f, 0.65f, 0.28f, 0.45f}, 1);
MeshParams Mesh9 = meshRecord(Logo, 75,  0.1f,  600, {3, 0, -14},        0.5f,   {-0.1f, 0.2f, 0.1f}, {0.2f, 2, -0.2f},     20,    {0.65f, 0.65f, 0.26f, 0.3f},  1);
// clang-format on
