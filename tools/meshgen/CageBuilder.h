// Builds the cage, an open cube shell with rounded edges and corners, from its parameter source
// (data/meshes/cage.txt): corners, ridge points along the edges and an octagonal rim on every face,
// all projected onto a rounded-cube surface, each face's band between rim and edges zipped into
// triangles that face the centre.
#pragma once

#include <string>

#include "tools/meshgen/ToolMesh.h"

bool BuildCage(const std::string& sourcePath, ToolMesh& mesh, std::string& error);
