// qelv-capture: its options, and the real tool rendering the show end to end with a silent song
// of the show's timeline: the end scene reached with status 0, the soundtrack as long as the
// song's rows from 1:0 to 16:62, the black first frame, the clear colour at 1:40, the MP4 streams;
// and a capture stopped by a signal: finished files after SIGINT and SIGTERM, none after SIGKILL.
#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "tests/runtime/songs/TestSongs.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ShowFrames.h"
#include "tests/support/TestFiles.h"
#include "tools/capture/CaptureOptions.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string Tool = captureToolPath();

std::string path(const std::string& name) {
    return std::string(QELV_BINARY_DIR) + "/capture-test-" + name;
}

struct ToolRun {
    int status = -1; // exit status, -1 when it did not exit normally
    std::string messages;
};

// Runs the tool with args, its stderr kept; extraEnv entries replace the environment's.
ToolRun runTool(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) {
    const std::string errors = path("stderr-" + std::to_string(getpid()) + ".txt"); // tests run side by side
    std::vector<std::string> all = {Tool};
    all.insert(all.end(), args.begin(), args.end());
    ToolRun run;
    const pid_t pid = spawnChild(all, extraEnv, {.log = errors, .logErrorsOnly = true});
    if (pid < 0) {
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errors);
    run.messages.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

std::string writeSong(const std::string& name, const std::vector<uint8_t>& image) {
    const std::string file = path(name);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    return file;
}

std::vector<uint8_t> readRgb(const std::string& file) {
    ShowFrame frame;
    return readPngRgb(file, frame) ? frame.rgb : std::vector<uint8_t>();
}

// Frames of sound from 1:0 until the song first stands at order:row, mixed by the real player.
int64_t framesUntil(std::vector<uint8_t> image, int32_t order, int32_t row) {
    static ModulePlayer record;
    PlayerLoad(image.data(), static_cast<uint32_t>(image.size()), &record);
    PlayerStart(1);
    std::vector<int32_t> mix(2 * 64);
    int64_t frames = 0;
    while (PlayerPosition() != SongPosPack({order, row}) && frames < 44100LL * 600) {
        PlayerMix(64, mix.data());
        frames += 64;
    }
    return frames;
}

} // namespace

TEST(CaptureOptions, ParsesEveryOptionAndDefaultsToTheWholeShowAsVideo) {
    CaptureOptions options;
    const char* none[] = {"qelv-capture"};
    CommandLine empty("qelv-capture", CaptureUsage(), 1, none);
    ParseCaptureOptions(empty, options);
    ASSERT_FALSE(empty.failed()) << empty.mistake();
    EXPECT_EQ(options.fps, 60);
    EXPECT_EQ(options.video, "qelv.mp4");

    const char* all[] = {"qelv-capture", "--fps",    "24",   "--at",   "7:0",   "--png",
                         "a.png",        "--frames", "dir",  "--wav",  "s.wav", "--video",
                         "v.mp4",        "--to",     "16:3", "--song", "x.qxm"};
    CommandLine full("qelv-capture", CaptureUsage(), 17, all);
    ParseCaptureOptions(full, options);
    ASSERT_FALSE(full.failed()) << full.mistake();
    EXPECT_EQ(options.fps, 24);
    EXPECT_TRUE(options.atGiven);
    EXPECT_EQ(options.at.order, 7);
    EXPECT_EQ(options.at.row, 0);
    EXPECT_EQ(options.png, "a.png");
    EXPECT_EQ(options.framesDir, "dir");
    EXPECT_EQ(options.wav, "s.wav");
    EXPECT_EQ(options.video, "v.mp4");
    EXPECT_TRUE(options.toGiven);
    EXPECT_EQ(options.to.order, 16);
    EXPECT_EQ(options.to.row, 3);
    EXPECT_EQ(options.song, "x.qxm");
}

