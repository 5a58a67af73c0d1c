// The Windows build run under Wine on Xvfb: the windowed show draws the script's opening through
// WGL on Mesa, keeps its picture and viewport on the client area, and ends on Escape with status 0;
// without a sound device DirectSoundCreate fails and the song runs silently at real pace; with an
// ALSA device under Wine the song streams through DirectSound and the picture follows the sound at
// the play cursor; QELV_PICTURE gives the window a multisampled picture of its size; a 16-bit display still
// gets a format; the full-screen build shows the video error where no 640x480 mode exists, and where one does
// switches to it, draws the picture the Linux capture draws, and restores it. The song image the
// Windows build makes at start-up is the Linux one, byte for byte.
#include "data/SongImage.h"
#include "music/SongPos.h"
#include "tests/windows/RunRecord.h"
#include "tests/windows/WindowsTestConfig.h"
#include "tests/windows/WineSession.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

// The clear colour of the opening (dark violet 0.17, 0, 0.14) in 8-bit channels.
constexpr int ClearRed = 43, ClearGreen = 0, ClearBlue = 36;
constexpr int ColourTolerance = 2;

constexpr double StartSeconds = 40.0; // Wine's start and the first 5 s of show, bounded
constexpr double EndSeconds   = 15.0; // from the key to the end of the process

// One run of a Windows executable on its own display, cleaned up whatever the test's outcome.
class WindowsShow : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string why = windowsTestsUnavailable();
        if (!why.empty()) {
            GTEST_SKIP() << why;
        }
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        directory        = freshRunDirectory(info->name());
    }

    void TearDown() override {
        if (wine > 0) {
            int status = 0;
            if (!processEnded(wine, &status)) {
                kill(wine, SIGKILL);
                waitpid(wine, nullptr, 0);
            }
        }
        if (wineStarted) {
            endWineProcesses();
        }
        stopXvfb(display);
    }

    // The show draws only while its song plays: fails the test when the song does not load.
    void requireShowSong() {
        const std::string error = showSongLoadError();
        ASSERT_TRUE(error.empty()) << "the show's song does not load, so the show ends at once: " << error;
    }

    // Starts the display and the executable; false (with a failure) when either cannot start.
    void start(int width, int height, const std::string& exe, const WineOptions& options) {
        std::string error;
        ASSERT_TRUE(startXvfb(width, height, directory, &display, &error)) << error;
        WineOptions withHome = options;
        if (withHome.home.empty()) {
            withHome.home = directory;
        }
        wine        = startWine(windowsExe(exe), directory, display.number, withHome);
        wineStarted = true;
        ASSERT_GT(wine, 0);
    }

    std::vector<std::string> log() const { return readLines(directory + "/qelv-test.log"); }

    // True while the executable runs; once it has ended, exitStatus holds its status.
    bool showRunning() {
        int status = 0;
        if (wine > 0 && processEnded(wine, &status)) {
            exitStatus = status;
            wine       = -1;
        }
        return wine > 0;
    }

    // Waits until the log holds a line beginning with text (or the process ends).
    bool waitForLogLine(const std::string& text, double seconds) {
        waitUntil(seconds, [&] { return findLine(log(), text) >= 0 || !showRunning(); });
        const bool found = findLine(log(), text) >= 0;
        if (!found && wine < 0) {
            // How it ended (-2: by a signal) and what Wine said, for the failure that follows.
            std::printf("the program ended with status %d before its log said \"%s\"; Wine said:\n",
                        exitStatus, text.c_str());
            for (const std::string& line : readLines(directory + "/wine.out")) {
                std::printf("%s\n", line.c_str());
            }
        }
        return found;
    }

    // Presses key in the window named title and waits for the process to end; its exit status.
    int pressAndWaitForExit(const std::string& title, const std::string& key) {
        const std::string window = waitForWindow(display.number, title, StartSeconds);
        EXPECT_FALSE(window.empty()) << "no window named " << title;
        if (!showRunning()) {
            ADD_FAILURE() << "the program ended before the key " << key;
            return exitStatus;
        }
        pressKey(display.number, window, key);
        const int status = waitForExit(wine, EndSeconds);
        wine             = -1;
        return status;
    }

    std::string directory;
    XvfbDisplay display;
    pid_t wine       = -1;
    int exitStatus   = -1;
    bool wineStarted = false;
};

