// qelv-song play as the composer plays it: keys typed on its terminal (a pseudo-terminal here) mute
// a channel, solo one and bring them all back, each change exactly that channel from the moment it
// is made; R reads the source folder again and swaps the song in at a row boundary, so that an
// unchanged song goes on without a difference and an edited one is heard from the next row, a
// source that does not build keeping the song playing with its FILE:LINE; the terminal is put back
// as it was.
#include "data/SongImage.h"
#include "music/AudioOutput.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XServer.h"
#include "tools/song/SongCompiler.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string Tool = std::string(QELV_BINARY_DIR) + "/tools/song/qelv-song";

std::string path(const std::string& name) {
    return std::string(QELV_BINARY_DIR) + "/song-play-keys-test-" + name;
}

// The song rendered as qelv-song play plays it: from a row as it is read, saturated to 16 bits,
// with the channels of mute left out.
std::vector<int16_t> render(std::vector<uint8_t> image, SongPos from, size_t frames, uint32_t mute) {
    auto record = std::make_unique<ModulePlayer>();
    PlayerLoad(image.data(), static_cast<uint32_t>(image.size()), record.get());
    EXPECT_TRUE(PlayerStartAt(from.order, from.row));
    PlayerMuteChannels(mute);
    std::vector<int32_t> mix(2 * frames);
    for (size_t at = 0; at < frames; at += 1000)
        PlayerMix(static_cast<int32_t>(std::min<size_t>(1000, frames - at)), mix.data() + 2 * at);
    std::vector<int16_t> out(2 * frames);
    ClipToPcm16(mix.data(), out.data(), static_cast<uint32_t>(2 * frames));
    PlayerStop();
    return out;
}

// Sound frames from a row as it is read until the song first stands at another.
size_t framesBefore(std::vector<uint8_t> image, SongPos from, SongPos to) {
    auto record = std::make_unique<ModulePlayer>();
    PlayerLoad(image.data(), static_cast<uint32_t>(image.size()), record.get());
    EXPECT_TRUE(PlayerStartAt(from.order, from.row));
    int32_t frame[2];
    size_t frames = 0;
    for (; PlayerMix(1, frame), PlayerPosition() != SongPosPack(to); ++frames) {
    }
    PlayerStop();
    return frames;
}

std::vector<uint8_t> builtInSong() {
    SongImageMake();
    return std::vector<uint8_t>(SongImage, SongImage + SongImageSize);
}

// qelv-song play with a pseudo-terminal for its keys, the disk driver playing into a file.
struct Session {
    int master = -1, terminal = -1; // the pseudo-terminal's two ends; the tool reads the second
    termios before{};
    pid_t pid = -1;
    std::string name;

    // delay: SDL_DISKAUDIODELAY, milliseconds a device buffer (of 23 ms of sound) takes.
    Session(const std::string& sessionName, const std::vector<std::string>& args, const char* delay = "11")
        : name(sessionName) {
        EXPECT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
        tcgetattr(terminal, &before);
        std::remove(path(name + ".raw").c_str());
        std::vector<std::string> all = {Tool, "play"};
        all.insert(all.end(), args.begin(), args.end());
        pid = spawnChild(all,
                         {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + path(name + ".raw"),
                          std::string("SDL_DISKAUDIODELAY=") + delay},
                         {.log           = path(name + ".err"),
                          .logErrorsOnly = true,
                          .outputLog     = path(name + ".out"),
                          .passFd        = terminal,
                          .passAs        = 0});
        EXPECT_GT(pid, 0);
    }
    ~Session() {
        if (pid > 0 && waitForChild(pid, 0) == -1)
            endChild(pid);
        close(master);
        close(terminal);
    }