TEST(CaptureOptions, TakesA4By3SizeAndSamplesWithFourSamplesForAnySizeByDefault) {
    const struct {
        std::vector<const char*> args;
        int32_t width, height, samples; // CaptureSamples
    } cases[] = {
        {{"qelv-capture"}, 640, 480, 1},
        {{"qelv-capture", "--size", "1920x1440"}, 1920, 1440, 4},
        {{"qelv-capture", "--size=2880x2160", "--samples", "8"}, 2880, 2160, 8},
        {{"qelv-capture", "--samples", "4"}, 640, 480, 4},
        {{"qelv-capture", "--size", "320x240", "--samples", "1"}, 320, 240, 1},
    };
    for (const auto& c : cases) {
        CaptureOptions options;
        CommandLine line("qelv-capture", CaptureUsage(), static_cast<int>(c.args.size()), c.args.data());
        ParseCaptureOptions(line, options);
        ASSERT_FALSE(line.failed()) << line.mistake();
        EXPECT_EQ(options.width, c.width) << c.args.back();
        EXPECT_EQ(options.height, c.height) << c.args.back();
        EXPECT_EQ(CaptureSamples(options), c.samples) << c.args.back();
    }
}

TEST(CaptureOptions, RejectsMistakesWithAMessage) {
    const struct {
        std::vector<const char*> args;
        const char* says;
    } bad[] = {
        {{"qelv-capture", "--fps"}, "--fps needs a value"},
        {{"qelv-capture", "--fps", "0"}, "--fps wants a whole number from 1 to 1000"},
        {{"qelv-capture", "--fps", "30x"}, "--fps wants a whole number from 1 to 1000"},
        {{"qelv-capture", "--at", "7", "--png", "a"}, "--at wants ORDER:ROW"},
        {{"qelv-capture", "--at", "7:256", "--png", "a"}, "--at wants ORDER:ROW"},
        {{"qelv-capture", "--at", "7:0"}, "--at and --png go together"},
        {{"qelv-capture", "--png", "a.png"}, "--at and --png go together"},
        {{"qelv-capture", "--to", ":3"}, "--to wants ORDER:ROW"},
        {{"qelv-capture", "--speed", "2"}, "unknown option"},
        {{"qelv-capture", "--size", "1920x1080"}, "4:3"},
        {{"qelv-capture", "--size", "1920"}, "WIDTHxHEIGHT"},
        {{"qelv-capture", "--size", "640x480x4"}, "WIDTHxHEIGHT"},
        {{"qelv-capture", "--size", "0x0"}, "from 4x3"},
        {{"qelv-capture", "--size", "65536x49152"}, "16384"},
        {{"qelv-capture", "--samples", "0"}, "--samples"},
        {{"qelv-capture", "--samples", "4x"}, "--samples"},
    };
    for (const auto& b : bad) {
        CaptureOptions options;
        CommandLine line("qelv-capture", CaptureUsage(), static_cast<int>(b.args.size()), b.args.data());
        ParseCaptureOptions(line, options);
        EXPECT_TRUE(line.failed()) << b.args.back();
        EXPECT_NE(line.mistake().find(b.says), std::string::npos) << line.mistake();
    }
}