// Wine's ALSA driver on a device that writes what it is given to a file, 16-bit stereo at 44100 Hz,
// configured in directory (the show's HOME); the file's path.
std::string fileSoundDevice(const std::string& directory) {
    const std::string raw = directory + "/device.raw";
    std::ofstream config(directory + "/.asoundrc");
    config << "pcm.!default {\n type plug\n slave {\n  pcm \"qelvfile\"\n  format S16_LE\n  rate 44100\n"
              "  channels 2\n }\n}\n"
              "pcm.qelvfile {\n type file\n slave.pcm \"null\"\n file \""
           << raw << "\"\n format \"raw\"\n}\n";
    return raw;
}

// Song seconds between two logged frames, from the song's own timeline: how far the song really moved.
double songSecondsBetween(const SongReference& song, const FrameLine& a, const FrameLine& b) {
    const auto first = song.firstSeconds.find(SongPosPack({a.order, a.row}));
    const auto last  = song.firstSeconds.find(SongPosPack({b.order, b.row}));
    if (first == song.firstSeconds.end() || last == song.firstSeconds.end()) {
        return -1.0;
    }
    return last->second - first->second;
}

} // namespace

TEST_F(WindowsShow, WindowedShowDrawsTheOpeningThroughWglAndEndsOnEscapeWithStatusZero) {
    ASSERT_NO_FATAL_FAILURE(requireShowSong());
    start(1024, 768, "qelv-test-windowed.exe", {"", NoSoundDrivers});
    ASSERT_TRUE(waitForLogLine("picture: qelv-frame-5s.ppm", StartSeconds)) << "no frame at 5 s of show time";

    // Another key does nothing: frames go on being drawn.
    const size_t framesBefore = frameLines(log()).size();
    const std::string window  = waitForWindow(display.number, "qelv", 10.0);
    ASSERT_FALSE(window.empty());
    pressKey(display.number, window, "a");
    EXPECT_TRUE(waitUntil(5.0, [&] { return frameLines(log()).size() >= framesBefore + 2; }))
        << "the show stopped drawing after a key other than Escape";
    ASSERT_TRUE(showRunning()) << "a key other than Escape ended the show";

    Picture screen;
    ASSERT_TRUE(readXwd(display.screenFile, &screen));
    EXPECT_EQ(pressAndWaitForExit("qelv", "Escape"), 0);

    const std::vector<std::string> lines = log();
    EXPECT_GE(findLine(lines, "pixel format: set for colour bits 0x00000018"), 0);
    EXPECT_GE(findLine(lines, "context: made with the picture"), 0);
    EXPECT_GE(findLine(lines, "gl: "), 0);
    const int destroyed = findLine(lines, "window: WM_DESTROY");
    EXPECT_GE(destroyed, 0);
    EXPECT_GE(findLine(lines, "exit: status 0x00000000", destroyed), 0)
        << "the destroy sequence did not end the process";

    // The first frame is under the opening fade from black; 5 s on, the fade has opened onto the
    // violet clear colour with the opening's scenes drawn over it.
    Picture first, later;
    ASSERT_TRUE(readPpm(directory + "/qelv-frame-first.ppm", &first));
    ASSERT_TRUE(readPpm(directory + "/qelv-frame-5s.ppm", &later));
    EXPECT_LE(maxChannel(first), 2) << "the first frame is not black";
    const int64_t pixels = static_cast<int64_t>(later.width) * later.height;
    EXPECT_GT(countNear(later, ClearRed, ClearGreen, ClearBlue, ColourTolerance), pixels / 20)
        << "too little of the clear colour at 5 s";
    EXPECT_GT(countAwayFrom(later, ClearRed, ClearGreen, ClearBlue, 0, 0, 0, 8), pixels / 50)
        << "nothing drawn over the clear colour at 5 s";
    // The windowed picture is the client area of a 640x480 window.
    EXPECT_GT(later.width, 560);
    EXPECT_LE(later.width, 640);
    EXPECT_GT(later.height, 400);
    EXPECT_LE(later.height, 480);
    // And the swap put it on the display.
    EXPECT_GT(countNear(screen, ClearRed, ClearGreen, ClearBlue, ColourTolerance), pixels / 20)
        << "the display does not show the picture";
}

