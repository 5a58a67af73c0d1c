// The real qelv binary on a real X server (Xvfb on a free display, started and stopped here):
// it starts, draws the opening, and Escape sent through xdotool ends it promptly with status 0,
// with SDL's disk sound driver and with no sound device at all; with QELV_PICTURE=native it draws
// a sharp, anti-aliased picture as high as a large display; its window destroyed by another client
// or the server ending under it, it still ends with status 0.
#include <gtest/gtest.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/ShowFrames.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XServer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const std::string Show         = std::string(QELV_BINARY_DIR) + "/platform/qelv";
const std::string WindowedShow = std::string(QELV_BINARY_DIR) + "/platform/qelv-windowed";

std::string path(const std::string& name) {
    return std::string(QELV_BINARY_DIR) + "/show-test-" + name;
}

// Spawns args with extra environment entries (replacing the same names); output added to logFile.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            const std::string& logFile) {
    return spawnChild(args, extraEnv, {.log = logFile, .appendToLog = true});
}

// Waits at most seconds for pid; its exit status, or -1 when it did not exit in time (or crashed).
int waitFor(pid_t pid, double seconds) {
    return waitForChild(pid, seconds);
}

// The show's exit status within seconds; -1 when it was still running (it is killed then) or was
// killed by a signal.
int statusWithin(pid_t show, double seconds) {
    const int status = waitFor(show, seconds);
    if (status == -1) {
        kill(show, SIGKILL);
        waitFor(show, 1.0);
    }
    return status;
}

int run(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    const pid_t pid = spawn(args, env, path("tools.log"));
    return pid < 0 ? -1 : waitFor(pid, 20.0);
}

// An X server on a display number it picks itself, for one test.
class ShowBinary : public ::testing::Test {
  protected:
    // Starts the server with a screen of screenSize ("WxH"); extra arguments go to Xvfb.
    void startServer(const std::vector<std::string>& extra = {}, const std::string& screenSize = "1024x768") {
        ASSERT_TRUE(xserver.start(path("xvfb.log"), extra, screenSize))
            << "Xvfb did not start or gave no display";
        display = xserver.display();
    }

    // Waits until the show lights most of the screen with the opening coming out of black, at most
    // 12 s (From black opens over 4 s from the first frame, sooner on a fast machine; the scenes'
    // set-up comes first); *opened says whether it did. A fatal failure when the show ends first.
    void waitForTheOpening(pid_t show, bool* opened) {
        size_t lit = 0, pixels = 1;
        for (int tries = 0; tries < 12 && lit <= pixels / 2; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            ASSERT_EQ(waitFor(show, 0.0), -1) << "the show ended by itself";
            lit = litPixels(&pixels);
        }
        *opened = lit > pixels / 2;
    }

