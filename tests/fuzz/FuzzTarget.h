// What every fuzz target of the project provides besides libFuzzer's entry point: the seed inputs
// it starts from. The libFuzzer build writes them as its starting corpus; the replay program of the
// test suite runs them, and the committed reproducers, through the same entry point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The target's seed inputs, one byte string each.
std::vector<std::vector<uint8_t>> FuzzSeedInputs();

// Whether the last input got past the target's first gate (an image the loader accepted, a source
// that built) to the work behind it. Every seed must: one that stops at the gate would leave that
// work unfuzzed.
bool FuzzLastInputPassed();

// Stops the process with a message on stderr: a broken invariant that the sanitizers cannot see.
// libFuzzer reports the abort as a crash and keeps the input.
[[noreturn]] inline void FuzzFault(const char* what) {
    std::fprintf(stderr, "fuzz target: %s\n", what);
    std::abort();
}
