// Small file helpers of the tests: a file's whole content, and whether a path names anything.
#pragma once

#include <string>

// The file's bytes, or empty when it cannot be read.
std::string readWholeFile(const std::string& path);
// True when something (a file, a folder, a link) stands at path.
bool pathExists(const std::string& path);