    // Runs the show with a sound driver, checks that it draws the opening and ends on Escape.
    void showEndsOnEscape(const std::vector<std::string>& soundEnv) {
        startServer();
        ASSERT_FALSE(display.empty());
        std::vector<std::string> env = soundEnv;
        env.push_back("DISPLAY=" + display);
        const pid_t show = spawn({Show}, env, path("qelv.log"));
        ASSERT_GT(show, 0);
        bool opened = false;
        ASSERT_NO_FATAL_FAILURE(waitForTheOpening(show, &opened));
        EXPECT_TRUE(opened) << "the screen should show the opening coming out of black";

        // Timed from the moment xdotool has sent the key (it ends once it has): a loaded machine
        // may take a second to start xdotool itself, which is not the show's time to end.
        EXPECT_EQ(run({"xdotool", "key", "Escape"}, {"DISPLAY=" + display}), 0);
        const Clock::time_point pressed = Clock::now();
        EXPECT_EQ(statusWithin(show, 5.0), 0);
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - pressed).count(), 2.0);
    }

    // Runs the show until it draws the opening, then destroys its window from another client
    // (xdotool windowclose) or ends the X server under it: either way the show ends through its
    // destroy sequence with status 0, saying what happened in its own words, not Xlib's.
    void showEndsWhenTheDisplayFails(bool serverEnds) {
        startServer();
        ASSERT_FALSE(display.empty());
        const std::string log = path(serverEnds ? "server-gone.log" : "window-gone.log");
        std::remove(log.c_str());
        const pid_t show = spawn({Show}, {"DISPLAY=" + display, "SDL_AUDIODRIVER=no-such-driver"}, log);
        ASSERT_GT(show, 0);
        bool opened = false;
        ASSERT_NO_FATAL_FAILURE(waitForTheOpening(show, &opened));
        ASSERT_TRUE(opened) << "the show should be drawing the opening";

        if (serverEnds) {
            xserver.stop();
        } else {
            EXPECT_EQ(run({"xdotool", "search", "--name", "^qelv$", "windowclose"}, {"DISPLAY=" + display}),
                      0);
        }
        EXPECT_EQ(statusWithin(show, 5.0), 0) << "-1: killed by a signal, or still running after 5 s";
        std::ifstream in(log);
        const std::string messages((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(
            messages.find(serverEnds ? "qelv: the display went away" : "qelv: the window was destroyed"),
            std::string::npos)
            << messages;
        EXPECT_EQ(messages.find("X Error"), std::string::npos) << messages;
        EXPECT_EQ(messages.find("X connection"), std::string::npos) << messages;
    }

    // Screenshot of the whole screen through ffmpeg: the pixels that are not black inside the
    // rectangle from (0, 0) to (width, height), and in *pixels the rectangle's size; the lit
    // pixels outside it in *outside, and those of them that show a colour other than the clear
    // colour's violet (a scene drew there) in *drawnOutside.
    size_t litPixels(size_t* pixels, int width = 1024, int height = 768, size_t* outside = nullptr,
                     size_t* drawnOutside = nullptr) {
        *pixels = static_cast<size_t>(width) * height;
        ShowFrame image;
        if (!screenshot(image)) {
            return 0;
        }
        size_t lit = 0, litOutside = 0, drawn = 0;
        for (uint32_t y = 0; y < static_cast<uint32_t>(image.height); ++y) {
            for (uint32_t x = 0; x < static_cast<uint32_t>(image.width); ++x) {
                const uint8_t* p = image.at(static_cast<int32_t>(x), static_cast<int32_t>(y));
                const bool on    = p[0] > 4 || p[1] > 4 || p[2] > 4;
                if (x < static_cast<uint32_t>(width) && y < static_cast<uint32_t>(height)) {
                    lit += on;
                } else {
                    litOutside += on;
                    drawn += on && !(p[0] == 43 && p[1] == 0 && p[2] == 36);
                }
            }
        }
        if (outside != nullptr) {
            *outside = litOutside;
        }
        if (drawnOutside != nullptr) {
            *drawnOutside = drawn;
        }
        return lit;
    }

    // The whole screen through ffmpeg, kept as <build>/show-test-<name>.png; false when it fails.
    bool screenshot(ShowFrame& image, const std::string& name = "") {
        return xserver.grab(image, "", name.empty() ? "" : path(name + ".png"));
    }

    XServer xserver;
    std::string display;
};

// How sharp the edges in columns x0 to x1 - 1 of a picture are. Of the pixels near an edge (their
// brightness, red + green + blue, spans at least 48 over the 5x5 pixels around them), the share that
// are partly covered pixels of an edge drawn sharp: a value between the extremes (an eighth of the
// span from either) that a neighbour is at least half the span away from. A picture drawn at the
// display's size with multisampling has many; one scaled up from fewer pixels spreads every edge
// over several pixels in steps smaller than half of it, and has almost none.
double sharpEdgeShare(const ShowFrame& image, int x0, int x1) {
    const auto value = [&](int x, int y) {
        const uint8_t* p = image.at(x, y);
        return p[0] + p[1] + p[2];
    };
    size_t edges = 0, sharp = 0;
    for (int y = 2; y < image.height - 2; ++y) {
        for (int x = x0 + 2; x < x1 - 2; ++x) {
            const int v = value(x, y);
            int low = v, high = v;
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) {
                    low  = std::min(low, value(x + dx, y + dy));
                    high = std::max(high, value(x + dx, y + dy));
                }
            }
            const int span = high - low;
            if (span < 48) {
                continue;
            }
            ++edges;
            const int step = std::max({std::abs(value(x + 1, y) - v), std::abs(value(x - 1, y) - v),
                                       std::abs(value(x, y + 1) - v), std::abs(value(x, y - 1) - v)});
            sharp += step * 2 >= span && v > low + span / 8 && v < high - span / 8;
        }
    }
    return edges > 0 ? static_cast<double>(sharp) / static_cast<double>(edges) : 0.0;
}

} // namespace