    // Waits until the device has played this many seconds of sound after its first one.
    void waitForSound(double seconds) {
        const auto bytes = [&] {
            std::error_code e;
            const auto size = fs::file_size(path(name + ".raw"), e);
            return e ? uintmax_t{0} : size;
        };
        const auto start = std::chrono::steady_clock::now();
        while (bytes() < static_cast<uintmax_t>((seconds + 0.1) * 44100 * 4) &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Waits until the tool has said text (count times) on its standard output: a key carried out.
    void waitForWord(const std::string& text, size_t count = 1) {
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
            const std::string said = output();
            size_t found           = 0;
            for (size_t at = said.find(text); at != std::string::npos; at = said.find(text, at + 1))
                ++found;
            if (found >= count)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "the tool never said " << text << "\n" << output();
    }
    // The seconds of sound the device has played.
    double soundSeconds() const {
        std::error_code e;
        const auto size = fs::file_size(path(name + ".raw"), e);
        return e ? 0.0 : static_cast<double>(size) / (44100 * 4);
    }
    void type(const std::string& keys) {
        ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    int finish() {
        const int status = waitForChild(pid, 30);
        pid              = -1;
        return status;
    }
    std::vector<int16_t> sound() const { return readPcm16(path(name + ".raw")); }
    std::string output() const { return readWholeFile(path(name + ".out")); }
    std::string errors() const { return readWholeFile(path(name + ".err")); }
};

// The played sound, from its first value that sounds, goes through the renderings in turn: it is
// the first up to some frame, then the second, and so on; where it changes from one to the next is
// said in changes (the value indices). A value none of the two at hand holds fails.
void expectRenderingsInTurn(const std::vector<int16_t>& played, size_t from,
                            const std::vector<const std::vector<int16_t>*>& renderings,
                            std::vector<size_t>& changes, size_t values) {
    size_t turn = 0;
    for (size_t i = 0; i < values; ++i) {
        if (played[from + i] == (*renderings[turn])[i])
            continue;
        ASSERT_LT(turn + 1, renderings.size()) << "a difference after the last change, at value " << i;
        ++turn;
        ASSERT_EQ(played[from + i], (*renderings[turn])[i]) << "neither rendering at value " << i;
        changes.push_back(i);
    }
}

} // namespace

TEST(SongPlayKeys, DigitsMuteAndSoloExactlyTheirChannelAndTheTerminalIsPutBack) {
    const std::vector<uint8_t> song = builtInSong();
    const size_t frames             = 44100 * 6;
    // The hats are channel 3 (index 2): in order 3 they play from its first row.
    const std::vector<int16_t> whole   = render(song, {3, 0}, frames, 0);
    const std::vector<int16_t> without = render(song, {3, 0}, frames, 1u << 2);
    const std::vector<int16_t> alone   = render(song, {3, 0}, frames, 0xFFu & ~(1u << 2));

    // Each key once the one before it was carried out and a second of sound more has played, the
    // hats sounding in each stretch.
    Session play("mute", {"--from", "3:0", "--to", "3:63"});
    const struct {
        const char* keys;
        const char* word; // what the tool says once it has carried them out
    } keys[]          = {{"3", "muted 3"}, {"3", "unmuted 3"}, {"s3", "solo 3"}, {"0", "every channel"}};
    double typedAt[4] = {};
    play.waitForSound(1.0);
    for (int k = 0; k < 4; ++k) {
        typedAt[k] = play.soundSeconds();
        play.type(keys[k].keys);
        play.waitForWord(keys[k].word);
        play.waitForSound(play.soundSeconds() + 1.0);
    }
    play.type("q");
    EXPECT_EQ(play.finish(), 0) << play.errors();

    const std::vector<int16_t> sound = play.sound();
    const size_t start = firstSoundFrom(sound), lead = firstSoundFrom(whole);
    ASSERT_GT(sound.size(), start + 2 * 44100 * 5);
    std::vector<size_t> changes;
    expectRenderingsInTurn(sound, start - lead, {&whole, &without, &whole, &alone, &whole}, changes,
                           std::min(sound.size() - (start - lead), whole.size()));
    ASSERT_EQ(changes.size(), 4u) << "mute, back, solo, every channel";
    for (size_t i = 0; i < changes.size(); ++i) {
        // Heard no sooner than the key was typed (the device plays what was mixed a buffer before).
        const double at = static_cast<double>(changes[i]) / (2 * 44100);
        EXPECT_GT(at, typedAt[i] - 0.1) << "change " << i << " after its key";
    }
    // The status line said which channel was left out.
    EXPECT_NE(play.output().find("|mute|"), std::string::npos);

    // The terminal is as it was, and none of the keys is left in it.
    termios after{};
    ASSERT_EQ(tcgetattr(play.terminal, &after), 0);
    EXPECT_EQ(after.c_lflag, play.before.c_lflag);
    EXPECT_EQ(after.c_iflag, play.before.c_iflag);
    EXPECT_EQ(after.c_oflag, play.before.c_oflag);
    EXPECT_EQ(std::memcmp(after.c_cc, play.before.c_cc, sizeof after.c_cc), 0);
    fcntl(play.terminal, F_SETFL, fcntl(play.terminal, F_GETFL) | O_NONBLOCK);
    char left[16];
    EXPECT_LE(read(play.terminal, left, sizeof left), 0) << "keys left for the shell";
}

TEST(SongPlayKeys, RSwapsTheSongInAtTheNextRowWithoutAGapAndKeepsPlayingThroughAMistake) {
    const std::string folder = path("song");
    fs::remove_all(folder);
    fs::copy(std::string(QELV_SOURCE_DIR) + "/data/song", folder, fs::copy_options::recursive);
    // Order 9 plays pattern 1. Its row 56 gets a kick of its own on channel 1.
    const std::string pattern = folder + "/patterns/pattern-01.txt";
    const std::string text    = readWholeFile(pattern);
    const size_t row          = text.find("\n56 | ");
    ASSERT_NE(row, std::string::npos);
    std::string edited = text;
    edited.replace(row + 6, 14, "C-4 01 v64 ...");
    ASSERT_NE(edited, text);

    std::vector<uint8_t> original, changed;
    std::string error;
    ASSERT_TRUE(BuildSongImage(folder, original, error)) << error;
    const auto write = [&](const std::string& file, const std::string& content) {
        std::ofstream(file, std::ios::binary) << content;
    };
    write(pattern, edited);
    ASSERT_TRUE(BuildSongImage(folder, changed, error)) << error;
    write(pattern, text);
    const size_t frames               = 44100 * 8;
    const std::vector<int16_t> before = render(original, {9, 0}, frames, 0);
    const std::vector<int16_t> after  = render(changed, {9, 0}, frames, 0);
    ASSERT_NE(before, after) << "the edit is heard";

    Session play("reload", {folder, "--from", "9:0", "--to", "9:59"}, "23");
    play.waitForSound(0.5);
    play.type("r"); // the same song again: nothing may change
    play.waitForWord("R: playing " + folder);
    write(pattern, "rows 64\n00 | not a cell\n");
    play.type("r"); // a mistake: the song plays on
    play.waitForWord("R: " + pattern + ":2: ");
    write(pattern, edited);
    play.type("r"); // the edit, at row 56, some rows after the swap
    play.waitForWord("R: playing " + folder, 2);
    EXPECT_LT(play.soundSeconds(), 5.5) << "swapped in before row 56";
    EXPECT_EQ(play.finish(), 0) << play.errors(); // at the end of 9:59
    write(pattern, text);

    const std::vector<int16_t> sound = play.sound();
    const size_t start = firstSoundFrom(sound), lead = firstSoundFrom(after);
    ASSERT_GT(sound.size(), start + 2 * 44100 * 4);
    size_t differing = 0;
    // Up to the end of 9:59, where the player stops.
    const size_t values =
        std::min({sound.size() - (start - lead), after.size(), 2 * framesBefore(changed, {9, 0}, {10, 0})});
    for (size_t i = 0; i < values; ++i)
        differing += sound[start - lead + i] != after[i];
    EXPECT_EQ(differing, 0u) << "the edited song's own sound, the reloads unheard, of " << values
                             << " values";
    const std::string said = play.output();
    EXPECT_NE(said.find("R: " + pattern + ":2: "), std::string::npos) << said;
    size_t swaps = 0;
    for (size_t at = said.find("R: playing " + folder); at != std::string::npos;
         at        = said.find("R: playing " + folder, at + 1))
        ++swaps;
    EXPECT_EQ(swaps, 2u) << said;
}

TEST(SongPlayKeys, EveryWayOutPutsTheTerminalBackAsItWas) {
    const struct {
        const char* name;
        const char* keys; // typed to end it, or null
        int signal;       // sent to end it, when no keys
        int status;       // its exit status, -1 for a death by the signal
    } endings[] = {
        {"q", "q", 0, 0},
        {"escape", "\033", 0, 0},
        {"ctrl-c", "\003", 0, 0},
        {"sigterm", nullptr, SIGTERM, 0},
        {"sighup", nullptr, SIGHUP, 0},
        {"crash", nullptr, SIGSEGV, -1},
    };
    for (const auto& e : endings) {
        Session play(std::string("end-") + e.name, {"--from", "3:0", "--to", "6:0"}, "23");
        // Raw while it plays: no line editing, no echo.
        termios now{};
        const auto start = std::chrono::steady_clock::now();
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            tcgetattr(play.terminal, &now);
        } while ((now.c_lflag & ICANON) != 0 &&
                 std::chrono::steady_clock::now() - start < std::chrono::seconds(30));
        ASSERT_EQ(now.c_lflag & (ICANON | ECHO), 0u) << e.name;
        if (e.keys != nullptr)
            play.type(e.keys);
        else
            kill(play.pid, e.signal);
        EXPECT_EQ(play.finish(), e.status) << e.name << "\n" << play.errors();
        termios after{};
        ASSERT_EQ(tcgetattr(play.terminal, &after), 0);
        EXPECT_EQ(after.c_lflag, play.before.c_lflag) << e.name;
        EXPECT_EQ(after.c_iflag, play.before.c_iflag) << e.name;
    }
}
