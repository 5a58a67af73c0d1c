// The development window's workbench, the real qelv-windowed on a real X server (Xvfb) with SDL's
// disk sound driver, watched as a person would: its title bar (through xdotool), its window (screen
// grabs), its picture (its P screenshots), what it says on stderr and the sound it played (the
// driver's file, against the song mixed here by the same player through the same stepping loop).
// A cold start lands near the capture tool's frame and says "settling" until the exact replay has
// caught it up to that very frame; a jump back to a passed order's start shows the capture tool's
// frame at once; keys pressed during a jump are all applied; a step back and on is the same frame;
// the overlay shows in the window and never in the picture; a pause holds song, picture and
// silence; L holds the music in its order; R plays an edited song from the next row, its notes ringing
// on, goes on from the nearest order when the edit shortened the order list, and shows an empty
// picture with the reason where nothing of the show is active; a source error keeps the old song
// playing; --watch passes over an editor's swap file and reads a save once, the sound going on as if
// nothing had been read; an edited colour of a show source shows in the very next frame after R, and
// Enter replays the edited show to the capture tool's frame for it; the digit keys leave exactly the
// channels they name out of the sound.
#include "data/SongImage.h"
#include "music/AudioOutput.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "runtime/ShowStep.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PictureDifference.h"
#include "tests/support/ShowFrames.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XServer.h"
#include "tests/workbench/CaptureRun.h"
#include "tools/song/SongCompiler.h"
#include "tools/song/SongSwap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock  = std::chrono::steady_clock;
namespace fs = std::filesystem;

const std::string Windowed = std::string(QELV_BINARY_DIR) + "/platform/qelv-windowed";

std::string path(const std::string& name) {
    return std::string(QELV_BINARY_DIR) + "/workbench-test-" + name;
}

// Where the title bar says the show stands.
struct Where {
    bool shown    = false; // the title reads "qelv O:R · ..."
    int32_t order = 0, row = 0;
    bool paused    = false;
    double seconds = -1; // the show clock
    std::string state;   // the words after it ("settling", "loop 3", ...)
};

Where whereIn(const std::string& title) {
    static const std::regex form(
        "^qelv ([0-9]+):([0-9]+) · (paused · |[0-9]+ fps · )?([0-9]+\\.[0-9]{3}) s(.*)$");
    std::smatch match;
    Where where;
    if (std::regex_search(title, match, form)) {
        where = {
            true,    std::stoi(match[1]), std::stoi(match[2]), match[3] == "paused · ", std::stod(match[4]),
            match[5]};
    }
    return where;
}

bool before(const Where& a, int32_t order, int32_t row) {
    return SongPosBefore({a.order, a.row}, {order, row});
}

// The song as the capture tool mixes it, from 1:0 frame by frame, from the frame after the first one
// at a position on: what the window plays once it has arrived there (the frame it shows has had its
// sound).
std::vector<int16_t> showSongFrom(const std::vector<uint8_t>& image, SongPos at, size_t values,
                                  uint32_t muted = 0) {
    std::vector<uint8_t> copy = image;
    auto record               = std::make_unique<ModulePlayer>();
    PlayerLoad(copy.data(), static_cast<uint32_t>(copy.size()), record.get());
    PlayerStart(1);
    PlayerMuteChannels(muted);
    ShowSteps steps; // the clock is not this one's
    std::vector<int32_t> mix(2 * (AudioFrameRate / ShowStepDefaultFps + 1));
    for (bool arrived = false; !arrived; ++steps.frame) {
        arrived = !SongPosBefore(SongPosUnpack(PlayerPosition()), at);
        ShowStepMix(steps, nullptr);
    }
    std::vector<int32_t> all;
    while (all.size() < values) {
        const uint32_t frames = ShowStepMix(steps, mix.data());
        all.insert(all.end(), mix.begin(), mix.begin() + 2 * frames);
        ++steps.frame;
    }
    std::vector<int16_t> pcm(values);
    ClipToPcm16(all.data(), pcm.data(), static_cast<uint32_t>(values));
    return pcm;
}

// The song from a row on, as a start there with no song before it (R plays an edited song so).
std::vector<int16_t> songFrom(const std::vector<uint8_t>& image, int32_t order, int32_t row, size_t values) {
    std::vector<uint8_t> copy = image;
    auto record               = std::make_unique<ModulePlayer>();
    PlayerLoad(copy.data(), static_cast<uint32_t>(copy.size()), record.get());
    EXPECT_TRUE(PlayerStartAt(order, row)) << order << ":" << row;
    std::vector<int32_t> mix(values + 256);
    for (size_t done = 0; done < values; done += 256) {
        PlayerMix(128, mix.data() + done);
    }
    std::vector<int16_t> pcm(values);
    ClipToPcm16(mix.data(), pcm.data(), static_cast<uint32_t>(values));
    return pcm;
}