TEST_F(ShowBinary, ANativePictureFillsTheDisplaysHeightWithSharpAntiAliasedEdges) {
    // 1920x1080: the 4:3 picture is 1440x1080 between black bars of 240 columns, drawn at that size
    // with QELV_PICTURE=native, else the 640x480 picture scaled up.
    startServer({}, "1920x1080");
    ASSERT_FALSE(display.empty());
    const struct {
        const char* setting;
        const char* name;
    } cases[]       = {{"native", "native"}, {"", "plain"}};
    double share[2] = {};
    for (int c = 0; c < 2; ++c) {
        const std::string log = path(std::string("picture-") + cases[c].name + ".log");
        std::remove(log.c_str());
        const pid_t show = spawn({Show},
                                 {"DISPLAY=" + display, "SDL_AUDIODRIVER=no-such-driver",
                                  std::string("QELV_PICTURE=") + cases[c].setting},
                                 log);
        ASSERT_GT(show, 0);
        // The opening out of black: wait until the violet lights most of the picture, then three
        // seconds more for the cage and the crawlers' trails to come up.
        ShowFrame image;
        size_t lit = 0, outside = 0;
        const size_t pictureArea = 1440u * 1080u;
        for (int tries = 0; tries < 20 && lit <= pictureArea / 2; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            ASSERT_EQ(waitFor(show, 0.0), -1) << "the show ended by itself";
            ASSERT_TRUE(screenshot(image, std::string("picture-") + cases[c].name));
            lit = outside = 0;
            for (int y = 0; y < image.height; ++y) {
                for (int x = 0; x < image.width; ++x) {
                    const uint8_t* p = image.at(x, y);
                    const bool on    = p[0] > 4 || p[1] > 4 || p[2] > 4;
                    (x >= 240 && x < 1680 ? lit : outside) += on;
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        ASSERT_TRUE(screenshot(image, std::string("picture-") + cases[c].name));
        EXPECT_GT(lit, pictureArea / 2) << cases[c].name;
        EXPECT_EQ(outside, 0u) << cases[c].name << ": the bars beside the picture are black";
        share[c] = sharpEdgeShare(image, 240, 1680);

        EXPECT_EQ(run({"xdotool", "key", "Escape"}, {"DISPLAY=" + display}), 0);
        const int status = statusWithin(show, 5.0);
        EXPECT_EQ(status, 0) << cases[c].name;
        std::ifstream in(log);
        const std::string messages((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(messages.find("QELV_PICTURE"), std::string::npos) << messages;
    }
    // Measured here: about 0.14 of the native picture's edge pixels, none of the scaled one's.
    EXPECT_GT(share[0], 0.05) << "native picture";
    EXPECT_GT(share[0], 10.0 * share[1] + 0.01) << "native " << share[0] << ", scaled up " << share[1];
}

TEST_F(ShowBinary, DrawsAndEndsOnEscapeWithTheDiskSoundDriver) {
    const std::string sound = path("sound.raw");
    std::remove(sound.c_str());
    showEndsOnEscape({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound});
    FILE* file = std::fopen(sound.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::fseek(file, 0, SEEK_END);
    const long bytes = std::ftell(file);
    std::fclose(file);
    EXPECT_GT(bytes, 44100L); // the device played a quarter of a second and more
}

TEST_F(ShowBinary, DrawsAndEndsOnEscapeWithNoSoundDevice) {
    showEndsOnEscape({"SDL_AUDIODRIVER=no-such-driver"});
}

TEST_F(ShowBinary, EndsWithStatusZeroWhenAnotherClientDestroysItsWindow) {
    showEndsWhenTheDisplayFails(false);
}

TEST_F(ShowBinary, EndsWithStatusZeroWhenTheXServerGoesAway) {
    showEndsWhenTheDisplayFails(true);
}

// The server ends at moments of the first 100 ms: before the show connects, while SDL opens the
// display, while the window and its GL context are made, and once it draws. Each ends in the
// show's own words with status 0, never with Xlib's message and status 1. One stretch inside
// Mesa's GLX (about 18 to 39 ms after the start here, under SDL_CreateWindow) reads the dead
// connection's missing replies and crashes before any handler of ours can run: a run that ends
// there by SIGSEGV is counted and shown, not failed.
// A test's server once ended keeps its display number until the test ends: a program of that test
// still on its way to the display is refused as by no server, and never comes up on the screen of
// the next test's server (-displayfd gives that server the lowest free number).
TEST(TestsXServer, AnEndedServersDisplayStaysItsTestsAndRefusesItsLateClients) {
    XServer ended, next;
    ASSERT_TRUE(ended.start(path("ended-xvfb.log")));
    const std::string number = ended.display();
    ASSERT_EQ(ended.run({"xdotool", "getmouselocation"}), 0) << "the server does not answer";
    ended.stop();
    ASSERT_TRUE(next.start(path("next-xvfb.log")));
    EXPECT_NE(next.display(), number) << "the next server took the ended one's number";
    const Clock::time_point asked = Clock::now();
    EXPECT_NE(run({"xdotool", "getmouselocation"}, {"DISPLAY=" + number}), 0);
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - asked).count(), 10.0)
        << "refused, not kept waiting";
}

TEST_F(ShowBinary, TheServerGoingAwayInTheFirstMomentsEndsTheShowInItsOwnWords) {
    const struct {
        const std::string& program;
        const char* name;
        int milliseconds; // from the start to the server's end
    } moments[] = {
        {Show, "qelv", 0},
        {Show, "qelv", 5},
        {Show, "qelv", 12},
        {Show, "qelv", 50},
        {Show, "qelv", 100},
        {WindowedShow, "qelv-windowed", 8},
        {WindowedShow, "qelv-windowed", 60},
    };
    int inMesa = 0;
    for (const auto& m : moments) {
        startServer();
        ASSERT_FALSE(display.empty());
        const std::string log = path("early-loss.log");
        std::remove(log.c_str());
        const pid_t show = spawn({m.program}, {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"}, log);
        ASSERT_GT(show, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(m.milliseconds));
        xserver.stop();
        int status = 0;
        for (int tries = 0; tries < 200 && waitpid(show, &status, WNOHANG) == 0; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const std::string what = std::string(m.name) + " with the server ended after " +
                                 std::to_string(m.milliseconds) + " ms (" +
                                 (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                      : "status " + std::to_string(WEXITSTATUS(status))) +
                                 ")";
        const std::string messages = readWholeFile(log);
        // The workbench's launcher ends as its show's process did: 128 + the signal; under
        // AddressSanitizer the fault is its report, naming Mesa's GLX library, and status 1.
        const bool crashed =
            (WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) ||
            (m.program == WindowedShow && WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGSEGV) ||
            (messages.find("AddressSanitizer: SEGV") != std::string::npos &&
             messages.find("libGLX_mesa") != std::string::npos);
        if (crashed) {
            ++inMesa;
            std::printf("%s: ended by SIGSEGV (the stretch inside Mesa's GLX)\n", what.c_str());
            continue;
        }
        if (!WIFEXITED(status) && !WIFSIGNALED(status)) {
            kill(show, SIGKILL);
            waitpid(show, &status, 0);
            ADD_FAILURE() << what << ": still running after 10 s\n" << messages;
            continue;
        }
        // Gone before it could be opened, the display is no display (the workbench, a tool, fails
        // then with status 1); gone while the window is refused, the show's own video error; gone
        // later, the show ends as at every end of it.
        const bool wentAway =
            messages.find(std::string(m.name) + ": the display went away") != std::string::npos;
        const bool none = messages.find(std::string(m.name) + ": no display to show on") != std::string::npos;
        const bool videoError = messages.find("Couldn't init video") != std::string::npos;
        EXPECT_TRUE(wentAway || none || videoError) << what << "\n" << messages;
        const int expected = none && m.program == WindowedShow ? 1 : 0;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == expected) << what << "\n" << messages;
        EXPECT_EQ(messages.find("XIO"), std::string::npos) << what << "\n" << messages;
        EXPECT_EQ(messages.find("X connection"), std::string::npos) << what << "\n" << messages;
    }
    EXPECT_LT(inMesa, static_cast<int>(std::size(moments)))
        << "no moment lay outside the stretch inside Mesa";
}

TEST_F(ShowBinary, WithoutGlReportsTheVideoErrorAndEndsWithStatusZero) {
    startServer({"-extension", "GLX"}); // an X server that offers no OpenGL
    ASSERT_FALSE(display.empty());
    const std::string log = path("video-error.log");
    std::remove(log.c_str());
    const pid_t show = spawn({Show}, {"DISPLAY=" + display, "SDL_AUDIODRIVER=no-such-driver"}, log);
    ASSERT_GT(show, 0);
    // Each message box waits for its OK: Return over the box (centred on the 640x480 window).
    int status = -1;
    for (int tries = 0; tries < 10 && status == -1; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        run({"xdotool", "mousemove", "320", "176", "key", "Return"}, {"DISPLAY=" + display});
        status = waitFor(show, 0.3);
    }
    if (status == -1) {
        kill(show, SIGKILL);
        waitFor(show, 1.0);
    }
    EXPECT_EQ(status, 0);
    std::ifstream in(log);
    const std::string messages((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(messages.find("Error: Couldn't init video. Need 640x480x32bpp"), std::string::npos) << messages;
}

TEST_F(ShowBinary, TheWorkbenchKeepsItsPictureAndScalesItToFitTheClientArea) {
    startServer();
    ASSERT_FALSE(display.empty());
    const pid_t show =
        spawn({WindowedShow}, {"DISPLAY=" + display, "SDL_AUDIODRIVER=no-such-driver"}, path("windowed.log"));
    ASSERT_GT(show, 0);
    // 640x480 at the top left of the screen (no window manager: the outer size is the client's).
    size_t lit = 0, pixels = 1, outside = 0;
    for (int tries = 0; tries < 12 && lit <= pixels / 2; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        ASSERT_EQ(waitFor(show, 0.0), -1) << "the show ended by itself";
        lit = litPixels(&pixels, 640, 480, &outside);
    }
    EXPECT_GT(lit, pixels / 2);
    EXPECT_EQ(outside, 0u);

    // Made larger (its title begins with "qelv" and tells where the show is), the window shows the
    // same 640x480 picture (the capture tool's) scaled to the largest 4:3 rectangle that fits, 746x560
    // from column 77, with black bars beside it.
    EXPECT_EQ(run({"xdotool", "search", "--name", "^qelv( |$)", "windowsize", "%1", "900", "560"},
                  {"DISPLAY=" + display}),
              0);
    // A loaded machine may take a while to draw the first frame at the new size: look until the
    // picture is scaled, for up to ten seconds.
    size_t inPicture = 0, inBars = 0, beyond = 0;
    for (int tries = 0; tries < 20 && (inPicture <= 740u * 560u / 2 || inBars != 0 || beyond != 0); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ShowFrame image;
        ASSERT_TRUE(screenshot(image, "workbench-scaled"));
        inPicture = inBars = beyond = 0;
        for (int32_t y = 0; y < image.height; ++y) {
            for (int32_t x = 0; x < image.width; ++x) {
                const uint8_t* p = image.at(x, y);
                const bool on    = p[0] > 4 || p[1] > 4 || p[2] > 4;
                if (x >= 900 || y >= 560) {
                    beyond += on;
                } else if (x >= 80 && x < 820) {
                    inPicture += on;
                } else if (x < 74 || x >= 826) {
                    inBars += on;
                }
            }
        }
    }
    EXPECT_GT(inPicture, 740u * 560u / 2);
    EXPECT_EQ(inBars, 0u) << "the bars beside the scaled picture are black";
    EXPECT_EQ(beyond, 0u);

    EXPECT_EQ(run({"xdotool", "key", "Escape"}, {"DISPLAY=" + display}), 0);
    const int status = statusWithin(show, 5.0);
    EXPECT_EQ(status, 0);
}

TEST(ShowBinaryWithoutDisplay, SaysThereIsNoDisplayAndEndsWithStatusZero) {
    const std::string log = path("no-display.log");
    std::remove(log.c_str());
    const pid_t show = spawn({Show}, {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_AUDIODRIVER=no-such-driver"}, log);
    ASSERT_GT(show, 0);
    const int status = statusWithin(show, 10.0);
    EXPECT_EQ(status, 0);
    std::ifstream in(log);
    const std::string messages((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(messages.find("qelv: no display to show on"), std::string::npos) << messages;
}

// Without a display, a runtime folder or a sound device (ALSA asked for one that does not exist),
// the show says so once each in its own words, and the libraries under it say nothing: not
// Wayland's "XDG_RUNTIME_DIR is invalid", not ALSA's eight lines.
TEST_F(ShowBinary, SaysWhatIsMissingInItsOwnWordsAndTheLibrariesKeepQuiet) {
    const std::string log                  = path("quiet.log");
    const std::vector<std::string> noSound = {"SDL_AUDIODRIVER=alsa", "AUDIODEV=qelv-no-such-device"};
    std::remove(log.c_str());
    std::vector<std::string> env = noSound;
    env.insert(env.end(), {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR="});
    const pid_t headless = spawn({Show}, env, log);
    ASSERT_GT(headless, 0);
    EXPECT_EQ(statusWithin(headless, 10.0), 0);
    std::string messages = readWholeFile(log);
    EXPECT_EQ(messages.rfind("qelv: no display to show on (DISPLAY is not set", 0), 0u) << messages;
    EXPECT_EQ(messages.find('\n'), messages.size() - 1) << "one line:\n" << messages;

    startServer();
    ASSERT_FALSE(display.empty());
    std::remove(log.c_str());
    env = noSound;
    env.push_back("DISPLAY=" + display);
    const pid_t show = spawn({Show}, env, log);
    ASSERT_GT(show, 0);
    bool opened = false;
    ASSERT_NO_FATAL_FAILURE(waitForTheOpening(show, &opened));
    EXPECT_EQ(run({"xdotool", "key", "Escape"}, {"DISPLAY=" + display}), 0);
    EXPECT_EQ(statusWithin(show, 5.0), 0);
    messages = readWholeFile(log);
    EXPECT_EQ(messages.rfind("qelv: no sound device (", 0), 0u) << messages;
    EXPECT_NE(messages.find("the show goes on silently\n"), std::string::npos) << messages;
    EXPECT_EQ(messages.find('\n'), messages.size() - 1) << "one line:\n" << messages;
    EXPECT_EQ(messages.find("ALSA lib"), std::string::npos) << messages;
}

namespace {

// Starts scripts/run-show.sh in a process group of its own, with env entries replacing the
// environment's, its output to logFile; the group's id, or -1.
pid_t spawnRunScript(const std::string& video, const std::vector<std::string>& extraEnv,
                     const std::string& logFile) {
    return spawnChild({"bash", std::string(QELV_SOURCE_DIR) + "/scripts/run-show.sh", QELV_BINARY_DIR, video},
                      extraEnv, {.log = logFile, .ownGroup = true});
}

std::string readAll(const std::string& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

TEST(ShowRunScript, WithoutADisplayItSaysSoAndRendersTheShowToAVideo) {
    // No display named, and one named where no server listens: both render the show instead. The
    // render is left once the capture tool reports its progress (the whole show takes minutes).
    ASSERT_NE(access("/tmp/.X11-unix/X987", F_OK), 0) << "an X server runs on :987 here";
    const struct {
        std::vector<std::string> env;
        const char* says;
        const char* name; // of the case's log and video
    } cases[] = {
        {{"DISPLAY=", "WAYLAND_DISPLAY="}, "neither DISPLAY nor WAYLAND_DISPLAY is set", "unset"},
        {{"DISPLAY=:987", "WAYLAND_DISPLAY="}, "the show could not open :987", "unopened"},
    };
    for (const auto& c : cases) {
        const std::string log        = path(std::string("run-script-") + c.name + ".log");
        const std::string video      = path(std::string("run-script-") + c.name + ".mp4");
        std::vector<std::string> env = c.env;
        env.push_back("SDL_AUDIODRIVER=no-such-driver");
        const pid_t group = spawnRunScript(video, env, log);
        ASSERT_GT(group, 0);
        std::string messages;
        for (int tries = 0; tries < 100 && messages.find("qelv-capture: ") == std::string::npos; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            messages = readAll(log);
        }
        kill(-group, SIGTERM);
        waitFor(group, 5.0);
        for (int tries = 0; tries < 100 && kill(-group, 0) == 0; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the capture tool and ffmpeg
        }
        std::remove(video.c_str());
        EXPECT_NE(messages.find(c.says), std::string::npos) << messages;
        EXPECT_NE(messages.find("rendering the show to a video instead"), std::string::npos) << messages;
        EXPECT_NE(messages.find("qelv-capture: "), std::string::npos) << "the capture tool did not start";
    }
}
