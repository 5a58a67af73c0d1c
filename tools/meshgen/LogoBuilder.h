// Builds the lettering logo from its outline source (data/meshes/logo.txt): simple polygons made of
// points and elliptic arcs, sheared by the slant and fitted to the logo's box, then cut into
// triangles that run clockwise seen from +z. Polygons that meet share their common points.
#pragma once

#include <string>

#include "tools/meshgen/ToolMesh.h"

bool BuildLogo(const std::string& sourcePath, ToolMesh& mesh, std::string& error);
