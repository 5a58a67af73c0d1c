// What the show's source may name beyond itself: the scene kinds (with the kind of params record
// each takes), the built-in meshes and the show's texts, each with its name in the generated C++
// and the show's own data, for the tools that load a source into the running show.
#pragma once

#include "geometry/Point3.h"
#include "runtime/ShowTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The params records a scene kind takes, one kind of record a source file.
enum class RecordKind { None, Crawler, Fade, Ring, Mesh, Word };

struct ShowKindName {
    const char* name;    // in script.txt
    const char* cppName; // the SceneKind's name
    const char* header;  // the scene's header
    RecordKind records;  // what its entries name
    const SceneKind* kind;
};

struct ShowMeshName {
    const char* name;     // in meshes.txt
    const char* cppName;  // the mesh asset of data/MeshRecords.cpp
    const char* header;   // the mesh's header
    const char* cppAsset; // the asset's initialiser: vertices, indices, vertex and triangle counts
    const Point3* vertices;
    const uint8_t* indices; // three bytes a triangle
    uint16_t vertexCount;
    uint16_t triangleCount;
};

struct ShowTextName {
    const char* name;    // the label of data/texts/texts.txt
    const char* cppName; // of data/ShowTexts.h
    char* text;          // the show's own, NUL-terminated
};

// The one a name names, or null.
const ShowKindName* FindShowKind(const std::string& name);
const ShowMeshName* FindShowMesh(const std::string& name);
const ShowTextName* FindShowText(const std::string& name);
// Every scene kind, in the order the generated C++ lists them.
const ShowKindName* ShowKindNames(size_t& count);
// Every built-in mesh, in the order the generated C++ declares them.
const ShowMeshName* ShowMeshNames(size_t& count);
// The kind a scene kind's operations belong to, or null.
const ShowKindName* FindShowKind(const SceneKind* kind);

// The file a kind of record is read from ("meshes.txt"), and the scene kind's name ("mesh").
const char* RecordFileName(RecordKind records);
const char* RecordKindName(RecordKind records);

// Every name of a kind in turn, for messages ("cage or logo").
std::string ShowKindList();
std::string ShowMeshList();
std::string ShowTextList();
