// Reading the mesh sources' line format and writing a mesh as the embedded C++ data file that the
// show compiles: one vertex a line, one triangle a line.
#include "tools/meshgen/ToolMesh.h"

#include "tools/common/ToolFiles.h"

#include <cmath>
#include <cstdio>
#include <sstream>

// Turns a mesh source into numbered word lists for the builders, and a finished mesh into the text
// of a C++ data file. The reader drops comments and blank lines but counts them, so a message can
// still name the true line. The writer prints five decimals, the same precision that
// RoundCoordinate rounds to.
bool ReadMeshSourceLines(const std::string& path, std::vector<SourceLine>& lines, std::string& error) {
    std::string source;
    if (!ReadInputFile(path, source, error)) {
        return false;
    }
    std::istringstream in(source);
    std::string text;
    int32_t number = 0;
    while (std::getline(in, text)) {
        ++number;
        // Cutting at the first '#' lets a comment follow values on the same line; a line that is
        // only a comment ends up without words and is dropped below.
        const size_t hash = text.find('#');
        if (hash != std::string::npos)
            text.erase(hash);
        std::istringstream words(text);
        SourceLine line{number, {}};
        std::string word;
        while (words >> word)
            line.words.push_back(word);
        if (!line.words.empty())
            lines.push_back(line);
    }
    return true;
}

float RoundCoordinate(double value) {
    // For example 0.123456 becomes 12345.6, then 12346, then 0.12346.
    const double rounded = std::round(value * 100000.0) / 100000.0;
    // A value such as -0.000003 rounds to negative zero, which compares equal to 0.0 and is
    // replaced by plain 0; otherwise it would print as -0.00000.
    return rounded == 0.0 ? 0.0f : static_cast<float>(rounded);
}

std::string MeshDataText(const ToolMesh& mesh, const std::string& comment, const std::string& header,
                         const std::string& type, const std::string& object) {
    std::string text = comment;
    text += "#include \"" + header + "\"\n\n// clang-format off\nconst " + type + " " + object + " = {\n";
    text += "    {   // vertices: x, y, z\n";
    char buffer[128];
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const auto& v = mesh.vertices[i];
        // The 'f' after each number is part of the output and makes it a float literal; the
        // trailing comment gives the index that the triangles below refer to.
        std::snprintf(buffer, sizeof buffer, "        {%9.5ff, %9.5ff, %9.5ff}, // %zu\n",
                      static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2]), i);
        text += buffer;
    }
    text += "    },\n    {   // triangles: three vertex indices each\n";
    for (const auto& t : mesh.triangles) {
        std::snprintf(buffer, sizeof buffer, "        %3d, %3d, %3d,\n", t[0], t[1], t[2]);
        text += buffer;
    }
    text += "    },\n};\n// clang-format on\n";
    return text;
}