TEST_F(WindowsShow, WindowedPictureAndViewportFollowTheClientAreaWhenTheWindowIsResized) {
    ASSERT_NO_FATAL_FAILURE(requireShowSong());
    start(1024, 768, "qelv-test-windowed.exe", {"", NoSoundDrivers});
    ASSERT_TRUE(waitForLogLine("picture: qelv-frame-first.ppm", StartSeconds));
    const std::string window = waitForWindow(display.number, "qelv", 10.0);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(resizeWindow(display.number, window, 800, 600));
    // Frames go on at the new size for a while.
    const size_t framesAtResize = frameLines(log()).size();
    EXPECT_TRUE(waitUntil(10.0, [&] { return frameLines(log()).size() >= framesAtResize + 4; }));
    EXPECT_EQ(pressAndWaitForExit("qelv", "Escape"), 0);

    const std::vector<std::string> lines = log();
    Picture first, last;
    ASSERT_TRUE(readPpm(directory + "/qelv-frame-first.ppm", &first));
    ASSERT_TRUE(readPpm(directory + "/qelv-frame-last.ppm", &last));
    EXPECT_GT(last.width, first.width);
    EXPECT_GT(last.height, first.height);
    EXPECT_GE(last.width, 700);
    const int viewportLine = findLine(lines, "viewport: ");
    ASSERT_GE(viewportLine, 0);
    int x = -1, y = -1, width = -1, height = -1;
    ASSERT_EQ(std::sscanf(lines[static_cast<size_t>(viewportLine)].c_str(), "viewport: %d %d %d %d", &x, &y,
                          &width, &height),
              4);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(width, last.width) << "the viewport does not follow the client area";
    EXPECT_EQ(height, last.height) << "the viewport does not follow the client area";
}

TEST_F(WindowsShow, WindowedShowDrawsTheMultisampledPictureQelvPictureAsksForScaledIntoItsWindow) {
    ASSERT_NO_FATAL_FAILURE(requireShowSong());
    start(1024, 768, "qelv-test-windowed.exe", {"", NoSoundDrivers, {"QELV_PICTURE=1280x960"}});
    ASSERT_TRUE(waitForLogLine("picture: qelv-frame-5s.ppm", StartSeconds)) << "no frame at 5 s of show time";
    Picture screen;
    ASSERT_TRUE(readXwd(display.screenFile, &screen));
    EXPECT_EQ(pressAndWaitForExit("qelv", "Escape"), 0);

    const std::vector<std::string> lines = log();
    EXPECT_GE(findLine(lines, "context: made with the picture of width 0x00000500"), 0);
    const int samplesLine = findLine(lines, "context: samples ");
    ASSERT_GE(samplesLine, 0);
    unsigned samples = 0;
    ASSERT_EQ(std::sscanf(lines[static_cast<size_t>(samplesLine)].c_str(), "context: samples 0x%x", &samples),
              1);
    EXPECT_GE(samples, 2u) << "Mesa offers multisampled renderbuffers";
    // The picture and the viewport keep the asked size in the 640x480 window.
    Picture later;
    ASSERT_TRUE(readPpm(directory + "/qelv-frame-5s.ppm", &later));
    EXPECT_EQ(later.width, 1280);
    EXPECT_EQ(later.height, 960);
    const int64_t pixels = static_cast<int64_t>(later.width) * later.height;
    EXPECT_GT(countNear(later, ClearRed, ClearGreen, ClearBlue, ColourTolerance), pixels / 20)
        << "too little of the clear colour at 5 s";
    EXPECT_GE(findLine(lines, "viewport: 0 0 1280 960"), 0);
    // Scaled into the window, it shows on the display.
    EXPECT_GT(countNear(screen, ClearRed, ClearGreen, ClearBlue, ColourTolerance + 2), 560 * 400 / 20)
        << "the display does not show the picture";
}

