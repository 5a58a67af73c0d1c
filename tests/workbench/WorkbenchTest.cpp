// The development window's workbench, the real qelv-windowed on a real X server (Xvfb) with SDL's
// disk sound driver, watched as a person would: its title bar (through xdotool), its picture
// (screen grabs) and the sound it played (the driver's file, against the song mixed here by the
// same player). The replay to a start position draws the capture tool's very frame; a pause holds
// the song, the picture and the silence; a step moves the show clock by 1/60 s and the song by a
// frame's sound; Right and Left go an order on and back; L holds the music in one order; R plays an
// edited song from the next row; a source error keeps the old song playing and names its file and
// line.
#include "data/SongImage.h"
#include "music/AudioOutput.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ShowFrames.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XServer.h"
#include "tools/song/SongCompiler.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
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
};

Where whereIn(const std::string& title) {
    static const std::regex form(
        "^qelv ([0-9]+):([0-9]+) · (paused|[0-9]+ fps) · .* · ([0-9]+\\.[0-9]{3}) s");
    std::smatch match;
    Where where;
    if (std::regex_search(title, match, form)) {
        where = {true, std::stoi(match[1]), std::stoi(match[2]), match[3] == "paused", std::stod(match[4])};
    }
    return where;
}

bool before(const Where& a, int32_t order, int32_t row) {
    return SongPosBefore({a.order, a.row}, {order, row});
}

// The song from a row on, mixed and saturated here by the same player as the window's.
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

// A copy of the show's song source to edit, in a folder of its own.
std::string songSourceCopy(const std::string& name) {
    const std::string folder = path(name);
    fs::remove_all(folder);
    fs::copy(std::string(QELV_SOURCE_DIR) + "/data/song", folder, fs::copy_options::recursive);
    return folder;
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
        std::vector<std::string> env = {xserver.displayEnv()};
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
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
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
    // Waits for the title to show the show running at or past a position.
    Where runningAtOrPast(int32_t order, int32_t row) {
        return whereIn(titleWhen([&](const std::string& title) {
            const Where w = whereIn(title);
            return w.shown && !w.paused && !before(w, order, row);
        }));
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
};

} // namespace

TEST_F(Workbench, ReplaysToTheStartPositionAndShowsTheCaptureToolsVeryFrame) {
    // The capture tool renders the same frame meanwhile.
    const std::string captured = path("capture-9-38.png");
    std::remove(captured.c_str());
    const pid_t capture =
        spawnChild({captureToolPath(), "--at", "9:38", "--png", captured}, {}, {.log = path("capture.log")});
    ASSERT_GT(capture, 0);

    start({"--from", "9:38", "--paused"}, path("replay.log"));
    // The title bar tells how far the replay has come, then where the show stands.
    const std::string progress =
        titleWhen([](const std::string& title) { return title.find("qelv · replaying to 9:38 · ") == 0; });
    EXPECT_NE(progress.find("%"), std::string::npos) << progress;
    const std::string there = titleAt(9, 38, true, 600);
    EXPECT_NE(there.find("field blobs"), std::string::npos) << there;

    ShowFrame window, frame;
    ASSERT_TRUE(xserver.grab(window, "640x480", path("window-9-38.png")));
    ASSERT_EQ(waitForChild(capture, 600), 0) << readWholeFile(path("capture.log"));
    ASSERT_TRUE(readPngRgb(captured, frame));
    ASSERT_EQ(window.rgb.size(), frame.rgb.size());
    size_t differing = 0, lit = 0;
    for (size_t i = 0; i < frame.rgb.size(); i += 3) {
        differing += window.rgb[i] != frame.rgb[i] || window.rgb[i + 1] != frame.rgb[i + 1] ||
                     window.rgb[i + 2] != frame.rgb[i + 2];
        lit += frame.rgb[i] > 4 || frame.rgb[i + 1] > 4 || frame.rgb[i + 2] > 4;
    }
    EXPECT_GT(lit, frame.rgb.size() / 3 / 10) << "the frame at 9:38 shows next to nothing";
    EXPECT_EQ(differing, 0u) << "pixels of the window differ from the capture tool's frame";
    endWithEscape();
    // How long the replay took, for the people who wait for it.
    const std::string log = readWholeFile(logFile);
    const size_t said     = log.find("replayed ");
    std::printf("%s\n", said == std::string::npos ? log.c_str()
                                                  : log.substr(said, log.find('\n', said) - said).c_str());
}

