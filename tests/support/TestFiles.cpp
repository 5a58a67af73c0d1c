// A file's whole content and a path's existence, for the tests that look at what tools wrote.
#include "tests/support/TestFiles.h"

#include <sys/stat.h>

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
