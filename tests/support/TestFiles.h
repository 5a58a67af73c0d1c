// Small file helpers of the tests: a file's whole content, its 16-bit sound values, and whether a
// path names anything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The file's bytes, or empty when it cannot be read.
std::string readWholeFile(const std::string& path);
// True when something (a file, a folder, a link) stands at path.
bool pathExists(const std::string& path);
// A raw sound file's (SDL's disk driver writes them) values, 16-bit little-endian, left and right.
std::vector<int16_t> readPcm16(const std::string& path);
// Index of the first value at or after from that is not zero (size when none is).
size_t firstSoundFrom(const std::vector<int16_t>& values, size_t from = 0);
