// The mesh records as the show starts: a built-in mesh in one flat translucent colour under its own
// perspective and transform, every value drifting by its rate a second. Indices are 8-bit.
// Written by qelv-show (tools/show) from data/show/meshes.txt; edit the source, not this file.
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

// One record from its table row; the last frame's seconds start at 0.
constexpr MeshParams meshRecord(const MeshAsset& mesh, float fieldOfView, float nearDistance,
                                float farDistance, Point3 position, Point3 positionRate, Point3 rotation,
                                Point3 rotationRate, Point3 scale, Color4 color, uint8_t noCulling,
                                float fieldOfViewRate, float nearRate, float farRate, Point3 scaleRate,
                                uint8_t depthTest, uint8_t blend) {
    MeshParams p      = {};
    p.vertices        = mesh.vertices;
    p.indices         = mesh.indices;
    p.vertexCount     = mesh.vertexCount;
    p.triangleCount   = mesh.triangleCount;
    p.fieldOfView     = fieldOfView;
    p.fieldOfViewRate = fieldOfViewRate;
    p.nearDistance    = nearDistance;
    p.nearRate        = nearRate;
    p.farDistance     = farDistance;
    p.farRate         = farRate;
    p.positionX       = position.x;
    p.positionY       = position.y;
    p.positionZ       = position.z;
    p.positionRateX   = positionRate.x;
    p.positionRateZ   = positionRate.z;
    p.positionRateY   = positionRate.y;
    p.rotationX       = rotation.x;
    p.rotationY       = rotation.y;
    p.rotationZ       = rotation.z;
    p.rotationRateX   = rotationRate.x;
    p.rotationRateY   = rotationRate.y;
    p.rotationRateZ   = rotationRate.z;
    p.scaleX          = scale.x;
    p.scaleY          = scale.y;
    p.scaleZ          = scale.z;
    p.scaleRateX      = scaleRate.x;
    p.scaleRateY      = scaleRate.y;
    p.scaleRateZ      = scaleRate.z;
    p.color           = color;
    p.depthTest       = depthTest;
    p.blend           = blend;
    p.noCulling       = noCulling;
    p.indexKind       = MeshIndexBytes;
    p.lastSeconds     = 0.0;
    return p;
}

} // namespace

// clang-format off
//                 mesh             fov  near   far  position       position rate rotation             rotation rate        scale                  colour (r, g, b, a)           no culling fov rate near rate far rate scale rate depth blend
MeshParams Mesh1 = meshRecord(Cage, 160, 0.01f, 800, {0, 0, 0},     {0, 0, 0},    {0, 0, 0},           {2, 34, 2},          {100, 100, 100},       {0, 0, 0, 0.7f},              0,         0,       0,        0,       {0, 0, 0}, 0,    1);
MeshParams Mesh2 = meshRecord(Cage, 165, 0.01f, 800, {0, 0, 0},     {0, 0, 0},    {0, 0, 0},           {2, 34, 2},          {100, 100, 100},       {0.8f, 0, 0, 0.24f},          0,         0,       0,        0,       {0, 0, 0}, 0,    1);
MeshParams Mesh3 = meshRecord(Cage, 155, 0.01f, 800, {0, 0, 0},     {0, 0, 0},    {0, 0, 0},           {-15, -64, -2},      {100, 100, 100},       {0, 0, 0, 0.7f},              0,         0,       0,        0,       {0, 0, 0}, 0,    1);
MeshParams Mesh4 = meshRecord(Cage, 160, 0.01f, 800, {0, 0, 0},     {0, 0, 0},    {0, 0, 0},           {-15, -64, -2},      {100, 100, 100},       {0.8f, 0, 0, 0.25f},          0,         0,       0,        0,       {0, 0, 0}, 0,    1);
MeshParams Mesh5 = meshRecord(Cage, 150, 0.01f, 800, {0, 0, 0},     {0, 0, 0},    {0, 0, 0},           {-15, 24, 40},       {100, 100, 100},       {0, 0, 0, 0.7f},              0,         0,       0,        0,       {0, 0, 0}, 0,    1);
MeshParams Mesh6 = meshRecord(Cage, 155, 0.01f, 800, {0, 0, 0},     {0, 0, 0},    {0, 0, 0},           {-15, 24, 40},       {100, 100, 100},       {0.8f, 0, 0, 0.25f},          0,         0,       0,        0,       {0, 0, 0}, 0,    1);
MeshParams Mesh7 = meshRecord(Logo, 80,  0.1f,  600, {0, 0, -3.6f}, {0, 0, 0},    {-0.1f, 0, 0},       {0.2f, -0.2f, 0.5f}, {47.5f, 47.5f, 47.5f}, {0.78f, 0.78f, 0.26f, 0.6f},  1,         0,       0,        0,       {0, 0, 0}, 0,    1);
MeshParams Mesh8 = meshRecord(Logo, 75,  0.01f, 600, {0, 0, -8},    {0, 0, 0},    {0.2f, -0.2f, 0},    {-0.2f, 1.2f, 0.2f}, {20, 20, 20},          {0.65f, 0.65f, 0.28f, 0.45f}, 1,         0,       0,        0,       {0, 0, 0}, 0,    1);
MeshParams Mesh9 = meshRecord(Logo, 75,  0.1f,  600, {3, 0, -14},   {0.5f, 0, 0}, {-0.1f, 0.2f, 0.1f}, {0.2f, 2, -0.2f},    {20, 20, 20},          {0.65f, 0.65f, 0.26f, 0.3f},  1,         0,       0,        0,       {0, 0, 0}, 0,    1);
// clang-format on