TEST_F(WindowsShow, WithoutASoundDeviceDirectSoundCreateFailsAndTheSongRunsSilentlyAtRealPace) {
    ASSERT_NO_FATAL_FAILURE(requireShowSong());
    start(1024, 768, "qelv-test-windowed.exe", {"", NoSoundDrivers});
    ASSERT_TRUE(waitForLogLine("frame ", StartSeconds));
    // Eight seconds of show time, then Escape.
    ASSERT_TRUE(waitUntil(StartSeconds, [&] {
        const std::vector<FrameLine> frames = frameLines(log());
        return !frames.empty() && frames.back().seconds >= 8.0;
    }));
    EXPECT_EQ(pressAndWaitForExit("qelv", "Escape"), 0);

    const std::vector<std::string> lines = log();
    EXPECT_GE(findLine(lines, "sound: DirectSoundCreate failed"), 0);
    EXPECT_LT(findLine(lines, "sound: playing"), 0);
    const std::vector<FrameLine> frames = frameLines(lines);
    ASSERT_GE(frames.size(), 10u);
    for (const FrameLine& frame : frames) {
        EXPECT_EQ(frame.sound, 0);
    }
    EXPECT_EQ(frames.front().order, 1);
    EXPECT_LE(frames.front().row, 2) << "the song began at 1:0";

    // The song moves as the clock does: from the first to the last logged frame, the song time
    // passed (read off the song's own timeline) matches the show time passed.
    const SongReference song = mixShowSong(30.0);
    const FrameLine& a       = frames.front();
    const FrameLine& b       = frames.back();
    const double songSeconds = songSecondsBetween(song, a, b);
    ASSERT_GE(songSeconds, 0.0) << "a logged position the song never reaches";
    const double showSeconds = b.seconds - a.seconds;
    ASSERT_GT(showSeconds, 5.0);
    std::printf("song seconds %.3f in show seconds %.3f (ratio %.3f), frames %lld\n", songSeconds,
                showSeconds, songSeconds / showSeconds, static_cast<long long>(b.frame - a.frame));
    EXPECT_NEAR(songSeconds / showSeconds, 1.0, 0.1)
        << songSeconds << " s of song in " << showSeconds << " s of show time";
}

