// A file's whole content, its sound values and a path's existence, for the tests that look at what
// tools wrote.
#include "tests/support/TestFiles.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool pathExists(const std::string& path) {
    struct stat status = {};
    return lstat(path.c_str(), &status) == 0;
}

std::vector<int16_t> readPcm16(const std::string& path) {
    const std::string bytes = readWholeFile(path);
    std::vector<int16_t> values(bytes.size() / 2);
    std::memcpy(values.data(), bytes.data(), values.size() * 2);
    return values;
}

size_t firstSoundFrom(const std::vector<int16_t>& values, size_t from) {
    while (from < values.size() && values[from] == 0) {
        ++from;
    }
    return from;
}
