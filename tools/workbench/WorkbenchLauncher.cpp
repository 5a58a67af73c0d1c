// The launcher's processes: fork a child per start, read what it asks for through a pipe until the
// pipe closes, wait for it, and start the next one or end. A request is a fixed header of 32-bit
// little-endian words followed by the song image.
#include "tools/workbench/WorkbenchLauncher.h"

#include "platform/sdl/SdlProgramName.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t RequestMagic = 0x31425751; // "QWB1"
// Eight words make a 32-byte header. WorkbenchAskToStart and readRequest both rely on this order,
// so a change to one needs the same change in the other.
constexpr int HeaderWords       = 8;          // magic, order, row, paused, loop, width, height, image bytes

// Shared by the launcher's loop and its signal handler, hence the volatile sig_atomic_t; 0 while
// there is no child to signal.
volatile sig_atomic_t childPid = 0;

void passOn(int signal) {
    // kill with pid 0 would signal the launcher's whole process group, itself included.
    if (childPid > 0) {
        kill(childPid, signal);
    }
}

bool writeAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        // A pipe may take only part of a large image at once, so the loop goes on from the first
        // byte not yet written.
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Everything the child wrote until it closed the pipe.
std::vector<uint8_t> readAll(int fd) {
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // End of file and a read error both end here with what has arrived; readRequest's length
        // check tells a whole request from a broken one.
        if (got <= 0) {
            return bytes;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
}

// The caller must have checked that the word lies within bytes. The top byte is made unsigned
// before its shift, which could otherwise reach the sign bit of an int.
uint32_t word(const std::vector<uint8_t>& bytes, int index) {
    const uint8_t* p = bytes.data() + 4 * index;
    return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// A whole request, read into next; false when the child asked for nothing (or broke off).
bool readRequest(const std::vector<uint8_t>& bytes, WorkbenchStart& next) {
    // The size test comes first because word() reads without a bounds check. The length must match
    // exactly: a 1000-byte image needs 1032 bytes in all. On failure next is left untouched.
    if (bytes.size() < 4 * HeaderWords || word(bytes, 0) != RequestMagic ||
        bytes.size() != 4 * HeaderWords + size_t{word(bytes, 7)}) {
        return false;
    }
    next.from      = {static_cast<int32_t>(word(bytes, 1)), static_cast<int32_t>(word(bytes, 2))};
    next.paused    = word(bytes, 3) != 0;
    next.loopOrder = word(bytes, 4) != 0;
    next.width     = static_cast<int32_t>(word(bytes, 5));
    next.height    = static_cast<int32_t>(word(bytes, 6));
    next.image.assign(bytes.begin() + 4 * HeaderWords, bytes.end());
    return true;
}

} // namespace

// Call this at most once per child: a second request would make the length wrong and both would be
// refused. The launcher acts only after the pipe has closed.
bool WorkbenchAskToStart(int requestFd, const WorkbenchStart& next) {
    const uint32_t header[HeaderWords] = {RequestMagic,
                                          static_cast<uint32_t>(next.from.order),
                                          static_cast<uint32_t>(next.from.row),
                                          next.paused ? 1u : 0u,
                                          next.loopOrder ? 1u : 0u,
                                          static_cast<uint32_t>(next.width),
                                          static_cast<uint32_t>(next.height),
                                          static_cast<uint32_t>(next.image.size())};
    uint8_t bytes[4 * HeaderWords];
    for (int i = 0; i < HeaderWords; ++i) {
        for (int b = 0; b < 4; ++b) {
            // Lowest byte first, whatever the machine's own order: 258 goes out as 2, 1, 0, 0.
            bytes[4 * i + b] = static_cast<uint8_t>(header[i] >> (8 * b));
        }
    }
    return writeAll(requestFd, bytes, sizeof bytes) &&
           writeAll(requestFd, next.image.data(), next.image.size());
}

int WorkbenchLaunch(WorkbenchStart first, void (*run)(const WorkbenchStart& start, int requestFd)) {
    struct sigaction pass = {};
    pass.sa_handler       = passOn;
    sigemptyset(&pass.sa_mask);
    // Set without SA_RESTART, so a signal can interrupt the launcher's read and waitpid; both are
    // retried on EINTR.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &pass, nullptr);
    }
    const pid_t launcher = getpid();
    WorkbenchStart start = std::move(first);
    for (;;) {
        int fds[2];
        if (pipe(fds) != 0) {
            std::fprintf(stderr, "%s: pipe: %s\n", sdlProgramName(), std::strerror(errno));
            return 1;
        }
        // Text still in the stdio buffers would be copied into the child by fork and could be
        // printed twice.
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0) {
            std::fprintf(stderr, "%s: fork: %s\n", sdlProgramName(), std::strerror(errno));
            return 1;
        }
        if (pid == 0) {
            close(fds[0]);
            // The child inherits passOn, which would swallow these signals there, as its copy of
            // childPid is 0; the default action lets them end it.
            struct sigaction plain = {};
            plain.sa_handler       = SIG_DFL;
            sigemptyset(&plain.sa_mask);
            for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
                sigaction(signal, &plain, nullptr);
            }
            // A launcher that goes away takes its child with it.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // Had the launcher died before the prctl call, no death signal would come; a changed
            // parent pid reveals that.
            if (getppid() != launcher) {
                std::_Exit(1);
            }
            run(start, fds[1]);
            std::_Exit(1);
        }
        childPid = pid;
        // While the launcher held its own write end open, readAll would never see the end of the
        // pipe.
        close(fds[1]);
        // Read before waiting: a child blocked on a full pipe could not exit, and waitpid would
        // wait for it forever.
        const std::vector<uint8_t> request = readAll(fds[0]);
        close(fds[0]);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        childPid = 0;
        // A whole request replaces start for the next round, whatever the child's status.
        // Otherwise the launcher ends: exit code 3 returns 3, death by SIGTERM (15) returns 143.
        if (!readRequest(request, start)) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
    }
}