TEST(CaptureTool, AtAnotherSizeFramesReadBehindTheDrawingEqualTheFrameReadAtOnce) {
    // At 10 frames a second row 41 (4.92 s) is first drawn by frame 50 (5.0 s): the frame --at 1:41
    // writes, read back at once, and the one --frames writes through the pixel buffers and workers.
    const std::string song   = writeSong("silent-sized.qxm", TimelineSong(6, 125, false));
    const std::string folder = path("sized-frames");
    const std::string png    = path("sized-1-41.png");
    std::system(("rm -rf '" + folder + "'").c_str());
    std::remove(png.c_str());
    ToolRun run =
        runTool({"--song", song, "--fps", "10", "--size", "320x240", "--frames", folder, "--to", "1:44"});
    ASSERT_EQ(run.status, 0) << run.messages;
    // The progress line says how fast the frames come and how long the rest will take.
    EXPECT_NE(run.messages.find(" fps "), std::string::npos) << run.messages;
    EXPECT_NE(run.messages.find(" left"), std::string::npos) << run.messages;
    run = runTool({"--song", song, "--fps", "10", "--size", "320x240", "--at", "1:41", "--png", png});
    ASSERT_EQ(run.status, 0) << run.messages;

    ShowFrame written, atOnce;
    ASSERT_TRUE(readPngRgb(folder + "/frame-00050.png", written));
    ASSERT_TRUE(readPngRgb(png, atOnce));
    EXPECT_EQ(written.width, 320);
    EXPECT_EQ(written.height, 240);
    EXPECT_EQ(written.rgb, atOnce.rgb);
    // Every frame up to the first at 1:44 (5.28 s: frame 53) is there at its size, none after;
    // frame 49 still shows row 40.
    ShowFrame after;
    EXPECT_FALSE(readPngRgb(folder + "/frame-00054.png", after));
    for (int frame = 0; frame <= 53; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%05d.png", frame);
        ShowFrame each;
        EXPECT_TRUE(readPngRgb(folder + name, each) && each.width == 320 && each.height == 240) << name;
    }
    ShowFrame before;
    ASSERT_TRUE(readPngRgb(folder + "/frame-00049.png", before));
    EXPECT_NE(before.rgb, atOnce.rgb) << "the frame before shows the same picture";
}

TEST(CaptureTool, TheFirstFrameIsBlackUnderFromBlack) {
    const std::string song = writeSong("silent.qxm", TimelineSong(6, 125, false));
    const std::string png  = path("at-1-0.png");
    const ToolRun run      = runTool({"--song", song, "--at", "1:0", "--png", png});
    ASSERT_EQ(run.status, 0) << run.messages;
    const std::vector<uint8_t> rgb = readRgb(png);
    ASSERT_EQ(rgb.size(), 640u * 480u * 3u);
    int brightest = 0;
    for (uint8_t v : rgb) {
        brightest = std::max<int>(brightest, v);
    }
    EXPECT_EQ(brightest, 0);
}

TEST(CaptureTool, RendersTheWholeShowToTheEndSceneWithItsSoundtrack) {
    const std::vector<uint8_t> image = TimelineSong(6, 125, false);
    const std::string song           = writeSong("silent-whole.qxm", image);
    const std::string wav            = path("whole.wav");
    const std::string png            = path("at-1-40.png");
    // At 5 frames a second every frame is 0.2 s; rows 16:62 and 16:63 last 0.24 s, so a frame falls
    // on the end scene.
    const int fps = 5;
    const ToolRun run =
        runTool({"--song", song, "--fps", std::to_string(fps), "--wav", wav, "--at", "1:40", "--png", png});
    ASSERT_EQ(run.status, 0) << run.messages;
    const bool ended = run.messages.find("at 16:62 the end scene ended the show") != std::string::npos ||
                       run.messages.find("at 16:63 the end scene ended the show") != std::string::npos;
    EXPECT_TRUE(ended) << run.messages;
    EXPECT_NE(run.messages.find("frame"), std::string::npos);

    // The soundtrack: every frame's share of 44100 frames a second, up to the frame that reached
    // 16:62 (which the end scene never shows).
    std::ifstream in(wav, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
    const int64_t wavFrames  = static_cast<int64_t>(bytes.size() - 44) / 4;
    const int64_t songFrames = framesUntil(image, 16, 62);
    EXPECT_NEAR(static_cast<double>(songFrames), 972 * TimelineRowFrames(6, 125),
                64); // 1:0 to 16:62 is 972 rows here
    EXPECT_GE(wavFrames, songFrames - 64);
    EXPECT_LE(wavFrames, songFrames + 44100 / fps);

    // At 1:40 the violet clear colour shows wherever no scene draws.
    const std::vector<uint8_t> rgb = readRgb(png);
    ASSERT_EQ(rgb.size(), 640u * 480u * 3u);
    size_t violet = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        violet += rgb[i] == 43 && rgb[i + 1] == 0 && rgb[i + 2] == 36;
    }
    EXPECT_GT(violet, rgb.size() / 3 / 20) << "pixels of the clear colour: " << violet;
}