// The song from 1:0, with another put under it at the row boundary before a row (as R swaps it in):
// the rows from there on are edited's, the notes ringing go on.
std::vector<int16_t> songSwappedAt(const std::vector<uint8_t>& image, const std::vector<uint8_t>& edited,
                                   SongPos row, size_t values) {
    std::vector<uint8_t> copy = image, editedCopy = edited;
    auto fresh = std::make_unique<ModulePlayer>();
    PlayerLoad(editedCopy.data(), static_cast<uint32_t>(editedCopy.size()), fresh.get());
    auto record = std::make_unique<ModulePlayer>();
    PlayerLoad(copy.data(), static_cast<uint32_t>(copy.size()), record.get());
    PlayerStart(1);
    const uint16_t before = SongPosPack({row.order, row.row - 1});
    std::vector<int32_t> mix(values + 256);
    bool swapped = false;
    for (size_t done = 0; done < values;) {
        int32_t n = 128;
        if (!swapped && PlayerPosition() == before) {
            n = FramesBeforeRowBoundary(*record, n);
            if (n == 0) {
                SwapSongAtRowBoundary(*record, *fresh);
                swapped = true;
                continue;
            }
        }
        PlayerMix(n, mix.data() + done);
        done += 2 * static_cast<size_t>(n);
    }
    EXPECT_TRUE(swapped) << "the song never came to " << row.order << ":" << row.row;
    std::vector<int16_t> pcm(values);
    ClipToPcm16(mix.data(), pcm.data(), static_cast<uint32_t>(values));
    return pcm;
}

// The most values of played, from its first sound on, that equal expected from some place on.
size_t longestMatch(const std::vector<int16_t>& played, const std::vector<int16_t>& expected) {
    const size_t p = firstSoundFrom(played);
    size_t best    = 0;
    for (size_t d = 0; p + 1 < played.size() && d + 1 < expected.size(); ++d) {
        if (expected[d] != played[p] || expected[d + 1] != played[p + 1]) {
            continue;
        }
        size_t same = 0;
        while (p + same < played.size() && d + same < expected.size() &&
               played[p + same] == expected[d + same]) {
            ++same;
        }
        best = std::max(best, same);
    }
    return best;
}

// Values of played, from its first sound on, that equal expected from its first sound on.
size_t sameFromFirstSound(const std::vector<int16_t>& played, const std::vector<int16_t>& expected) {
    const size_t p = firstSoundFrom(played), e = firstSoundFrom(expected);
    size_t same = 0;
    while (p + same < played.size() && e + same < expected.size() && played[p + same] == expected[e + same]) {
        ++same;
    }
    return same;
}

// How many bytes the sound device has written to its file so far (0 before it exists).
size_t soundBytes(const std::string& file) {
    std::error_code missing;
    const uintmax_t bytes = fs::file_size(file, missing);
    return missing ? 0 : static_cast<size_t>(bytes);
}

// A copy of the show's song source (or another folder of data/) to edit, in a folder of its own.
std::string songSourceCopy(const std::string& name, const std::string& of = "song") {
    const std::string folder = path(name);
    fs::remove_all(folder);
    fs::copy(std::string(QELV_SOURCE_DIR) + "/data/" + of, folder, fs::copy_options::recursive);
    return folder;
}

// The line number (from 1) of the first line of a file that begins with start, 0 for none.
int32_t lineOf(const std::string& file, const std::string& start) {
    std::istringstream lines(readWholeFile(file));
    int32_t number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (line.rfind(start, 0) == 0) {
            return number;
        }
    }
    return 0;
}

// How many times text stands in the window's stderr.
size_t timesSaid(const std::string& log, const std::string& text) {
    size_t times = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
        ++times;
    }
    return times;
}

// Replaces the first line of a file that begins with start.
void replaceLine(const std::string& file, const std::string& start, const std::string& line) {
    std::string text = readWholeFile(file);
    size_t at        = text.rfind(start, 0) == 0 ? 0 : text.find("\n" + start);
    ASSERT_NE(at, std::string::npos) << file << " has no line beginning " << start;
    at += at == 0 && text.rfind(start, 0) == 0 ? 0 : 1;
    text.replace(at, text.find('\n', at) - at, line);
    std::ofstream(file, std::ios::binary) << text;
}

// The window's state word, in the picture's lower left corner, is left out of comparisons with the
// capture tool's frame: this box of the 640x480 window holds it.
constexpr int32_t StateBoxLeft = 0, StateBoxTop = 440, StateBoxWidth = 320, StateBoxHeight = 40;

