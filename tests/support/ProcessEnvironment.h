// The environment handed to a child process by the tests: the test's own, with some entries
// replaced, in the form posix_spawn takes.
#pragma once

#include <string>
#include <vector>

// The process's environment with extra "NAME=value" entries replacing those of the same names, as a
// null-ended array pointing into `storage` (which must outlive it).
std::vector<char*> environmentWith(const std::vector<std::string>& extra, std::vector<std::string>& storage);
