// qelv-song play, the real tool through SDL's disk sound driver: the samples it plays, of the built-in
// song or of its source folder compiled on the spot, are the ones qelv-song wav renders, from an
// order's start or from a row within it; its status line shows the positions it passes and the time
// played of the whole; it loops until Ctrl-C ends it cleanly; without a sound device it says so and
// exits 1.
#include "data/SongImage.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string Tool = std::string(QELV_BINARY_DIR) + "/tools/song/qelv-song";

std::string path(const std::string& name) {
    return std::string(QELV_BINARY_DIR) + "/song-play-test-" + name;
}

struct Played {
    int status = -1;
    std::string statusLine; // standard output: the status line's updates
    std::string errors;
    std::vector<int16_t> sound; // what the device played
};

// Starts qelv-song with args, the disk driver playing into a file of its own.
pid_t startTool(const std::string& name, const std::vector<std::string>& args) {
    std::vector<std::string> all = {Tool};
    all.insert(all.end(), args.begin(), args.end());
    std::remove(path(name + ".raw").c_str());
    return spawnChild(
        all, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + path(name + ".raw"), "SDL_DISKAUDIODELAY=11"},
        {.log = path(name + ".err"), .logErrorsOnly = true, .outputLog = path(name + ".out")});
}

Played finish(const std::string& name, pid_t pid, double seconds) {
    Played played;
    played.status = waitForChild(pid, seconds);
    if (played.status == -1) {
        endChild(pid);
    }
    played.statusLine = readWholeFile(path(name + ".out"));
    played.errors     = readWholeFile(path(name + ".err"));
    played.sound      = readPcm16(path(name + ".raw"));
    return played;
}

// The 16-bit values of qelv-song wav's rendering (after the 44-byte header).
std::vector<int16_t> rendered(const std::string& name, const std::vector<std::string>& args) {
    std::vector<std::string> all = {Tool, "wav", "-o", path(name + ".wav")};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t pid = spawnChild(all, {}, {.log = path(name + ".wav.log")});
    EXPECT_EQ(pid > 0 ? waitForChild(pid, 60) : -1, 0) << readWholeFile(path(name + ".wav.log"));
    std::vector<int16_t> values = readPcm16(path(name + ".wav"));
    values.erase(values.begin(), values.begin() + std::min<size_t>(values.size(), 22));
    return values;
}

// Frames from an order's start until the song stands at a row of it, by the show's player.
size_t framesToRow(int32_t order, int32_t row) {
    SongImageMake();
    std::vector<uint8_t> image(SongImage, SongImage + SongImageSize);
    auto record = std::make_unique<ModulePlayer>();
    PlayerLoad(image.data(), static_cast<uint32_t>(image.size()), record.get());
    PlayerStart(order);
    int32_t frame[2];
    size_t frames = 0;
    for (; PlayerMix(1, frame), PlayerPosition() != SongPosPack({order, row}); ++frames) {
    }
    return frames;
}

struct StatusUpdate {
    int32_t order, row;
    std::string played, total;
};

// The status line's updates, written one over the other with carriage returns.
std::vector<StatusUpdate> updatesOf(const std::string& output) {
    static const std::regex form(
        "^ *([0-9]+):([0-9]+) +([0-9]+:[0-9]{2}\\.[0-9]) / ([0-9]+:[0-9]{2}\\.[0-9])  \\|");
    std::vector<StatusUpdate> updates;
    size_t from = 0;
    while (from < output.size()) {
        size_t end             = output.find_first_of("\r\n", from);
        end                    = end == std::string::npos ? output.size() : end;
        const std::string line = output.substr(from, end - from);
        std::smatch match;
        if (std::regex_search(line, match, form)) {
            updates.push_back({std::stoi(match[1]), std::stoi(match[2]), match[3], match[4]});
        }
        from = end + 1;
    }
    return updates;
}

} // namespace