TEST_F(WindowsShow, WithAnAlsaDeviceUnderWineTheSongStreamsThroughDirectSound) {
    ASSERT_NO_FATAL_FAILURE(requireShowSong());
    const std::string raw = fileSoundDevice(directory);
    start(1024, 768, "qelv-test-windowed.exe", {directory, AlsaSoundOnly});
    ASSERT_TRUE(waitForLogLine("sound: ", StartSeconds));
    ASSERT_TRUE(waitUntil(StartSeconds, [&] { return frameLines(log()).size() >= 12; }));
    EXPECT_EQ(pressAndWaitForExit("qelv", "Escape"), 0);

    const std::vector<std::string> lines = log();
    ASSERT_GE(findLine(lines, "sound: DirectSoundCreate succeeded"), 0) << "Wine offered no ALSA device";
    EXPECT_GE(findLine(lines, "sound: buffers made 0x00010000"), 0);
    EXPECT_GE(findLine(lines, "sound: playing"), 0);
    const std::vector<FrameLine> frames = frameLines(lines);
    ASSERT_FALSE(frames.empty());
    for (const FrameLine& frame : frames) {
        EXPECT_EQ(frame.sound, 1);
    }
    // The show follows the heard sound, and it moved on.
    EXPECT_TRUE(frames.back().order > 1 || frames.back().row > 0);

    // The device received the song at its level (Wine's mixer resamples, so levels, not bytes).
    const std::vector<int16_t> samples = readPcm16(raw);
    ASSERT_GT(samples.size(), 2u * 44100) << "less than a second of sound reached the device";
    int32_t peak = 0;
    for (int16_t value : samples) {
        const int32_t magnitude = value < 0 ? -value : value;
        peak                    = magnitude > peak ? magnitude : peak;
    }
    const double heardSeconds = static_cast<double>(samples.size()) / 2 / 44100;
    const SongReference song  = mixShowSong(heardSeconds);
    std::printf("device: %.2f s of sound, peak %d; the song's saturated mix over that stretch: peak %d\n",
                heardSeconds, peak, song.peak);

    // What the show draws is the sound now at the play cursor, which the player mixed about one
    // turn of the 65,536-byte buffer (0.37 s of song) earlier: the mix leads the picture by that,
    // typically; a loaded machine lets the mix fall behind for a while and the lead shrink, but a
    // show drawing the newest mix would show none at all.
    const SongReference timeline = mixShowSong(heardSeconds + 2.0);
    std::vector<double> leads;
    for (const FrameLine& frame : frames) {
        const auto heard = timeline.firstSeconds.find(SongPosPack({frame.order, frame.row}));
        const auto mixed = timeline.firstSeconds.find(SongPosPack({frame.mixedOrder, frame.mixedRow}));
        if (heard == timeline.firstSeconds.end() || mixed == timeline.firstSeconds.end() ||
            heard->second < 0.5) {
            continue; // before the first turn of the buffer has been heard
        }
        const double lead = mixed->second - heard->second;
        EXPECT_GT(lead, 0.05) << "frame " << frame.frame << " shows the newest mix, not the sound heard";
        EXPECT_LT(lead, 0.55) << "frame " << frame.frame << " lags the sound heard";
        leads.push_back(lead);
    }
    ASSERT_GE(leads.size(), 5u);
    std::sort(leads.begin(), leads.end());
    EXPECT_GT(leads[leads.size() / 2], 0.15) << "the typical frame shows sound mixed just before it";
    if (song.peak == 0) {
        EXPECT_LE(peak, 64) << "a silent song reached the device as sound";
    } else {
        EXPECT_GT(peak, song.peak / 2) << "the device got far less than the song's level";
        EXPECT_LT(peak, song.peak + song.peak / 8 + 64) << "the device got more than the saturated mix";
    }
}

TEST_F(WindowsShow, OnA16BitDisplayTheFirstRequestGetsTheNearest16BitFormatAndTheShowDrawsSilently) {
    ASSERT_NO_FATAL_FAILURE(requireShowSong());
    std::string error;
    ASSERT_TRUE(startXvfb(1024, 768, directory, &display, &error, 16)) << error;
    wine        = startWine(windowsExe("qelv-test-windowed.exe"), directory, display.number,
                            {directory, NoSoundDrivers});
    wineStarted = true;
    ASSERT_TRUE(waitForLogLine("picture: qelv-frame-5s.ppm", StartSeconds));
    EXPECT_EQ(pressAndWaitForExit("qelv", "Escape"), 0);

    const std::vector<std::string> lines = log();
    EXPECT_GE(findLine(lines, "pixel format: set for colour bits 0x00000018"), 0);
    EXPECT_LT(findLine(lines, "pixel format: set for colour bits 0x00000010"), 0);
    const int got = findLine(lines, "pixel format: number ");
    ASSERT_GE(got, 0);
    EXPECT_NE(lines[static_cast<size_t>(got)].find("has colour bits 16 "), std::string::npos)
        << lines[static_cast<size_t>(got)];
    EXPECT_LT(findLine(lines, "message box:"), 0);
    // The picture keeps its 8-bit channels whatever the display's depth.
    Picture later;
    ASSERT_TRUE(readPpm(directory + "/qelv-frame-5s.ppm", &later));
    EXPECT_GT(countNear(later, ClearRed, ClearGreen, ClearBlue, ColourTolerance),
              static_cast<int64_t>(later.width) * later.height / 20);
}