TEST(CaptureTool, WritesAnMp4WithH264AndAacThroughFfmpeg) {
    const std::string song  = writeSong("loud.qxm", TimelineSong(6, 125, true));
    const std::string video = path("short.mp4");
    std::remove(video.c_str());
    const ToolRun run = runTool({"--song", song, "--fps", "25", "--video", video, "--to", "1:16"});
    ASSERT_EQ(run.status, 0) << run.messages;
    const std::string probe   = path("probe.txt");
    const std::string command = "ffprobe -v error -show_entries stream=codec_name,nb_frames -of compact '" +
                                video + "' > '" + probe + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(probe);
    const std::string streams((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(streams.find("codec_name=h264"), std::string::npos) << streams;
    EXPECT_NE(streams.find("codec_name=aac"), std::string::npos) << streams;
    // Row 16 begins 1.92 s in, on the tick that runs at the start of the 49th frame's mix, so the
    // 50th frame (index 49) is the first drawn at 1:16.
    EXPECT_NE(streams.find("nb_frames=50"), std::string::npos) << streams;
}

TEST(CaptureTool, WritesAnotherSizeAsHighProfileYuv420pH264AtTheFrameRate) {
    const std::string song  = writeSong("loud-sized.qxm", TimelineSong(6, 125, true));
    const std::string video = path("sized.mp4");
    std::remove(video.c_str());
    const ToolRun run =
        runTool({"--song", song, "--fps", "60", "--size", "320x240", "--video", video, "--to", "1:4"});
    ASSERT_EQ(run.status, 0) << run.messages;
    const std::string probe   = path("sized-probe.txt");
    const std::string command = "ffprobe -v error -select_streams v -show_entries "
                                "stream=codec_name,profile,pix_fmt,width,height,r_frame_rate -of compact '" +
                                video + "' > '" + probe + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(probe);
    const std::string stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* field : {"codec_name=h264", "profile=High", "pix_fmt=yuv420p", "width=320", "height=240",
                              "r_frame_rate=60/1"}) {
        EXPECT_NE(stream.find(field), std::string::npos) << field << " in " << stream;
    }
    // +faststart: the movie box comes before the media data.
    std::ifstream file(video, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_NE(bytes.find("moov"), std::string::npos);
    ASSERT_NE(bytes.find("mdat"), std::string::npos);
    EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));
}

TEST(CaptureTool, WritesEveryFrameAsAPngIntoTheFolder) {
    const std::string song   = writeSong("silent-frames.qxm", TimelineSong(6, 125, false));
    const std::string folder = path("frames");
    std::system(("rm -rf '" + folder + "'").c_str());
    const ToolRun run = runTool({"--song", song, "--fps", "10", "--frames", folder, "--to", "1:8"});
    ASSERT_EQ(run.status, 0) << run.messages;
    // 8 rows of 0.12 s: the frames at 0.0 to 0.9 s stand before 1:8 (0.96 s), the eleventh is at it.
    for (int frame = 0; frame <= 10; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%05d.png", frame);
        EXPECT_EQ(readRgb(folder + name).size(), 640u * 480u * 3u) << name;
    }
    EXPECT_TRUE(readRgb(folder + "/frame-00011.png").empty());
}

