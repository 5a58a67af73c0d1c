// An X server for the tests that run the real show programs: Xvfb on a display number it picks
// itself, started by a test and stopped with it; xdotool against it (keys, window titles) and
// screen grabs through ffmpeg. And waiting for the programs started on it.
#pragma once

#include "tests/support/ShowFrames.h"

#include <sys/types.h>

#include <string>
#include <vector>

// Waits at most seconds for the child; its exit status, or -1 when it did not exit in time or a
// signal ended it.
int waitForChild(pid_t pid, double seconds);
// Ends a child that has not exited (SIGKILL) and reaps it.
void endChild(pid_t pid);

class XServer {
  public:
    XServer()                          = default;
    XServer(const XServer&)            = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer();

    // Starts Xvfb with a screen of screenSize ("WxH") at 24 bits (extra arguments after), its output
    // added to logFile; false when it does not start or names no display.
    bool start(const std::string& logFile, const std::vector<std::string>& extra = {},
               const std::string& screenSize = "1024x768");
    // Ends the server (the programs on it lose their display). Its display number stays held, so
    // that no other test's server gets it, until start() or the end of the test.
    void stop();
    // ":N".
    const std::string& display() const { return name; }
    // "DISPLAY=:N", for a program's environment.
    std::string displayEnv() const { return "DISPLAY=" + name; }

    // Runs a program on the display (xdotool, ffmpeg), waiting at most 20 s; its exit status, and
    // its standard output in output when asked for.
    int run(const std::vector<std::string>& args, std::string* output = nullptr);
    // Presses keys (xdotool's key names, several one after the other when separated by spaces) into
    // the window that has the focus.
    bool press(const std::string& keys);
    // The title of the first window whose title matches the extended regular expression; "" when
    // there is none.
    std::string title(const std::string& pattern);
    // The pixels of the screen's top left corner, size ("WxH") wide and high, or of the whole
    // screen; the PNG is kept at keepAs when named.
    bool grab(ShowFrame& frame, const std::string& size = "", const std::string& keepAs = "");

  private:
    // Lets the display number go.
    void release();

    pid_t server = -1;
    int heldName = -1; // a socket on the display's abstract name, once the server has ended
    std::string name;
    std::string logFile;
    std::string screen; // WxH
};