TEST_F(WindowsShow, FullScreenWithoutA640x480ModeShowsTheVideoErrorAndExitsZero) {
    // The shipped program: the error box appears and, once dismissed, the program ends with 0.
    start(1024, 768, "qelv.exe", {"", NoSoundDrivers});
    EXPECT_EQ(pressAndWaitForExit("Error", "Return"), 0);
    endWineProcesses();
    stopXvfb(display);

    // The test build of the same program tells what it did.
    start(1024, 768, "qelv-test-fullscreen.exe", {"", NoSoundDrivers});
    ASSERT_TRUE(waitForLogLine("message box:", StartSeconds));
    EXPECT_EQ(pressAndWaitForExit("Error", "Return"), 0);
    const std::vector<std::string> lines = log();
    const int tried32 = findLine(lines, "display: no mode passed the test, bits 0x00000020");
    const int tried16 = findLine(lines, "display: no mode passed the test, bits 0x00000010");
    const int box     = findLine(lines, "message box:");
    EXPECT_GE(tried32, 0);
    EXPECT_GT(tried16, tried32);
    EXPECT_GT(box, tried16);
    ASSERT_GE(box, 0);
    ASSERT_GT(lines.size(), static_cast<size_t>(box) + 2);
    EXPECT_EQ(lines[static_cast<size_t>(box) + 1], "Error");
    EXPECT_EQ(lines[static_cast<size_t>(box) + 2], "Couldn't init video. Need 640x480x32bpp");
    EXPECT_GT(findLine(lines, "loop: quit message"), box);
    EXPECT_TRUE(frameLines(lines).empty()) << "a frame was drawn after the video error";
    EXPECT_LT(findLine(lines, "picture: "), 0);
}

TEST_F(WindowsShow, FullScreenOnA640x480DisplaySwitchesTheModeDrawsTheLinuxPictureAndRestoresIt) {
    ASSERT_NO_FATAL_FAILURE(requireShowSong());
    start(640, 480, "qelv-test-fullscreen.exe", {"", NoSoundDrivers});
    ASSERT_TRUE(waitForLogLine("picture: qelv-frame-5s.ppm", StartSeconds));
    Picture screen;
    ASSERT_TRUE(readXwd(display.screenFile, &screen));
    EXPECT_EQ(pressAndWaitForExit("qelv", "Escape"), 0);

    const std::vector<std::string> lines = log();
    const int switched                   = findLine(lines, "display: switched, bits 0x00000020");
    EXPECT_GE(switched, 0);
    EXPECT_LT(findLine(lines, "message box:"), 0);
    const int destroyed = findLine(lines, "window: WM_DESTROY");
    const int restored  = findLine(lines, "display: restored", destroyed);
    EXPECT_GT(destroyed, switched);
    EXPECT_GT(restored, destroyed);
    EXPECT_GT(findLine(lines, "exit: status 0x00000000", restored), restored);

    Picture later;
    ASSERT_TRUE(readPpm(directory + "/qelv-frame-5s.ppm", &later));
    EXPECT_EQ(later.width, 640);
    EXPECT_EQ(later.height, 480);
    EXPECT_GT(countNear(later, ClearRed, ClearGreen, ClearBlue, ColourTolerance), 640 * 480 / 20);
    // It is the picture the Linux capture draws at the same song position. The Windows frame was
    // drawn somewhere within its row, and the cage turns by the show clock, whose lead over the song
    // grows with the time Wine takes to start the sound and the song (about 0.2 s, more on a busy
    // machine): the capture's frames from the row before to four rows after are each held against
    // it, and the nearest must match.
    const std::vector<std::string> record = log();
    int order = -1, row = -1;
    const int pictureLine = findLine(record, "picture: qelv-frame-5s.ppm");
    ASSERT_GE(pictureLine, 0);
    ASSERT_TRUE(picturePosition(record[static_cast<size_t>(pictureLine)], &order, &row));
    ASSERT_LT(row, 59) << "the 5 s frame lies too near the end of the opening";
    const std::string to        = std::to_string(order) + ":" + std::to_string(row + 5);
    const std::string framesDir = directory + "/linux-frames";
    int captured                = -1;
    runCommand({QELV_CAPTURE, "--frames", framesDir, "--to", to}, 120.0, &captured);
    ASSERT_EQ(captured, 0) << "qelv-capture --frames " << framesDir << " --to " << to << " failed";
    // At 60 frames a second a row lasts about 7.4 frames: the last 44 frames span the six rows.
    std::vector<std::string> frames;
    for (const auto& entry : std::filesystem::directory_iterator(framesDir)) {
        frames.push_back(entry.path().string());
    }
    std::sort(frames.begin(), frames.end());
    ASSERT_GE(frames.size(), 44u);
    int64_t nearest         = 640 * 480;
    std::string nearestName = "";
    for (size_t i = frames.size() - 44; i < frames.size(); ++i) {
        Picture reference;
        ASSERT_TRUE(readPng(frames[i], &reference));
        ASSERT_EQ(reference.width, 640);
        ASSERT_EQ(reference.height, 480);
        const int64_t differing = countDiffering(later, reference, 26);
        if (differing < nearest) {
            nearest     = differing;
            nearestName = frames[i];
        }
    }
    std::printf("at %d:%d: %lld of %d pixels differ by more than 26 from the nearest Linux frame, %s\n",
                order, row, static_cast<long long>(nearest), 640 * 480, nearestName.c_str());
    EXPECT_LT(nearest, 640 * 480 / 10)
        << "the Windows picture is not the Linux picture at " << order << ":" << row;

    // The whole display is the picture.
    ASSERT_EQ(screen.width, 640);
    ASSERT_EQ(screen.height, 480);
    EXPECT_GT(countNear(screen, ClearRed, ClearGreen, ClearBlue, ColourTolerance), 640 * 480 / 20);
    EXPECT_GT(countAwayFrom(screen, ClearRed, ClearGreen, ClearBlue, 0, 0, 0, 8), 640 * 480 / 50);
}

