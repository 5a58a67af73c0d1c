// Processes of the Windows tests: Xvfb, the show under Wine and xdotool, started with fork and
// exec, each waited for with a bound and killed (by its own id) when it overstays.
#include "tests/windows/WineSession.h"
#include "tests/windows/WindowsTestConfig.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

// Runs the outside programs of a test as child processes and talks to them over pipes, files and
// xdotool. A usual run starts Xvfb, which picks a display number, passes that number to the Wine
// start and then to the window helpers, and finally ends the Wine processes and Xvfb. The children
// come from one fork-and-exec helper, and their results pass through one non-blocking check, where
// 0 to 255 is an exit code, -2 an end by signal and -1 a time limit passed. Each child must be
// reaped exactly once, so a process id is of no use after its end has been reported.
extern char** environ;

const char* const NoSoundDrivers = "winealsa.drv,winepulse.drv,wineoss.drv,winecoreaudio.drv=d";
// Leaves winealsa.drv out of the disabled list, so that driver alone of the four can still load.
const char* const AlsaSoundOnly  = "winepulse.drv,wineoss.drv,winecoreaudio.drv=d";

namespace {

// The result points into the given strings and copies nothing, so the vector must outlive it and
// stay unchanged. exec needs the closing null to find the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings) {
        result.push_back(s.data());
    }
    result.push_back(nullptr);
    return result;
}

// Forks and execs argv with env (null: this process's environment) in directory (empty: here),
// standard output to outFd (or /dev/null when negative), standard error to errFd likewise.
pid_t spawn(std::vector<std::string> argv, std::vector<std::string>* env, const std::string& directory,
            int outFd, int errFd, int keepFd = -1) {
    // Both pointer lists are built before the fork, so the child has no memory to allocate between
    // fork and exec.
    std::vector<char*> args = pointers(argv);
    std::vector<char*> envp;
    if (env != nullptr) {
        envp = pointers(*env);
    }
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    // The child.
    setpgid(0, 0); // its own group: the test's terminal signals stay with the test
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(outFd >= 0 ? outFd : devNull, 1);
    dup2(errFd >= 0 ? errFd : devNull, 2);
    // Runs after the dup2 calls because it also closes the originals of outFd and errFd. A child
    // holding a stray pipe end would keep the reader from seeing the end of the data; keepFd is
    // spared for a program told to write to that descriptor.
    for (int fd = 3; fd < 256; ++fd) {
        if (fd != keepFd) {
            close(fd);
        }
    }
    if (!directory.empty() && chdir(directory.c_str()) != 0) {
        _exit(126);
    }
    // execve does not search PATH, so argv[0] must be a path, and a relative one is resolved after
    // the chdir above. A failure shows up to the parent as exit code 127, or 126 for the
    // directory.
    execve(args[0], args.data(), env != nullptr ? envp.data() : environ);
    _exit(127);
}

} // namespace

std::string windowsTestsUnavailable() {
    return QELV_WINDOWS_UNAVAILABLE;
}

// A variable that is set but empty counts as unset.
std::string winePrefix() {
    const char* own = std::getenv("QELV_TEST_WINE_PREFIX");
    return own != nullptr && *own != '\0' ? own : QELV_WINE_PREFIX;
}

std::string sizeShowUnavailable() {
    return QELV_SIZE_UNAVAILABLE;
}

std::string windowsExe(const std::string& name) {
    return std::string(QELV_WINDOWS_EXE_DIR) + "/" + name;
}

