// Flushing and closing standard output at the end of a tool's process, its failure reported as one.
#include "tools/common/StandardOutput.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct {
    char program[64] = {}; // the tool's name for the message, cut to fit
    bool watching    = false;
} output;

void closeStandardOutput() {
    errno       = 0;
    bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    int why     = errno;
    if (std::fclose(stdout) != 0 && !failed) {
        failed = true;
        why    = errno;
    }
    if (!failed) {
        return;
    }
    std::fprintf(stderr, "%s: standard output cannot be written (%s)\n", output.program,
                 why != 0 ? std::strerror(why) : "a write failed");
    std::fflush(stderr);
    _exit(1);
}

} // namespace

void WatchStandardOutput(const std::string& program) {
    std::snprintf(output.program, sizeof output.program, "%s", program.c_str());
    if (!output.watching) {
        output.watching = true;
        std::atexit(closeStandardOutput);
    }
}