TEST(CaptureTool, APositionTheFramesStepOverGivesTheNextFrameButOneTheSongSkipsFails) {
    const std::string song = writeSong("silent-steps.qxm", TimelineSong(6, 125, false));
    // At one frame a second the frames fall on 1:0 and 1:8: 1:3 is played between them.
    const std::string stepped = path("stepped.png");
    std::remove(stepped.c_str());
    ToolRun run = runTool({"--song", song, "--fps", "1", "--at", "1:3", "--png", stepped});
    EXPECT_EQ(run.status, 0) << run.messages;
    EXPECT_NE(run.messages.find("at 1:8 (the first frame after"), std::string::npos) << run.messages;
    EXPECT_EQ(readRgb(stepped).size(), 640u * 480u * 3u);

    // Order 6 breaks after row 59: 6:60 is never played, and no picture stands for it.
    const std::string skipped = path("skipped.png");
    std::remove(skipped.c_str());
    run = runTool({"--song", song, "--fps", "5", "--at", "6:60", "--png", skipped});
    EXPECT_NE(run.status, 0) << run.messages;
    EXPECT_NE(run.messages.find("never reached 6:60"), std::string::npos) << run.messages;
    EXPECT_TRUE(readRgb(skipped).empty());

    // The end scene's first row ends the show, but it is drawn: its frame is the picture.
    const std::string last = path("end-scene.png");
    std::remove(last.c_str());
    // At 5 frames a second (0.2 s a frame against the 0.24 s of rows 16:62 and 16:63) a frame
    // falls on one of the two.
    run = runTool({"--song", song, "--fps", "5", "--at", "16:62", "--png", last});
    EXPECT_EQ(run.status, 0) << run.messages;
    EXPECT_NE(run.messages.find("wrote " + last + " at 16:6"), std::string::npos) << run.messages;
    EXPECT_EQ(run.messages.find("never reached"), std::string::npos) << run.messages;
    EXPECT_EQ(readRgb(last).size(), 640u * 480u * 3u);
}

TEST(CaptureTool, APositionNeverReachedABadOptionOrNoFfmpegFailsWithAMessage) {
    const std::string song = writeSong("silent-short.qxm", TimelineSong(6, 125, false));
    // The capture would stop at 1:10 before 2:0 is ever drawn: refused before it starts.
    ToolRun run = runTool({"--song", song, "--at", "2:0", "--png", path("never.png"), "--to", "1:10"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.messages.find("--at 2:0 lies past --to 1:10"), std::string::npos) << run.messages;

    // A full disk: the PNG fails with the reason.
    run = runTool({"--song", song, "--at", "1:0", "--png", "/dev/full"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.messages.find("/dev/full: cannot be written (No space left on device)"), std::string::npos)
        << run.messages;

    run = runTool({"--fps", "zero"});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.messages.find("--fps"), std::string::npos) << run.messages;

    run = runTool({"--song", song, "--video", path("none.mp4"), "--to", "1:2"}, {"PATH=/nonexistent"});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.messages.find("ffmpeg"), std::string::npos) << run.messages;
}

namespace {

// Starts the tool in a process group of its own with its errors in log, and waits until it shows
// its progress (the first line comes after half a second of rendering); the group's id, or -1.
pid_t startRendering(const std::vector<std::string>& args, const std::string& log) {
    std::vector<std::string> all = {Tool};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t group = spawnChild(all, {}, {.log = log, .logErrorsOnly = true, .ownGroup = true});
    for (int tries = 0; group > 0 && tries < 600 && readWholeFile(log).find(" frame ") == std::string::npos;
         ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return group;
}

// The ".part-" files the capture left in the test's build folder.
std::string partFiles(const std::string& prefix) {
    const std::string list = path(prefix + "parts.txt");
    std::system(("ls '" + std::string(QELV_BINARY_DIR) + "' | grep '^capture-test-" + prefix +
                 "\\.part-' > '" + list + "'")
                    .c_str());
    return readWholeFile(list);
}

uint32_t littleEndian32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    }
    return value;
}