TEST(SongPlay, PlaysTheSamplesTheWavRenderingHoldsAndShowsWhereItIs) {
    const std::vector<int16_t> order9 = rendered("order-9", {"--from", "9", "--to", "9:15"});
    ASSERT_GT(order9.size(), size_t{2} * 44100);
    const std::string source = std::string(QELV_SOURCE_DIR) + "/data/song";
    const struct {
        std::string song; // the built-in one when empty, else the source folder it is built from
        const char* from;
        size_t skipped; // frames of the rendering before the start
        int32_t firstRow;
    } cases[] = {{"", "9:0", 0, 0}, {source, "9:8", framesToRow(9, 8), 8}};
    for (const auto& c : cases) {
        std::vector<std::string> args = {"play", "--from", c.from, "--to", "9:15"};
        if (!c.song.empty()) {
            args.push_back(c.song);
        }
        const pid_t pid = startTool("play", args);
        ASSERT_GT(pid, 0);
        const Played played = finish("play", pid, 30);
        EXPECT_EQ(played.status, 0) << played.errors;
        // The device got the rendering's samples from the start row on, then silence. (The driver
        // may write silence of its own before the device is set playing.)
        const size_t from = firstSoundFrom(order9, 2 * c.skipped), start = firstSoundFrom(played.sound);
        const size_t values = order9.size() - from;
        ASSERT_GE(played.sound.size(), start + values) << c.from;
        EXPECT_EQ((start - (from - 2 * c.skipped)) % (2 * 1024), 0u)
            << "whole device buffers of silence first";
        size_t mismatches = 0;
        for (size_t i = 0; i < values; ++i) {
            mismatches += played.sound[start + i] != order9[from + i];
        }
        EXPECT_EQ(mismatches, 0u) << c.from << ": of " << values << " values";
        EXPECT_EQ(firstSoundFrom(played.sound, start + values), played.sound.size())
            << c.from << ": after the end";

        // The status line went through the rows in order, ending at 9:15 with all of the time played.
        const std::vector<StatusUpdate> updates = updatesOf(played.statusLine);
        ASSERT_GE(updates.size(), 5u) << played.statusLine;
        int32_t rowsSeen = 0;
        for (size_t i = 0; i < updates.size(); ++i) {
            EXPECT_EQ(updates[i].order, 9);
            EXPECT_GE(updates[i].row, c.firstRow);
            EXPECT_LE(updates[i].row, 15);
            if (i > 0) {
                EXPECT_GE(updates[i].row, updates[i - 1].row);
                rowsSeen += updates[i].row != updates[i - 1].row;
            }
        }
        EXPECT_GE(rowsSeen, (15 - c.firstRow) / 2) << played.statusLine;
        EXPECT_EQ(updates.back().row, 15);
        EXPECT_EQ(updates.back().played, updates.back().total);
        EXPECT_EQ(played.statusLine.back(), '\n');
    }
}

TEST(SongPlay, LoopsItsStretchWithoutAGapUntilCtrlCEndsItCleanly) {
    const std::vector<int16_t> pass = rendered("pass", {"--from", "9", "--to", "9:1"});
    ASSERT_GT(pass.size(), 2u * 8000);
    const pid_t pid = startTool("loop", {"play", "--from", "9:0", "--to", "9:1", "--loop"});
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1400));
    ASSERT_EQ(waitForChild(pid, 0), -1) << "it ended by itself";
    const auto stopped = std::chrono::steady_clock::now();
    kill(pid, SIGINT);
    const Played played = finish("loop", pid, 5);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count(), 1.0);
    EXPECT_EQ(played.status, 0) << played.errors;
    EXPECT_EQ(played.statusLine.back(), '\n') << "the status line is finished";
    // Pass after pass of the two rows, back to back.
    const size_t start  = firstSoundFrom(played.sound) - firstSoundFrom(pass);
    const size_t passes = (played.sound.size() - start) / pass.size();
    EXPECT_GE(passes, 3u);
    size_t mismatches = 0;
    for (size_t i = 0; i < passes * pass.size(); ++i) {
        mismatches += played.sound[start + i] != pass[i % pass.size()];
    }
    EXPECT_EQ(mismatches, 0u) << "over " << passes << " passes";
}

TEST(SongPlay, WithoutASoundDeviceSaysSoAndExitsWithStatusOne) {
    const pid_t pid =
        spawnChild({Tool, "play"}, {"SDL_AUDIODRIVER=no-such-driver"}, {.log = path("none.log")});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(waitForChild(pid, 30), 1);
    EXPECT_NE(readWholeFile(path("none.log")).find("qelv-song: no sound device"), std::string::npos)
        << readWholeFile(path("none.log"));
}
