// Xvfb for one test, told apart from the servers of tests running beside it by the display number
// it picks (-displayfd); xdotool and ffmpeg run against it as child processes with DISPLAY set.
#include "tests/support/XServer.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TestFiles.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int> runs{0}; // names the output file of each run

} // namespace

int waitForChild(pid_t pid, double seconds) {
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (Clock::now() > end) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void endChild(pid_t pid) {
    if (pid > 0 && kill(pid, SIGKILL) == 0) {
        waitForChild(pid, 5.0);
    }
}

XServer::~XServer() {
    stop();
    release();
}

// A socket bound to the display's abstract name and never listening: Xvfb, in this file system or
// another one on the machine (a chroot), takes that name as "server already running" and passes the
// number by, and a client asking for the display is refused at once, as by no server. -1 while the
// name is still taken.
int holdDisplayName(const std::string& number) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_un address    = {};
    address.sun_family     = AF_UNIX;
    const std::string name = "/tmp/.X11-unix/X" + number;
    std::memcpy(address.sun_path + 1, name.data(), name.size()); // sun_path[0] = 0: the abstract name
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The server's display number stays this test's once the server has ended, until the server is
// started again or the test ends. -displayfd hands the lowest free number to the next server that
// starts, on this machine often another test's within milliseconds; a program of this test still
// on its way to the display (one started just before the end) would come up on that test's screen,
// and its window would be that test's fault.
void XServer::stop() {
    if (server > 0) {
        kill(server, SIGTERM);
        const std::string number    = name.empty() ? "" : name.substr(1);
        const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
        bool ended                  = false;
        while (!ended && Clock::now() < end) {
            int status = 0;
            ended      = waitpid(server, &status, WNOHANG) == server;
            if (heldName < 0 && !number.empty()) {
                heldName = holdDisplayName(number); // taken as the server lets go of it
            }
            if (!ended) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        if (!ended) {
            endChild(server);
        }
        if (heldName < 0 && !number.empty()) {
            heldName = holdDisplayName(number);
        }
        server = -1;
    }
}

void XServer::release() {
    if (heldName >= 0) {
        close(heldName);
        heldName = -1;
    }
}

bool XServer::start(const std::string& log, const std::vector<std::string>& extra,
                    const std::string& screenSize) {
    stop();
    release();
    logFile = log;
    screen  = screenSize;
    int fds[2];
    if (pipe(fds) != 0) {
        return false;
    }
    // -noreset, as the Windows tests' servers: without it the server resets whenever its last client
    // leaves, and a client whose connection it took in that moment (a window starting while the
    // test's xdotool calls come and go, or starting again after a jump) is closed with the others.
    std::vector<std::string> args = {"Xvfb",         "-displayfd", "3",   "-screen", "0",
                                     screen + "x24", "-nolisten",  "tcp", "-noreset"};
    args.insert(args.end(), extra.begin(), extra.end());
    server = spawnChild(args, {}, {.log = logFile, .appendToLog = true, .passFd = fds[1], .passAs = 3});
    close(fds[1]);
    std::string number;
    char c = 0;
    while (server > 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    name = number.empty() ? "" : ":" + number;
    return server > 0 && !number.empty();
}

int XServer::run(const std::vector<std::string>& args, std::string* output) {
    const std::string out =
        logFile + ".run-" + std::to_string(getpid()) + "-" + std::to_string(runs.fetch_add(1)) + ".txt";
    const pid_t pid = spawnChild(
        args, {displayEnv()}, {.log = logFile, .logErrorsOnly = true, .outputLog = out, .appendToLog = true});
    const int status = pid < 0 ? -1 : waitForChild(pid, 20.0);
    if (output != nullptr) {
        *output = readWholeFile(out);
    }
    std::remove(out.c_str());
    return status;
}

bool XServer::press(const std::string& keys) {
    std::vector<std::string> args = {"xdotool", "key"};
    std::istringstream names(keys);
    for (std::string key; names >> key;) {
        args.push_back(key);
    }
    return run(args) == 0;
}

std::string XServer::title(const std::string& pattern) {
    std::string names;
    if (run({"xdotool", "search", "--name", pattern, "getwindowname", "%1"}, &names) != 0) {
        return "";
    }
    const size_t end = names.find('\n');
    return end == std::string::npos ? names : names.substr(0, end);
}

bool XServer::grab(ShowFrame& frame, const std::string& size, const std::string& keepAs) {
    const std::string shot =
        keepAs.empty() ? logFile + ".grab-" + std::to_string(getpid()) + name.substr(1) + ".png" : keepAs;
    std::remove(shot.c_str());
    const bool grabbed = run({"ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-video_size",
                              size.empty() ? screen : size, "-i", name, "-frames:v", "1", shot}) == 0 &&
                         readPngRgb(shot, frame);
    if (keepAs.empty()) {
        std::remove(shot.c_str());
    }
    return grabbed;
}
