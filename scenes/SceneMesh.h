// SceneMesh: one built-in triangle mesh in a single flat translucent colour, under its own
// perspective and model transform, every value drifting linearly with the show clock.
#pragma once

#include <cstdint>

#include "geometry/Point3.h"
#include "runtime/ShowTypes.h"
#include "scenes/Color4.h"

// The params record of one mesh entry: what to draw, how, and the drifting values with their rates
// (rates per second of show time). The scene keeps no state outside it.
struct MeshParams {
    const Point3* vertices; // the mesh's vertex array, mesh units
    const void* indices;    // three indices a triangle, 8- or 16-bit as indexKind says
    uint16_t vertexCount;   // vertices in the array; drawing does not need it
    uint16_t triangleCount; // triangles drawn: 3 * triangleCount indices
    float fieldOfView;      // vertical field of view, degrees
    float fieldOfViewRate;  // degrees per second
    float nearDistance;     // near clip distance, eye units
    float nearRate;         // eye units per second
    float farDistance;      // far clip distance, eye units
    float farRate;          // eye units per second
    float positionX;        // translation before the rotation, mesh units
    float positionY;        // mesh units
    float positionZ;        // mesh units
    float positionRateX;    // mesh units per second; stored x, z, y: this one drives x,
    float positionRateZ;    // this one z,
    float positionRateY;    // and this one y
    float rotationX;        // degrees about the x axis
    float rotationY;        // degrees about the y axis
    float rotationZ;        // degrees about the z axis
    float rotationRateX;    // degrees per second
    float rotationRateY;    // degrees per second
    float rotationRateZ;    // degrees per second
    float scaleX;           // eye units per mesh unit
    float scaleY;           // eye units per mesh unit
    float scaleZ;           // eye units per mesh unit
    float scaleRateX;       // eye units per mesh unit, per second
    float scaleRateY;       // eye units per mesh unit, per second
    float scaleRateZ;       // eye units per mesh unit, per second
    Color4 color;           // of every triangle, each part 0..1
    uint8_t depthTest;      // nonzero: depth test on
    uint8_t blend;          // nonzero: source-alpha blending on
    uint8_t noCulling;      // nonzero: back faces drawn too; zero: back faces culled
    uint8_t indexKind;      // 1: 8-bit indices; anything else: 16-bit indices
    double lastSeconds;     // seconds of show time of this record's previous frame; 0 at start
};

// init does nothing; render draws the entry's mesh, then advances its record.
extern const SceneKind SceneMesh;

// Index kind of 8-bit index arrays (drawn one glArrayElement at a time).
constexpr uint8_t MeshIndexBytes = 1;
