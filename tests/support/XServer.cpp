// Xvfb for one test, told apart from the servers of tests running beside it by the display number
// it picks (-displayfd); xdotool and ffmpeg run against it as child processes with DISPLAY set.
#include "tests/support/XServer.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TestFiles.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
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
}

void XServer::stop() {
    if (server > 0) {
        kill(server, SIGTERM);
        if (waitForChild(server, 10.0) == -1) {
            endChild(server);
        }
        server = -1;
    }
}

bool XServer::start(const std::string& log, const std::vector<std::string>& extra,
                    const std::string& screenSize) {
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