// The files a stopped capture leaves: the message saying where it stopped, a WAV whose header
// states the sound that is there, as long as the frames rendered, and a whole MP4 of that length.
void expectWholeStoppedFiles(const std::string& prefix, const std::string& log, const std::string& video,
                             const std::string& wav) {
    // "stopped at 1:22 after 2.6 s of show; V and W hold that much"
    const std::string messages = readWholeFile(log);
    const size_t said          = messages.find("qelv-capture: stopped at ");
    ASSERT_NE(said, std::string::npos) << prefix << ": " << messages;
    int order = -1, row = -1;
    double seconds = 0;
    ASSERT_EQ(std::sscanf(messages.c_str() + said, "qelv-capture: stopped at %d:%d after %lf s of show",
                          &order, &row, &seconds),
              3)
        << messages;
    EXPECT_GT(seconds, 0.0);
    EXPECT_NE(messages.find(video + " and " + wav + " hold that much"), std::string::npos) << messages;

    const std::string bytes = readWholeFile(wav);
    ASSERT_GT(bytes.size(), 44u) << prefix;
    EXPECT_EQ(littleEndian32(bytes, 40), bytes.size() - 44) << prefix;
    EXPECT_EQ(littleEndian32(bytes, 4), bytes.size() - 8) << prefix;
    EXPECT_NEAR(static_cast<double>(bytes.size() - 44) / (44100 * 4), seconds, 0.05) << prefix;

    const std::string probe = path(prefix + "-probe.txt");
    ASSERT_EQ(std::system(("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + video + "' > '" +
                           probe + "'")
                              .c_str()),
              0)
        << prefix;
    EXPECT_NEAR(std::atof(readWholeFile(probe).c_str()), seconds, 0.1) << prefix;
    EXPECT_EQ(partFiles(prefix), "") << prefix;
}

} // namespace

TEST(CaptureTool, SigintOrSigtermStopsAtTheFrameWithItsFilesFinishedEvenWhenSentTwiceAtOnce) {
    const std::string song = writeSong("silent-stopped.qxm", TimelineSong(6, 125, false));
    // A second signal within a moment of the first is the same stop sent twice, as GNU timeout
    // sends it (to the capture, then to its process group): it must not end the capture at once.
    const struct {
        int signal;
        int status;
        int againAfterMs; // the same signal again this much later; -1: once
        const char* name;
    } cases[] = {
        {SIGINT, 130, -1, "int"},        {SIGTERM, 143, -1, "term"},    {SIGTERM, 143, 1, "term-1ms"},
        {SIGTERM, 143, 10, "term-10ms"}, {SIGINT, 130, 30, "int-30ms"},
    };
    for (const auto& c : cases) {
        const std::string prefix = std::string("stopped-") + c.name;
        const std::string wav = path(prefix + ".wav"), video = path(prefix + ".mp4"),
                          log = path(prefix + ".log");
        std::remove(wav.c_str());
        std::remove(video.c_str());
        const pid_t group =
            startRendering({"--song", song, "--fps", "25", "--wav", wav, "--video", video}, log);
        ASSERT_GT(group, 0);
        ASSERT_EQ(kill(-group, c.signal), 0); // the whole group, as Ctrl-C at a terminal does
        if (c.againAfterMs >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.againAfterMs));
            kill(group, c.signal); // it may have ended already
        }
        int status = 0;
        waitpid(group, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.name;
        expectWholeStoppedFiles(prefix, log, video, wav);
    }
}

// The real timeout command, whose one stop reaches the capture twice (here the two usually come
// close enough to merge into one; on a slower machine they arrive apart, as the cases above send them).
TEST(CaptureTool, ACaptureEndedByTimeoutKeepsAWholeVideoAndSoundtrack) {
    const std::string song   = writeSong("silent-timeout.qxm", TimelineSong(6, 125, false));
    const std::string prefix = "timeout";
    const std::string wav = path(prefix + ".wav"), video = path(prefix + ".mp4"), log = path(prefix + ".log");
    std::remove(wav.c_str());
    std::remove(video.c_str());
    const pid_t pid = spawnChild({"timeout", "--preserve-status", "1.5", Tool, "--song", song, "--fps", "25",
                                  "--wav", wav, "--video", video},
                                 {}, {.log = log, .logErrorsOnly = true, .ownGroup = true});
    ASSERT_GT(pid, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 143) << readWholeFile(log);
    expectWholeStoppedFiles(prefix, log, video, wav);
}