TEST_F(Workbench, APauseHoldsSongPictureAndSilenceAndAStepMovesTheClockByAFrame) {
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

    // The sound: the song from 2:16 up to the pause, silence, then the song on from where it was cut
    // and the three frames' sound (3 x 735 frames) the steps mixed silently.
    const std::vector<int16_t> played   = readPcm16(sound);
    SongImageMake();
    const std::vector<uint8_t> image    = {SongImage, SongImage + SongImageSize};
    const std::vector<int16_t> expected = songFrom(image, 2, 16, played.size() + 2 * 44100);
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

TEST_F(Workbench, RightGoesToTheNextOrderAndLeftToThePreviousOneExactly) {
    const std::string captured = path("capture-3-0.png");
    std::remove(captured.c_str());
    const pid_t capture = spawnChild({captureToolPath(), "--at", "3:0", "--png", captured}, {},
                                     {.log = path("capture-3-0.log")});
    ASSERT_GT(capture, 0);
    start({"--from", "2:40", "--paused"}, path("jump.log"));
    titleAt(2, 40, true);
    ASSERT_TRUE(xserver.press("Right"));
    titleAt(3, 0, true);
    ShowFrame window, frame;
    ASSERT_TRUE(xserver.grab(window, "640x480"));
    ASSERT_EQ(waitForChild(capture, 300), 0);
    ASSERT_TRUE(readPngRgb(captured, frame));
    EXPECT_TRUE(window.rgb == frame.rgb) << "the jump to 3:0 shows the capture tool's frame there";
    ASSERT_TRUE(xserver.press("Left"));
    titleAt(2, 0, true);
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

TEST_F(Workbench, RPlaysTheEditedSongFromTheNextRow) {
    const std::string source = songSourceCopy("edit-song");
    const std::string sound  = path("edit.raw");
    start({"--song", source, "--from", "2:8", "--paused"}, path("edit.log"), sound);
    titleAt(2, 8, true);
    // Order 2 plays pattern 3: a kick on its row 9, where the song has none.
    replaceLine(source + "/patterns/pattern-03.txt", "09 |",
                "09 | C-4 01 v64 ... | ... .. ... ... | ... .. ... ... | ... .. ... ... | ... .. ... ... | "
                "... .. ... ... | ... .. ... ... | ... .. ... ...");
    ASSERT_TRUE(xserver.press("r"));
    titleWhen([](const std::string& title) { return title.find("playing from 2:9") != std::string::npos; });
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
    // What played is the edited song, from the first sound of row 9 on, all of it (but the device's
    // last, partial writes).
    const size_t sounding = played.size() - firstSoundFrom(played);
    EXPECT_GT(sounding, size_t{2} * 44100 / 2);
    EXPECT_GE(sameFromFirstSound(played, newSong) + 2 * 2048, sounding);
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
    titleWhen([&](const std::string& title) { return title.find(where) != std::string::npos; }, 10);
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
    titleWhen([&](const std::string& title) { return title.find(where) == std::string::npos; }, 10);
    playedOn(sound, soundBytes(sound), 0.5);
    endWithEscape();

    // All the while the error stood, the old song played on without a break.
    const std::vector<int16_t> played = readPcm16(sound);
    SongImageMake();
    const std::vector<uint8_t> image  = {SongImage, SongImage + SongImageSize};
    const size_t same                 = sameFromFirstSound(played, songFrom(image, 2, 0, played.size()));
    EXPECT_GT(static_cast<double>(same) / (2 * 44100), broken - 0.5);
}
