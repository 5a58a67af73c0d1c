// The generator's working mesh: float vertices and triangles of vertex indices, plus the source
// reader's error reporting and the C++ writer of the embedded mesh data files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct ToolMesh {
    std::vector<std::array<float, 3>> vertices; // x, y, z in mesh units
    std::vector<std::array<int32_t, 3>> triangles;
};

// One key-value source line per entry, '#' starting a comment. False (with a message) on a read error.
struct SourceLine {
    int32_t number;                 // 1-based line number in the source file
    std::vector<std::string> words; // the line split at blanks, comment removed
};
bool ReadMeshSourceLines(const std::string& path, std::vector<SourceLine>& lines, std::string& error);

// Rounds a coordinate to the five decimals that the data file holds, without a negative zero.
float RoundCoordinate(double value);

// The embedded data file for a mesh: a record named `object` of type `type` holding the vertex array
// and, directly after it, the 8-bit index array. `header` is the include line, `comment` the opening
// lines (each starting with "// ").
std::string MeshDataText(const ToolMesh& mesh, const std::string& comment, const std::string& header,
                         const std::string& type, const std::string& object);