TEST_F(WindowsShow, TheSongImageMadeAtStartUpIsTheLinuxOneByteForByte) {
    start(640, 480, "qelv-test-song-image.exe", {"", NoSoundDrivers});
    ASSERT_EQ(waitForExit(wine, StartSeconds), 0) << "see " << directory << "/wine.out";
    wine = -1;
    std::ifstream file(directory + "/song-image.qxm", std::ios::binary);
    const std::vector<uint8_t> windows{std::istreambuf_iterator<char>(file),
                                       std::istreambuf_iterator<char>()};
    SongImageMake();
    ASSERT_EQ(windows.size(), SongImageSize);
    const auto differs = std::mismatch(windows.begin(), windows.end(), SongImage).first;
    EXPECT_EQ(differs, windows.end()) << "first differing byte at " << (differs - windows.begin());
}

// The 64 KiB show, as it is shipped (no recorder), full screen on a 640x480 display. Without a sound
// device the song follows the clock: its screens from 3 s to 8 s after its window came are each the
// Linux capture's picture at about that time of the show (the nearest of the capture's frames from
// ten seconds before to two seconds after matches: a loaded machine may start the song late after
// the window came, or show a frame long after it was due, but never one ahead of the song), and
// Escape ends it with status 0.
TEST_F(WindowsShow, The64KiBShowDrawsTheLinuxPicturesAndEndsOnEscapeWithStatusZero) {
    const std::string why = sizeShowUnavailable();
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }
    ASSERT_NO_FATAL_FAILURE(requireShowSong());
    start(640, 480, "qelv-64k.exe", {"", NoSoundDrivers});
    ASSERT_FALSE(waitForWindow(display.number, "qelv", StartSeconds).empty()) << "no window named qelv";
    const auto shown = std::chrono::steady_clock::now();
    auto since       = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - shown).count();
    };
    struct Screen {
        double seconds; // after the window came
        Picture picture;
    };
    std::vector<Screen> screens;
    while (since() < 8.0 && showRunning()) {
        if (since() >= 3.0) {
            Screen screen = {since(), {}};
            if (readXwd(display.screenFile, &screen.picture)) {
                screens.push_back(screen);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_EQ(pressAndWaitForExit("qelv", "Escape"), 0);

    const std::string framesDir = directory + "/linux-frames";
    int captured                = -1;
    runCommand({QELV_CAPTURE, "--frames", framesDir, "--to", "2:40"}, 120.0, &captured);
    ASSERT_EQ(captured, 0) << "qelv-capture --frames " << framesDir << " --to 2:40 failed";
    std::vector<std::string> frames;
    for (const auto& entry : std::filesystem::directory_iterator(framesDir)) {
        frames.push_back(entry.path().string());
    }
    std::sort(frames.begin(), frames.end());
    ASSERT_GE(screens.size(), 6u);
    for (const Screen& screen : screens) {
        ASSERT_EQ(screen.picture.width, 640);
        ASSERT_EQ(screen.picture.height, 480);
        int64_t nearest   = 640 * 480;
        int64_t nearestAt = -1;
        const int64_t at  = static_cast<int64_t>(screen.seconds * 60);
        for (int64_t f = std::max<int64_t>(0, at - 600);
             f < at + 120 && f < static_cast<int64_t>(frames.size()); f += 2) {
            Picture reference;
            ASSERT_TRUE(readPng(frames[static_cast<size_t>(f)], &reference));
            const int64_t differing = countDiffering(screen.picture, reference, 26);
            if (differing < nearest) {
                nearest   = differing;
                nearestAt = f;
            }
        }
        std::printf(
            "screen at %.2f s (frame %lld of the clock): %lld of %d pixels differ by more than 26 from "
            "the nearest Linux frame, %lld\n",
            screen.seconds, static_cast<long long>(at), static_cast<long long>(nearest), 640 * 480,
            static_cast<long long>(nearestAt));
        EXPECT_LT(nearest, 640 * 480 / 10) << "the screen at " << screen.seconds << " s is no Linux picture";
    }
}

// The 64 KiB show with Wine's ALSA driver writing the sound to a file: the device gets the whole
// song (its two-second stretches correlate with the song's own saturated mix), and the show ends by
// itself at the end scene with status 0. The file device takes sound as fast as it is given, so the
// song, and the show with it, run faster than real time here.
TEST_F(WindowsShow, The64KiBShowPlaysTheWholeSongThroughWinesSoundAndEndsByItselfWithStatusZero) {
    const std::string why = sizeShowUnavailable();
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }
    ASSERT_NO_FATAL_FAILURE(requireShowSong());
    const std::string raw = fileSoundDevice(directory);
    start(640, 480, "qelv-64k.exe", {directory, AlsaSoundOnly});
    const int status = waitForExit(wine, 200.0);
    wine             = -1;
    EXPECT_EQ(status, 0) << "the show did not end by itself with status 0 (-1: not within 200 s)";

    const std::vector<int16_t> samples = readPcm16(raw);
    const double heardSeconds          = static_cast<double>(samples.size()) / 2 / 44100;
    const SongReference song           = mixShowSong(119.0); // the song to the end scene
    const SoundMatch match             = matchSong(samples, song.pcm);
    std::printf("device: %.2f s of sound, the song from %.2f s; %d of %d two-second stretches at r > 0.99 "
                "(median r %.6f, least %.6f), largest difference %d\n",
                heardSeconds, match.songStartSeconds, match.matched, match.stretches, match.medianR,
                match.leastR, match.largestDifference);
    // The song lasts 119.75 s to the end scene.
    EXPECT_GT(heardSeconds, 118.0) << "the device got only " << heardSeconds << " s of sound";
    EXPECT_GE(match.stretches, 55);
    EXPECT_GE(match.matched * 10, match.stretches * 9) << "the device's sound is not the song";
    EXPECT_GT(match.medianR, 0.999);
}