class Workbench : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(xserver.start(path("xvfb.log"))) << "Xvfb did not start"; }
    void TearDown() override {
        if (bench > 0 && waitForChild(bench, 0.0) == -1) {
            endChild(bench);
        }
    }

    // Starts the window with args, its output to log; sound to soundFile through the disk driver, or
    // none when no file is named.
    void start(const std::vector<std::string>& args, const std::string& log,
               const std::string& soundFile = "") {
        std::vector<std::string> all = {Windowed};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<std::string> env = {xserver.displayEnv(), RasterizerThreads};
        if (soundFile.empty()) {
            env.push_back("SDL_AUDIODRIVER=no-such-driver");
        } else {
            std::remove(soundFile.c_str());
            env.push_back("SDL_AUDIODRIVER=disk");
            env.push_back("SDL_DISKAUDIOFILE=" + soundFile);
            env.push_back("SDL_DISKAUDIODELAY=11"); // 512 frames a write: close to real time
        }
        logFile = log;
        std::remove(log.c_str());
        bench = spawnChild(all, env, {.log = log});
        ASSERT_GT(bench, 0);
    }

    // The window's title, once it says something that satisfies wanted (else the last one read
    // within seconds).
    template <typename Wanted> std::string titleWhen(Wanted wanted, double seconds = 60) {
        const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                         std::chrono::duration<double>(seconds));
        std::string title;
        while (Clock::now() < end) {
            title = xserver.title("^qelv");
            if (wanted(title)) {
                return title;
            }
            if (waitForChild(bench, 0.0) != -1) {
                ADD_FAILURE() << "the window ended by itself:\n" << readWholeFile(logFile);
                return title;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "the title never said what was awaited; last: " << title;
        return title;
    }
    std::string titleAt(int32_t order, int32_t row, bool paused, double seconds = 60) {
        return titleWhen(
            [&](const std::string& title) {
                const Where w = whereIn(title);
                return w.shown && w.order == order && w.row == row && w.paused == paused;
            },
            seconds);
    }
    // The title once the picture stands at a position, paused, known to be the capture tool's.
    std::string exactAt(int32_t order, int32_t row, double seconds) {
        return titleWhen(
            [&](const std::string& title) {
                const Where w = whereIn(title);
                return w.shown && w.order == order && w.row == row && w.paused &&
                       w.state.find("settling") == std::string::npos;
            },
            seconds);
    }
    // Waits for the title to show the show running at or past a position.
    Where runningAtOrPast(int32_t order, int32_t row) {
        return whereIn(titleWhen([&](const std::string& title) {
            const Where w = whereIn(title);
            return w.shown && !w.paused && !before(w, order, row);
        }));
    }
    // What the window has said on stderr, once it holds text (else all of it within seconds).
    std::string saidWhen(const std::string& text, double seconds = 30) {
        const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                         std::chrono::duration<double>(seconds));
        std::string log;
        while (Clock::now() < end) {
            log = readWholeFile(logFile);
            if (log.find(text) != std::string::npos) {
                return log;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "stderr never said " << text << ":\n" << log;
        return log;
    }
    // P: the picture, as the window writes it (in the folder the test runs in).
    ShowFrame screenshot() {
        const std::string before = readWholeFile(logFile);
        const auto said          = static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
        EXPECT_TRUE(xserver.press("p"));
        std::string log;
        const Clock::time_point end = Clock::now() + std::chrono::seconds(20);
        size_t at                   = std::string::npos;
        while (Clock::now() < end) {
            log = readWholeFile(logFile);
            at  = log.rfind("qelv-windowed: wrote ");
            if (at != std::string::npos &&
                static_cast<size_t>(std::count(log.begin(), log.end(), '\n')) > said) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ShowFrame picture;
        EXPECT_NE(at, std::string::npos) << log;
        if (at != std::string::npos) {
            const size_t from = at + std::string("qelv-windowed: wrote ").size();
            shotPath          = log.substr(from, log.find('\n', from) - from);
            EXPECT_TRUE(readPngRgb(shotPath, picture)) << shotPath;
        }
        return picture;
    }

    // Waits until the sound device's file holds seconds more than bytes: the file lags the title by
    // the device's buffers, the more so on a loaded machine.
    void playedOn(const std::string& soundFile, size_t bytes, double seconds) {
        const size_t wanted              = bytes + static_cast<size_t>(seconds * 44100) * 4;
        const Clock::time_point patience = Clock::now() + std::chrono::seconds(30);
        while (soundBytes(soundFile) < wanted && Clock::now() < patience) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    // Escape ends the window with status 0.
    void endWithEscape() {
        EXPECT_TRUE(xserver.press("Escape"));
        EXPECT_EQ(waitForChild(bench, 10.0), 0) << readWholeFile(logFile);
    }

    XServer xserver;
    pid_t bench = -1;
    std::string logFile;
    std::string shotPath; // of the last screenshot
};

} // namespace

TEST_F(Workbench, AColdStartLandsNearTheCaptureToolsFrameSettlingThenCatchesUpToItExactly) {
    CaptureRun capture("9:38", path("capture-"));
    start({"--from", "9:38", "--paused"}, path("cold.log"));
    // The title bar tells how far the replay has come, then where the show stands.
    const std::string progress =
        titleWhen([](const std::string& title) { return title.find("qelv · replaying to 9:38 · ") == 0; });
    EXPECT_NE(progress.find("%"), std::string::npos) << progress;
    const std::string arrived = titleAt(9, 38, true, 300);
    EXPECT_NE(whereIn(arrived).state.find("settling"), std::string::npos) << arrived;
    const ShowFrame expected         = capture.frame();
    const PictureDifference settling = pictureDifference(screenshot().rgb, expected.rgb, 3);
    EXPECT_GE(settling.psnr, 50.0) << settling;
    EXPECT_LE(settling.meanAbsolute, 0.2) << settling;

    // While paused the exact replay catches it up: the capture tool's very frame. A key stops it, and
    // it goes on where it stopped.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(xserver.press("Tab"));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(xserver.press("Tab"));
    exactAt(9, 38, 600);
    ShowFrame window;
    ASSERT_TRUE(xserver.grab(window, "640x480", path("window-9-38.png")));
    const PictureDifference exact = pictureDifference(window.rgb, expected.rgb, 3, 640, StateBoxLeft,
                                                      StateBoxTop, StateBoxWidth, StateBoxHeight);
    EXPECT_EQ(exact.pixels, 0u) << "the window differs from the capture tool's frame: " << exact;
    size_t lit = 0;
    for (size_t i = 0; i < expected.rgb.size(); i += 3) {
        lit += expected.rgb[i] > 4 || expected.rgb[i + 1] > 4 || expected.rgb[i + 2] > 4;
    }
    EXPECT_GT(lit, expected.rgb.size() / 3 / 10) << "the frame at 9:38 shows next to nothing";
    const PictureDifference picture = pictureDifference(screenshot().rgb, expected.rgb, 3);
    EXPECT_EQ(picture.pixels, 0u) << "P's picture differs from the capture tool's frame: " << picture;
    endWithEscape();
    const std::string log = readWholeFile(logFile);
    const size_t said     = log.find("arrived at ");
    std::printf("%s\n", said == std::string::npos ? log.c_str()
                                                  : log.substr(said, log.find('\n', said) - said).c_str());
}

TEST_F(Workbench, EscapeEndsAJumpAtOnce) {
    start({"--from", "16:0", "--paused"}, path("escape.log"));
    titleWhen([](const std::string& title) { return title.find("qelv · replaying to 16:0 · ") == 0; });
    ASSERT_TRUE(xserver.press("Escape"));
    EXPECT_EQ(waitForChild(bench, 2.0), 0) << readWholeFile(logFile);
}

TEST_F(Workbench, AJumpToAnOrderStartPassedShowsTheCaptureToolsFrameWithinASecond) {
    CaptureRun capture("16:0", path("capture-"));
    start({"--from", "16:8", "--paused"}, path("warm.log"));
    exactAt(16, 8, 900); // the replay has passed 16:0, exactly
    ASSERT_TRUE(xserver.press("Left"));
    titleAt(15, 0, true);
    ASSERT_TRUE(xserver.press("Right"));
    const Clock::time_point pressed = Clock::now();
    titleAt(16, 0, true, 10);
    const double took = std::chrono::duration<double>(Clock::now() - pressed).count();
    EXPECT_LT(took, 1.0) << "the jump to 16:0 took " << took << " s";
    const ShowFrame expected = capture.frame();
    ShowFrame window;
    ASSERT_TRUE(xserver.grab(window, "640x480", path("window-16-0.png")));
    const PictureDifference d = pictureDifference(window.rgb, expected.rgb, 3, 640, StateBoxLeft, StateBoxTop,
                                                  StateBoxWidth, StateBoxHeight);
    EXPECT_EQ(d.pixels, 0u) << "the window differs from the capture tool's frame at 16:0: " << d;
    endWithEscape();
    std::printf("the warm jump to 16:0 showed its frame %.3f s after the key\n", took);
}

TEST_F(Workbench, KeysPressedDuringAJumpAreAllAppliedInOrder) {
    start({"--from", "2:40", "--paused"}, path("keys.log"));
    titleAt(2, 40, true);
    ASSERT_TRUE(xserver.press("Right Right Right"));
    titleAt(5, 0, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(whereIn(xserver.title("^qelv")).order, 5) << "three orders on, no more";
    // And the others: rows, the order's start, an entry's start, a typed position.
    ASSERT_TRUE(xserver.press("Down Down"));
    titleAt(5, 16, true);
    ASSERT_TRUE(xserver.press("Home"));
    titleAt(5, 0, true);
    ASSERT_TRUE(xserver.press("Next"));
    titleAt(5, 2, true); // the logo (entry 34) comes in at 5:2
    ASSERT_TRUE(xserver.press("g 3 colon 3 2 Return"));
    titleAt(3, 32, true);
    ASSERT_TRUE(xserver.press("Left"));
    titleAt(2, 0, true);
    endWithEscape();
}

TEST_F(Workbench, AStepBackThenAStepOnShowsTheSameFrameAndAPauseHoldsSongPictureAndSilence) {
    const std::string sound = path("pause.raw");
    start({"--from", "2:16"}, path("pause.log"), sound);
    runningAtOrPast(2, 19);
    ASSERT_TRUE(xserver.press("space"));
    const std::string paused = titleWhen([](const std::string& title) { return whereIn(title).paused; });
    const Where held         = whereIn(paused);
    ShowFrame before, after;
    ASSERT_TRUE(xserver.grab(before, "640x480"));
    const size_t soundBefore = soundBytes(sound);

    // Two seconds: the same title, the same picture, and only silence played.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    playedOn(sound, soundBefore, 2.0);
    EXPECT_EQ(xserver.title("^qelv"), paused);
    ASSERT_TRUE(xserver.grab(after, "640x480"));
    EXPECT_TRUE(before.rgb == after.rgb) << "the picture changed while paused";
    const std::vector<int16_t> whilePaused = readPcm16(sound);
    ASSERT_GT(whilePaused.size(), soundBefore / 2 + 2 * 44100) << "the device should play on, silently";
    EXPECT_EQ(firstSoundFrom(whilePaused, soundBefore / 2 + 2 * 4096), whilePaused.size())
        << "sound while paused";

    // A step back and one on: the same frame again, the clock back where it was.
    ASSERT_TRUE(xserver.press("comma"));
    const Where back = whereIn(titleWhen([&](const std::string& title) {
        const Where w = whereIn(title);
        return w.paused && w.seconds < held.seconds - 0.5 / 60.0;
    }));
    EXPECT_NEAR(held.seconds - back.seconds, 1.0 / 60.0, 0.0011);
    ShowFrame stepBack;
    ASSERT_TRUE(xserver.grab(stepBack, "640x480"));
    EXPECT_FALSE(stepBack.rgb == after.rgb) << "a step back shows the frame before";
    ASSERT_TRUE(xserver.press("period"));
    titleWhen([&](const std::string& title) {
        return whereIn(title).paused && whereIn(title).seconds > back.seconds;
    });
    ShowFrame again;
    ASSERT_TRUE(xserver.grab(again, "640x480"));
    EXPECT_TRUE(again.rgb == after.rgb) << "a step back and on shows another frame";

    // Three steps: three frames of 1/60 s on the show clock, a new picture.
    for (int steps = 1; steps <= 3; ++steps) {
        ASSERT_TRUE(xserver.press("period"));
        const Where stepped = whereIn(titleWhen([&](const std::string& title) {
            const Where w = whereIn(title);
            return w.paused && w.seconds > held.seconds + (steps - 0.5) / 60.0;
        }));
        EXPECT_NEAR(stepped.seconds - held.seconds, steps / 60.0, 0.0011) << "after " << steps << " steps";
    }
    ShowFrame stepped;
    ASSERT_TRUE(xserver.grab(stepped, "640x480"));
    EXPECT_FALSE(stepped.rgb == after.rgb) << "a step draws a frame";

    // Going on: the song plays on from where it stood.
    const size_t soundAtResume = soundBytes(sound);
    ASSERT_TRUE(xserver.press("space"));
    runningAtOrPast(held.order, held.row + 2);
    playedOn(sound, soundAtResume, 1.0);
    endWithEscape();

    // The sound: the song as the show plays it from 2:16 up to the pause, silence, then the song on
    // from where it was cut and the three frames' sound (3 x 735 frames) the steps mixed silently.
    const std::vector<int16_t> played = readPcm16(sound);
    SongImageMake();
    const std::vector<uint8_t> image    = {SongImage, SongImage + SongImageSize};
    const std::vector<int16_t> expected = showSongFrom(image, {2, 16}, played.size() + 2 * 44100);
    const size_t start = firstSoundFrom(played), songStart = firstSoundFrom(expected);
    const size_t same = sameFromFirstSound(played, expected);
    EXPECT_GT(same, size_t{2} * 44100 / 4) << "the song before the pause";
    const size_t resumed = firstSoundFrom(played, start + same);
    EXPECT_GT(resumed - (start + same), size_t{2} * 44100 * 2) << "two seconds of silence and more";
    const size_t stepsSound = 2 * 3 * (AudioFrameRate / 60);
    ASSERT_LT(resumed + 2 * 44100 / 4, played.size()) << "the song after the pause is short";
    size_t mismatches = 0, compared = 0;
    for (size_t i = 0; resumed + i + 4096 < played.size(); ++i, ++compared) {
        mismatches += played[resumed + i] != expected[songStart + same + stepsSound + i];
    }
    EXPECT_EQ(mismatches, 0u) << "of " << compared << " values after the pause";
}

TEST_F(Workbench, TheTimelineHelpAndMessagesShowInTheWindowAndNeverInThePicture) {
    CaptureRun capture("2:40", path("capture-"));
    start({"--from", "2:40", "--paused"}, path("overlay.log"), path("overlay.raw"));
    exactAt(2, 40, 60);
    const ShowFrame expected = capture.frame();
    ShowFrame bare;
    ASSERT_TRUE(xserver.grab(bare, "640x480", path("window-bare.png")));
    ASSERT_TRUE(xserver.press("Tab h"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const ShowFrame picture = screenshot(); // with its message "wrote ..."
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ShowFrame shown;
    ASSERT_TRUE(xserver.grab(shown, "640x480", path("window-overlay.png")));
    // The picture is the capture tool's frame, whatever is drawn over it.
    const PictureDifference inPicture = pictureDifference(picture.rgb, expected.rgb, 3);
    EXPECT_EQ(inPicture.pixels, 0u) << inPicture;
    // The window shows the overlay: the timeline over the picture's lower part, the help in its middle
    // and the message in its upper left corner.
    const auto changed = [&](int32_t left, int32_t top, int32_t width, int32_t height) {
        size_t pixels = 0;
        for (int32_t y = top; y < top + height; ++y) {
            for (int32_t x = left; x < left + width; ++x) {
                const size_t i = (static_cast<size_t>(y) * 640 + static_cast<size_t>(x)) * 3;
                pixels += shown.rgb[i] != bare.rgb[i] || shown.rgb[i + 1] != bare.rgb[i + 1] ||
                          shown.rgb[i + 2] != bare.rgb[i + 2];
            }
        }
        return pixels;
    };
    EXPECT_GT(changed(0, 400, 640, 80), 640u * 80 / 4) << "the timeline";
    EXPECT_GT(changed(100, 200, 440, 60), 440u * 60 / 10) << "the help";
    EXPECT_GT(changed(0, 0, 320, 30), 320u * 30 / 10) << "the message";
    EXPECT_NE(readWholeFile(logFile).find("wrote " + shotPath), std::string::npos);
    EXPECT_NE(shotPath.find("qelv-2-40-"), std::string::npos) << shotPath;
    std::remove(shotPath.c_str());
    endWithEscape();
}

TEST_F(Workbench, LHoldsTheMusicInItsOrderForTwoPassesAndLetsGoAgain) {
    // The show's song at one tick a row: an order lasts 1.3 s.
    const std::string source = songSourceCopy("loop-song");
    replaceLine(source + "/song.txt", "speed", "speed    1");
    start({"--song", source, "--from", "3:30"}, path("loop.log"), path("loop.raw"));
    runningAtOrPast(3, 34);
    ASSERT_TRUE(xserver.press("l"));
    titleWhen([](const std::string& title) { return title.find(" · loop 3") != std::string::npos; });
    // Three passes' time: the title in order 3 all along, its rows coming round at least twice.
    int32_t wraps = 0, lastRow = -1;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(3900);
    while (Clock::now() < end) {
        const Where w = whereIn(xserver.title("^qelv"));
        if (w.shown) {
            EXPECT_EQ(w.order, 3) << "the music left the held order";
            wraps += w.row < lastRow;
            lastRow = w.row;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    EXPECT_GE(wraps, 2);
    // Let go, it goes on to order 4.
    ASSERT_TRUE(xserver.press("l"));
    runningAtOrPast(4, 0);
    endWithEscape();
}

TEST_F(Workbench, RPlaysTheEditedSongFromTheNextRowItsNotesRingingOn) {
    const std::string source = songSourceCopy("edit-song");
    const std::string sound  = path("edit.raw");
    start({"--song", source, "--from", "2:8", "--paused"}, path("edit.log"), sound);
    titleAt(2, 8, true);
    // Order 2 plays pattern 3: a kick on its row 9, where the song has none.
    replaceLine(source + "/patterns/pattern-03.txt", "09 |",
                "09 | C-4 01 v64 ... | ... .. ... ... | ... .. ... ... | ... .. ... ... | ... .. ... ... | "
                "... .. ... ... | ... .. ... ... | ... .. ... ...");
    ASSERT_TRUE(xserver.press("r"));
    saidWhen("playing from 2:9");
    const size_t soundAtResume = soundBytes(sound);
    ASSERT_TRUE(xserver.press("space"));
    runningAtOrPast(2, 18);
    playedOn(sound, soundAtResume, 1.0);
    endWithEscape();

    std::vector<uint8_t> edited;
    std::string error;
    ASSERT_TRUE(BuildSongImage(source, edited, error)) << error;
    SongImageMake();
    const std::vector<uint8_t> original = {SongImage, SongImage + SongImageSize};
    const std::vector<int16_t> played   = readPcm16(sound);
    const std::vector<int16_t> newSong  = songFrom(edited, 2, 9, played.size());
    const std::vector<int16_t> oldSong  = songFrom(original, 2, 9, played.size());
    EXPECT_LT(sameFromFirstSound(newSong, oldSong), size_t{2} * 5423) << "the edit changes row 9";
    // What played is the song from where it stood in row 8, the edited song from row 9 on, the notes
    // of row 8 ringing into it: all of it (but the device's last, partial writes), and not the old
    // song all along.
    const size_t sounding = played.size() - firstSoundFrom(played);
    EXPECT_GT(sounding, size_t{2} * 44100 / 2);
    const size_t values = 2 * 44100 * 20;
    EXPECT_GE(longestMatch(played, songSwappedAt(original, edited, {2, 9}, values)) + 2 * 2048, sounding);
    EXPECT_LT(longestMatch(played, showSongFrom(original, {1, 0}, values)) + 2 * 44100 / 4, sounding);
}

TEST_F(Workbench, AnEditEndingTheOrderListGoesOnFromTheNearestOrderAndThenShowsWhyNothingIsDrawn) {
    const std::string source = songSourceCopy("short-song");
    start({"--song", source, "--from", "9:0", "--paused"}, path("short.log"));
    titleAt(9, 0, true, 120);
    // The order list cut down to orders 0 to 3: the one playing is gone.
    std::string song = readWholeFile(source + "/song.txt");
    const std::regex orders("(\\n|^)orders[^\\n]*");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(song, match, orders)) << song;
    std::string list = match.str();
    std::vector<std::string> kept;
    std::istringstream words(list.substr(list.find("orders") + 6));
    for (std::string word; words >> word && kept.size() < 4;) {
        kept.push_back(word);
    }
    std::string shorter = match[1].str() + "orders  ";
    for (const std::string& w : kept) {
        shorter += " " + w;
    }
    song.replace(static_cast<size_t>(match.position()), static_cast<size_t>(match.length()), shorter);
    std::ofstream(source + "/song.txt", std::ios::binary) << song;
    ASSERT_TRUE(xserver.press("r"));
    const std::string said = saidWhen("goes on from order 3");
    EXPECT_NE(said.find("ends before order 9"), std::string::npos) << said;
    ASSERT_TRUE(xserver.press("space"));
    runningAtOrPast(3, 0);
    // Played past order 3 the song comes round to order 0, where nothing of the show is active: the
    // window stays, the picture empty with the reason.
    titleWhen([](const std::string& title) { return whereIn(title).shown && whereIn(title).order == 0; }, 90);
    saidWhen("nothing of the show is active at 0:", 10);
    ShowFrame window;
    ASSERT_TRUE(xserver.grab(window, "640x480", path("window-nothing.png")));
    size_t lit = 0;
    for (size_t i = 0; i < window.rgb.size(); i += 3) {
        lit += window.rgb[i] > 40 || window.rgb[i + 1] > 40 || window.rgb[i + 2] > 40;
    }
    EXPECT_GT(lit, 200u) << "the reason is written";
    EXPECT_LT(lit, window.rgb.size() / 3 / 10) << "the picture is empty but for the reason";
    EXPECT_EQ(waitForChild(bench, 1.0), -1) << "the window ended:\n" << readWholeFile(logFile);
    endWithEscape();
}

TEST_F(Workbench, ASourceErrorKeepsTheOldSongPlayingAndNamesItsFileAndLine) {
    const std::string source = songSourceCopy("broken-song");
    const std::string sound  = path("broken.raw");
    start({"--song", source, "--watch", "--from", "2:0"}, path("broken.log"), sound);
    runningAtOrPast(2, 2);
    const Clock::time_point running = Clock::now();
    const std::string pattern       = source + "/patterns/pattern-03.txt";
    const std::string kept          = readWholeFile(pattern);
    replaceLine(pattern, "01 |", "01 | C-4 01 v64 ... | this is no cell"); // the file's line 5
    // --watch reads it by itself; R again.
    const std::string where = "pattern-03.txt:5: ";
    saidWhen(where, 10);
    ASSERT_TRUE(xserver.press("r"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // The show goes on with the old song.
    const Where on = whereIn(xserver.title("^qelv"));
    EXPECT_FALSE(on.paused);
    EXPECT_TRUE(on.order == 2 || on.order == 3) << on.order << ":" << on.row;
    const std::string log = readWholeFile(logFile);
    size_t told           = 0;
    for (size_t at = log.find(where); at != std::string::npos; at = log.find(where, at + 1)) {
        ++told;
    }
    EXPECT_GE(told, 2u) << "stderr names the file and line for --watch and for R:\n" << log;

    // Mended, it is read again by itself and the error goes.
    const double broken = std::chrono::duration<double>(Clock::now() - running).count();
    std::ofstream(pattern, std::ios::binary) << kept;
    saidWhen("read " + source + " again", 10);
    playedOn(sound, soundBytes(sound), 0.5);
    endWithEscape();

    // All the while the error stood, the old song played on without a break.
    const std::vector<int16_t> played = readPcm16(sound);
    SongImageMake();
    const std::vector<uint8_t> image = {SongImage, SongImage + SongImageSize};
    const size_t same                = sameFromFirstSound(played, showSongFrom(image, {2, 0}, played.size()));
    EXPECT_GT(static_cast<double>(same) / (2 * 44100), broken - 0.5);
}

TEST_F(Workbench, AWatchedFolderPassesOverSwapFilesAndReadsASaveOnceTheSoundGoingOnUnchanged) {
    const std::string source = songSourceCopy("watched-song");
    const std::string sound  = path("watched.raw");
    start({"--song", source, "--watch", "--from", "2:0"}, path("watched.log"), sound);
    runningAtOrPast(2, 2);
    const std::string read = "read " + source + " again";
    // An editor's swap file, a backup and an autosave beside the pattern: nothing is read.
    for (const char* name :
         {"patterns/.pattern-04.txt.swp", "patterns/pattern-04.txt~", "patterns/#pattern-04.txt#"}) {
        std::ofstream(source + "/" + name, std::ios::binary) << "not a pattern at all";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1600)); // three looks of the watch
    EXPECT_EQ(timesSaid(readWholeFile(logFile), source), 0u) << readWholeFile(logFile);
    // A burst of saves of the pattern, as it was: read once, and the song goes on as if it had not been.
    const std::string pattern = source + "/patterns/pattern-04.txt";
    const std::string kept    = readWholeFile(pattern);
    for (int save = 0; save < 3; ++save) {
        std::ofstream(pattern, std::ios::binary) << kept;
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    saidWhen(read, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    EXPECT_EQ(timesSaid(readWholeFile(logFile), read), 1u) << readWholeFile(logFile);
    EXPECT_EQ(whereIn(xserver.title("^qelv")).state.find("edited"), std::string::npos)
        << "an unchanged song leaves nothing to replay";
    playedOn(sound, soundBytes(sound), 0.5);
    endWithEscape();

    const std::vector<int16_t> played = readPcm16(sound);
    SongImageMake();
    const std::vector<uint8_t> image = {SongImage, SongImage + SongImageSize};
    const size_t sounding            = played.size() - firstSoundFrom(played);
    EXPECT_GT(sounding, size_t{2} * 44100 * 3);
    EXPECT_GE(sameFromFirstSound(played, showSongFrom(image, {2, 0}, played.size())) + 2 * 2048, sounding)
        << "the sound around the reading differs from the song played on";
}

TEST_F(Workbench, AnEditedColourShowsInTheNextFrameAfterRAndEnterReplaysItToTheCaptureToolsFrame) {
    const std::string show    = songSourceCopy("edited-show", "show");
    const std::string colours = show + "/colours.txt";
    start({"--show", show, "--from", "2:24", "--paused"}, path("edited-show.log"));
    const Where shown        = whereIn(exactAt(2, 24, 120));
    const ShowFrame original = screenshot();
    ASSERT_NE(shotPath.find("qelv-2-24-0.png"), std::string::npos) << shotPath;

    // Read again unchanged: nothing to replay.
    ASSERT_TRUE(xserver.press("r"));
    saidWhen("read " + show + " again: unchanged", 10);
    EXPECT_EQ(whereIn(xserver.title("^qelv")).state.find("edited"), std::string::npos);
    // A mistake: named by file and line, the show drawn on as it was.
    const int32_t stillLine = lineOf(colours, "still ");
    replaceLine(colours, "still ", "still           0       1       0       1.7");
    ASSERT_TRUE(xserver.press("r"));
    saidWhen("colours.txt:" + std::to_string(stillLine) + ": ", 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ShowFrame mistaken;
    ASSERT_TRUE(xserver.grab(mistaken, "640x480", path("window-show-mistake.png")));
    // The mistake in the picture's upper part, in the overlay's warning colour (1, 0.55, 0.45).
    const auto warned = [](const ShowFrame& window) {
        size_t pixels = 0;
        for (size_t i = 0; i < size_t{640} * 200 * 3; i += 3) {
            pixels += window.rgb[i] >= 250 && std::abs(window.rgb[i + 1] - 140) <= 2 &&
                      std::abs(window.rgb[i + 2] - 115) <= 2;
        }
        return pixels;
    };
    EXPECT_GT(warned(mistaken), 500u) << "the mistake is not shown in the picture";
    EXPECT_EQ(whereIn(xserver.title("^qelv")).state.find("edited"), std::string::npos);
    // The frame before, then the edit read: the next frame, the same one again, drawn in green.
    ASSERT_TRUE(xserver.press("comma"));
    titleWhen([&](const std::string& title) {
        const Where w = whereIn(title);
        return w.paused && w.seconds < shown.seconds - 0.5 / 60.0;
    });
    replaceLine(colours, "still ", "still           0       1       0       0.7");
    CaptureRun capture("2:24", path("capture-"), show);
    ASSERT_TRUE(xserver.press("r"));
    saidWhen("read " + show + " again", 10);
    const Where edited = whereIn(titleWhen([&](const std::string& title) {
        const Where w = whereIn(title);
        return w.paused && w.seconds > shown.seconds - 0.5 / 60.0;
    }));
    EXPECT_NEAR(edited.seconds, shown.seconds, 0.0001) << "R drew the next frame";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ShowFrame mended;
    ASSERT_TRUE(xserver.grab(mended, "640x480"));
    EXPECT_EQ(warned(mended), 0u) << "the mistake is still shown";
    EXPECT_NE(edited.state.find("edited: not replayed"), std::string::npos) << edited.state;
    const ShowFrame after = screenshot();
    EXPECT_NE(shotPath.find("qelv-2-24-0.png"), std::string::npos) << shotPath;
    // The still words' pixels turn green; nothing else of the frame changes.
    size_t greener = 0, elsewhere = 0;
    for (size_t i = 0; i + 2 < after.rgb.size(); i += 3) {
        const int32_t y = static_cast<int32_t>(i / 3 / 640);
        const bool same = after.rgb[i] == original.rgb[i] && after.rgb[i + 1] == original.rgb[i + 1] &&
                          after.rgb[i + 2] == original.rgb[i + 2];
        greener += after.rgb[i + 1] > original.rgb[i + 1] + 40 && after.rgb[i] + 40 < original.rgb[i];
        elsewhere += !same && (y < 190 || y >= 360);
    }
    EXPECT_GT(greener, 5000u) << "the words are not drawn in the edited colour";
    EXPECT_EQ(elsewhere, 0u) << "pixels away from the words changed";

    // Enter: the edited show replayed up to the frame, the capture tool's for the edited source.
    ASSERT_TRUE(xserver.press("Return"));
    titleWhen([](const std::string& title) {
        return whereIn(title).shown && whereIn(title).state.find("edited") == std::string::npos;
    });
    exactAt(2, 24, 300);
    saidWhen("arrived at 2:24 (frame 650)", 10);
    const ShowFrame expected          = capture.frame();
    const PictureDifference inPicture = pictureDifference(screenshot().rgb, expected.rgb, 3);
    EXPECT_EQ(inPicture.pixels, 0u)
        << "the picture differs from the capture tool's frame of the edited show: " << inPicture;
    std::remove(shotPath.c_str());
    endWithEscape();
}

TEST_F(Workbench, TheDigitKeysLeaveOutOfTheSoundExactlyTheChannelsTheyName) {
    const std::string sound = path("mute.raw");
    start({"--from", "2:16"}, path("mute.log"), sound);
    runningAtOrPast(2, 18);
    // Each key, the state the title then shows, and the channels left out after it.
    struct Step {
        const char* keys;
        const char* state;
        uint32_t muted;
    };
    const uint32_t all = 0xFF;
    const Step steps[] = {
        {"3", "mute 3", 1u << 2},
        {"shift+5", "solo 5", all & ~(1u << 4)},
        {"s 2", "solo 2", all & ~(1u << 1)},
        {"0", "", 0},
    };
    for (const Step& step : steps) {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        ASSERT_TRUE(xserver.press(step.keys));
        titleWhen([&](const std::string& title) {
            const Where w = whereIn(title);
            return w.shown && (step.state[0] == 0 ? w.state.find("mute") == std::string::npos &&
                                                        w.state.find("solo") == std::string::npos
                                                  : w.state.find(step.state) != std::string::npos);
        });
    }
    playedOn(sound, soundBytes(sound), 0.7);
    endWithEscape();

    // The sound: the song as the show plays it with nothing left out, then with each step's channels
    // left out from some moment on, in turn, to the end, and nothing else.
    const std::vector<int16_t> played = readPcm16(sound);
    SongImageMake();
    const std::vector<uint8_t> image          = {SongImage, SongImage + SongImageSize};
    std::vector<std::vector<int16_t>> renders = {showSongFrom(image, {2, 16}, played.size())};
    for (const Step& step : steps) {
        renders.push_back(showSongFrom(image, {2, 16}, played.size(), step.muted));
    }
    const size_t p = firstSoundFrom(played), e = firstSoundFrom(renders[0]);
    size_t current = 0, mismatches = 0, compared = 0;
    for (size_t i = 0; p + i + 2 * 2048 < played.size() && e + i < renders[0].size(); ++i, ++compared) {
        const int16_t value = played[p + i];
        if (value == renders[current][e + i]) {
            continue;
        }
        if (current + 1 < renders.size() && value == renders[current + 1][e + i]) {
            ++current;
            continue;
        }
        ++mismatches;
    }
    EXPECT_EQ(mismatches, 0u) << "of " << compared << " values, at step " << current;
    EXPECT_EQ(current, renders.size() - 1) << "the steps heard";
}

TEST(WorkbenchHelp, ListsEveryKey) {
    const std::string out = path("help.txt");
    ASSERT_EQ(std::system((Windowed + " --help > '" + out + "' 2>&1").c_str()), 0);
    const std::string help = readWholeFile(out);
    for (const char* key :
         {"Space", ". and ,", "Left, Right", "Home",   "PgUp, PgDn", "Up, Down", "G ",     "L ",
          "R ",    "P ",      "Tab",         "H, F1",  "Escape",     "Enter",    "1 to 8", "Shift+digit",
          "0 ",    "--from",  "--song",      "--show", "--watch",    "--paused", "--keep"}) {
        EXPECT_NE(help.find(key), std::string::npos) << key << " is not in --help:\n" << help;
    }
}
