// Runs the Windows build for a test: a private Xvfb display whose screen Xvfb keeps in a file, the
// show under Wine in a working directory of its own, keys sent with xdotool, and bounded waits.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Why the Windows tests cannot run here (no cross compiler or no Wine), or empty.
std::string windowsTestsUnavailable();
// Why the 64 KiB show's tests cannot run here (that, or no packer to make it), or empty.
std::string sizeShowUnavailable();
// The Wine prefix the tests run in: QELV_TEST_WINE_PREFIX when set (a group of tests with a prefix of
// its own, which runs beside the others), else the tests' prefix.
std::string winePrefix();
// Path of a Windows executable of the test build (qelv.exe, qelv-test-windowed.exe, ...).
std::string windowsExe(const std::string& name);
// A fresh, empty working directory for one test's run, kept after the test for a look.
std::string freshRunDirectory(const std::string& name);

struct XvfbDisplay {
    pid_t pid  = -1;
    int number = -1;        // the display is :number
    std::string screenFile; // the screen as an XWD image, kept current by Xvfb
};

// Starts Xvfb with one screen of width x height at depth bits (24 or 16); false (and why) when it
// does not start.
bool startXvfb(int width, int height, const std::string& directory, XvfbDisplay* display, std::string* error,
               int depth = 24);
void stopXvfb(XvfbDisplay& display);

// Environment for the show under Wine: the tests' prefix, no debug output, the display, HOME, the
// DLL overrides given (none to leave Wine's sound drivers as they are) and any further entries.
struct WineOptions {
    std::string home;                          // HOME of the Wine process
    std::string dllOverrides;                  // added to the overrides that keep Wine's installers quiet
    std::vector<std::string> environment = {}; // further NAME=VALUE entries for the show
};
// Wine's sound drivers switched off, so the show has no sound device.
extern const char* const NoSoundDrivers;
// Only Wine's ALSA driver, so that an ALSA configuration in HOME decides the device.
extern const char* const AlsaSoundOnly;

// Starts exe under Wine in directory (stdout and stderr to directory/wine.out); -1 on failure.
pid_t startWine(const std::string& exe, const std::string& directory, int display,
                const WineOptions& options);
// Ends every Wine process of the tests' prefix and its wineserver (the desktop process included,
// which would otherwise stay bound to the display it started on).
void endWineProcesses();
// True when the process has ended; its exit status then.
bool processEnded(pid_t pid, int* status);
// Waits up to seconds for the process to end and returns its exit status; -1 when it did not end
// in time (it is then killed) and -2 when it died of a signal.
int waitForExit(pid_t pid, double seconds);

// Runs a command with a bound on its time; its standard output, and its status in *status.
std::string runCommand(const std::vector<std::string>& argv, double seconds, int* status);
// The id of a window whose name is exactly name, waiting up to seconds; empty when none appears.
std::string waitForWindow(int display, const std::string& name, double seconds);
// Gives the window the keyboard focus and presses key (an X key name: Escape, Return, a).
bool pressKey(int display, const std::string& window, const std::string& key);

// Asks for a new size of the window, in pixels.
bool resizeWindow(int display, const std::string& window, int width, int height);

// Sleeps seconds.
void sleepSeconds(double seconds);
// Waits up to seconds for predicate() to hold, checking every 50 ms; its last value.
template <typename Predicate> bool waitUntil(double seconds, Predicate predicate) {
    for (double waited = 0.0;; waited += 0.05) {
        if (predicate()) {
            return true;
        }
        if (waited >= seconds) {
            return false;
        }
        sleepSeconds(0.05);
    }
}