// Deletes whatever an earlier run left under the same name, so names must be distinct and not
// empty: an empty one would clear the whole runs directory. Filesystem errors are thrown.
std::string freshRunDirectory(const std::string& name) {
    const std::filesystem::path dir =
        std::filesystem::path(QELV_BINARY_DIR) / "tests" / "windows" / "runs" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

void sleepSeconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

bool startXvfb(int width, int height, const std::string& directory, XvfbDisplay* display, std::string* error,
               int depth) {
    int fds[2];
    if (pipe(fds) != 0) {
        *error = "no pipe";
        return false;
    }
    const std::string screen =
        std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    display->pid = spawn({QELV_XVFB, "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-fbdir",
                          directory, "-nolisten", "tcp", "-noreset"},
                         nullptr, "", -1, -1, fds[1]);
    // With the parent's copy of the write end closed, an Xvfb that dies early ends the pipe, and
    // the loop below stops at once instead of waiting out its limit.
    close(fds[1]);
    std::string number;
    pollfd reader = {fds[0], POLLIN, 0};
    // The 10 s apply to each byte, not to the whole number. For "99" and a newline, the loop
    // collects two digits and stops at the third byte.
    while (poll(&reader, 1, 10000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        *error = "Xvfb gave no display number within 10 s";
        stopXvfb(*display);
        return false;
    }
    display->number     = std::atoi(number.c_str());
    display->screenFile = directory + "/Xvfb_screen0";
    return true;
}

void stopXvfb(XvfbDisplay& display) {
    if (display.pid > 0) {
        kill(display.pid, SIGTERM);
        if (waitForExit(display.pid, 5.0) == -1) {
            kill(display.pid, SIGKILL);
            waitpid(display.pid, nullptr, 0);
        }
        // Marks the display as stopped, so a second call does nothing.
        display.pid = -1;
    }
}

pid_t startWine(const std::string& exe, const std::string& directory, int display,
                const WineOptions& options) {
    // This list replaces the environment entirely; of the test's own variables only PATH is
    // carried over. With dllOverrides "a=d" the override value becomes "mscoree,mshtml=;a=d", the
    // empty load order disabling the first two.
    std::vector<std::string> env = {
        "WINEPREFIX=" + winePrefix(),
        "WINEDEBUG=-all",
        "DISPLAY=:" + std::to_string(display),
        "HOME=" + options.home,
        "WINEDLLOVERRIDES=mscoree,mshtml=" + (options.dllOverrides.empty() ? "" : ";" + options.dllOverrides),
        std::string("PATH=") + (std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin"),
    };
    env.insert(env.end(), options.environment.begin(), options.environment.end());
    const int out   = open((directory + "/wine.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Output and errors share one descriptor and so one file position, which keeps them from
    // overwriting each other. If the file could not be opened, out is negative and both go to
    // /dev/null.
    const pid_t pid = spawn({QELV_WINE, exe}, &env, directory, out, out);
    if (out >= 0) {
        close(out);
    }
    return pid;
}

void endWineProcesses() {
    std::vector<std::string> env = {"WINEPREFIX=" + winePrefix(), "WINEDEBUG=-all"};
    // -k asks the prefix's server to end and may return while it is still ending; -w waits until it
    // has. A program of the next test started meanwhile would reach the ending server and be ended
    // with it, within a quarter of a second and without a word.
    for (const char* step : {"-k", "-w"}) {
        const pid_t pid = spawn({QELV_WINESERVER, step}, &env, "", -1, -1);
        if (pid > 0) {
            waitForExit(pid, 10.0);
        }
    }
}

// Returns at once. True means the child has been reaped and status set; on false, status is left
// as it was, which callers use to recognise a timeout.
bool processEnded(pid_t pid, int* status) {
    int raw            = 0;
    const pid_t result = waitpid(pid, &raw, WNOHANG);
    if (result != pid) {
        return false;
    }
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -2;
    return true;
}

int waitForExit(pid_t pid, double seconds) {
    int status = -1;
    if (waitUntil(seconds, [&] { return processEnded(pid, &status); })) {
        return status;
    }
    // SIGKILL cannot be caught or ignored, so the blocking waitpid that follows ends soon and
    // leaves no zombie.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

std::string runCommand(const std::vector<std::string>& argv, double seconds, int* status) {
    int fds[2];
    if (pipe(fds) != 0) {
        *status = -1;
        return "";
    }
    const pid_t pid = spawn(argv, nullptr, "", fds[1], -1);
    close(fds[1]);
    std::string output;
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    auto drain = [&] {
        char buffer[512];
        ssize_t got = 0;
        while ((got = read(fds[0], buffer, sizeof buffer)) > 0) {
            output.append(buffer, static_cast<size_t>(got));
        }
    };
    *status = -1;
    // Draining on each check keeps the pipe from filling up, which would block a talkative child
    // in its write until the time limit.
    waitUntil(seconds, [&] {
        drain();
        return processEnded(pid, status);
    });
    if (*status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // Picks up what the child wrote between the last drain and its end.
    drain();
    close(fds[0]);
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) {
        output.pop_back();
    }
    return output;
}

namespace {

std::vector<std::string> xdotool(int display, std::vector<std::string> args) {
    // env adds DISPLAY to the inherited environment, so no separate list has to be built for
    // spawn.
    std::vector<std::string> argv = {"/usr/bin/env", "DISPLAY=:" + std::to_string(display), QELV_XDOTOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

} // namespace

// The name is used as a regular expression anchored at both ends: "Show" does not match "Show 2",
// but special characters keep their meaning. Of several matches the first id is taken; the result
// is empty if none appeared. A search may itself take up to 5 s.
std::string waitForWindow(int display, const std::string& name, double seconds) {
    std::string window;
    waitUntil(seconds, [&] {
        int status = 0;
        const std::string found =
            runCommand(xdotool(display, {"search", "--name", "^" + name + "$"}), 5.0, &status);
        window = found.substr(0, found.find('\n'));
        return !window.empty();
    });
    return window;
}

bool pressKey(int display, const std::string& window, const std::string& key) {
    int status = 0;
    // The key command names no window and goes to whichever has the focus, so focus is set first
    // and given a moment to take effect. The returned result is that of the key command alone.
    runCommand(xdotool(display, {"windowfocus", window}), 5.0, &status);
    sleepSeconds(0.2);
    runCommand(xdotool(display, {"key", key}), 5.0, &status);
    return status == 0;
}

// True means xdotool exited with 0, not that the program has already redrawn at the new size.
bool resizeWindow(int display, const std::string& window, int width, int height) {
    int status = 0;
    runCommand(xdotool(display, {"windowsize", window, std::to_string(width), std::to_string(height)}), 5.0,
               &status);
    return status == 0;
}