// A second stop sent a while after the first is the person's "now": the capture ends at once, and
// what it had written keeps its ".part-" names. The ffmpeg here reads everything and then takes
// its time to end, so that the capture is still finishing when the second stop comes.
TEST(CaptureTool, ASecondStopASecondLaterEndsTheCaptureAtOnce) {
    const std::string song   = writeSong("silent-stopped-late.qxm", TimelineSong(6, 125, false));
    const std::string prefix = "stopped-late";
    const std::string wav = path(prefix + ".wav"), video = path(prefix + ".mp4"), log = path(prefix + ".log");
    const std::string bin = path(prefix + "-bin"), ffmpegPid = path(prefix + "-ffmpeg.pid");
    std::remove(wav.c_str());
    std::remove(video.c_str());
    std::system(("mkdir -p '" + bin + "'").c_str());
    {
        std::ofstream ffmpeg(bin + "/ffmpeg");
        ffmpeg << "#!/bin/sh\nexec >/dev/null 2>&1\necho $$ > '" << ffmpegPid
               << "'\ncat <&3 & cat <&4\nwait\nexec sleep 20\n";
    }
    std::system(("chmod +x '" + bin + "/ffmpeg'").c_str());
    const std::vector<std::string> args = {Tool,    "--song", song,      "--fps", "25",
                                           "--wav", wav,      "--video", video};
    const pid_t group                   = spawnChild(args, {"PATH=" + bin + ":/usr/bin:/bin"},
                                                     {.log = log, .logErrorsOnly = true, .ownGroup = true});
    ASSERT_GT(group, 0);
    for (int tries = 0; tries < 600 && readWholeFile(log).find(" frame ") == std::string::npos; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(kill(group, SIGTERM), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    ASSERT_EQ(kill(group, SIGTERM), 0);
    int status = 0;
    waitpid(group, &status, 0);
    if (const int pid = std::atoi(readWholeFile(ffmpegPid).c_str()); pid > 0) {
        kill(pid, SIGKILL); // the stand-in for ffmpeg, sleeping in a group of its own
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << readWholeFile(log);
    EXPECT_FALSE(pathExists(wav));
    EXPECT_FALSE(pathExists(video));
    const std::string parts = partFiles(prefix);
    EXPECT_NE(parts.find(".wav\n"), std::string::npos) << parts;
    std::system(
        ("rm -rf '" + bin + "' '" + std::string(QELV_BINARY_DIR) + "'/capture-test-stopped-late.part-*")
            .c_str());
}

TEST(CaptureTool, AfterSigkillNoFileTakesItsOwnName) {
    const std::string song   = writeSong("silent-killed.qxm", TimelineSong(6, 125, false));
    const std::string prefix = "killed";
    const std::string wav = path(prefix + ".wav"), video = path(prefix + ".mp4"), log = path(prefix + ".log");
    std::remove(wav.c_str());
    std::remove(video.c_str());
    const pid_t pid = startRendering({"--song", song, "--fps", "25", "--wav", wav, "--video", video}, log);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(pathExists(wav));
    EXPECT_FALSE(pathExists(video));
    // What was written stands under names that say it is a part.
    const std::string parts = partFiles(prefix);
    EXPECT_NE(parts.find("capture-test-killed.part-"), std::string::npos) << parts;
    EXPECT_NE(parts.find(".wav\n"), std::string::npos) << parts;
    EXPECT_NE(parts.find(".mp4\n"), std::string::npos) << parts;
    std::system(("rm -f '" + std::string(QELV_BINARY_DIR) + "'/capture-test-killed.part-*").c_str());
}
