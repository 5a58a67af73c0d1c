// qelv-capture: renders the show offline, deterministically, through the headless context. Each
// video frame is drawn at the song position the mix has reached, then the song is mixed for
// exactly the sound frames that video frame covers (44100 / fps, the remainder carried), and the
// show clock is stepped by one frame. Writes PNG frames, a WAV soundtrack and an MP4 through ffmpeg.
#include "data/SongImage.h"
#include "music/AudioOutput.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformWindow.h"
#include "platform/headless/HeadlessContext.h"
#include "platform/headless/HeadlessExit.h"
#include "runtime/ShowDispatch.h"
#include "tools/capture/CaptureFiles.h"
#include "tools/capture/CaptureOptions.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using WallClock = std::chrono::steady_clock;

struct Capture {
    CaptureOptions options;
    std::vector<uint8_t> songFile; // the --song image, when given
    std::vector<uint8_t> rgba;     // one frame, 640 x 480 RGBA
    std::vector<int32_t> mix;      // one frame's sound, 1/1 sample value, left and right
    std::vector<int16_t> pcm;      // the same saturated to 16 bits
    WavFile wav;
    VideoEncoder video;
    int64_t frame    = 0; // video frames drawn
    bool pngWritten  = false;
    bool atPlayed    = false; // the song stood at --at's position while it was mixed
    bool toReached   = false;
    SongPos position = {0, 0}; // of the frame being drawn
    SongPos previous = {0, 0}; // of the frame before it
    WallClock::time_point started;
    WallClock::time_point lastProgress;
};

Capture capture;
ModulePlayer captureRecord;

constexpr int64_t SoundRate = 44100; // frames a second

void progress(bool last) {
    const WallClock::time_point now = WallClock::now();
    if (!last && now - capture.lastProgress < std::chrono::milliseconds(500)) {
        return;
    }
    capture.lastProgress = now;
    const double wall    = std::chrono::duration<double>(now - capture.started).count();
    const double show    = static_cast<double>(capture.frame) / capture.options.fps;
    std::fprintf(stderr, "\rqelv-capture: %2d:%-2d  frame %lld  %.1f s of show  %.2fx real time   ",
                 capture.position.order, capture.position.row, static_cast<long long>(capture.frame), show,
                 wall > 0 ? show / wall : 0.0);
    if (last) {
        std::fputc('\n', stderr);
    }
    std::fflush(stderr);
}

// Finishes every output and ends the process: status 0 only when all went well and every asked-for
// position was reached.
[[noreturn]] void finishCapture(int32_t status, const char* ending = nullptr) {
    progress(true);
    if (ending != nullptr) {
        std::fprintf(stderr, "qelv-capture: at %d:%d %s\n", capture.position.order, capture.position.row,
                     ending);
    }
    if (!capture.options.wav.empty() && !WavClose(&capture.wav)) {
        std::fprintf(stderr, "qelv-capture: cannot finish %s\n", capture.options.wav.c_str());
        status = 1;
    }
    if (!capture.options.video.empty()) {
        if (!VideoFinish(&capture.video)) {
            std::fprintf(stderr, "qelv-capture: ffmpeg failed to write %s\n", capture.options.video.c_str());
            status = 1;
        } else if (status == 0) {
            std::fprintf(stderr, "qelv-capture: wrote %s\n", capture.options.video.c_str());
        }
    }
    if (capture.options.atGiven && !capture.pngWritten) {
        std::fprintf(stderr, "qelv-capture: the show never reached %d:%d\n", capture.options.at.order,
                     capture.options.at.row);
        status = 1;
    }
    if (capture.options.toGiven && !capture.toReached) {
        std::fprintf(stderr, "qelv-capture: the show never reached %d:%d\n", capture.options.to.order,
                     capture.options.to.row);
        status = 1;
    }
    if (!capture.options.wav.empty() && status == 0) {
        std::fprintf(stderr, "qelv-capture: wrote %s\n", capture.options.wav.c_str());
    }
    std::fflush(nullptr);
    std::_Exit(status);
}

// The end scene ends the show here, after its frame was drawn (and never shown).
void exitHook(int32_t status) {
    finishCapture(status, "the end scene ended the show");
}

int64_t captureProc(PlatformWindow* window, PlatformMessage message, int64_t, int64_t) {
    if (message == PlatformCreate) {
        if (!PlatformCreateContext(window)) {
            std::fprintf(stderr, "qelv-capture: no headless GL context (EGL on Mesa)\n");
            std::exit(1);
        }
        ShowInit(window);
        SetViewport(HeadlessWidth, HeadlessHeight);
    } else if (message == PlatformDestroy) {
        finishCapture(0, "nothing of the show is active here: the show ended in order");
    }
    return 0;
}

bool writeFramePng() {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%05lld.png", static_cast<long long>(capture.frame));
    return headlessWritePng((capture.options.framesDir + name).c_str());
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    if (!ParseCaptureOptions(argc, argv, &capture.options, &error)) {
        std::fprintf(stderr, "qelv-capture: %s\n%s", error.c_str(), CaptureUsage());
        return 2;
    }
    const CaptureOptions& options = capture.options;
    std::string ffmpeg;
    if (!options.video.empty()) {
        ffmpeg = FindFfmpeg();
        if (ffmpeg.empty()) {
            std::fprintf(stderr, "qelv-capture: --video needs the ffmpeg command, which is not on PATH\n");
            return 1;
        }
    }

    uint8_t* song      = SongImage;
    uint32_t songBytes = SongImageSize;
    if (!options.song.empty()) {
        std::ifstream in(options.song, std::ios::binary);
        capture.songFile.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "qelv-capture: cannot read %s\n", options.song.c_str());
            return 1;
        }
        song      = capture.songFile.data();
        songBytes = static_cast<uint32_t>(capture.songFile.size());
    }
    PlayerLoad(song, songBytes, &captureRecord);
    if (PlayerLoadError() != nullptr) {
        std::fprintf(stderr, "qelv-capture: the song does not load: %s\n", PlayerLoadError());
        return 1;
    }

    if (!options.framesDir.empty() && mkdir(options.framesDir.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "qelv-capture: cannot make the folder %s\n", options.framesDir.c_str());
        return 1;
    }
    if (!options.wav.empty() && !WavOpen(&capture.wav, options.wav)) {
        std::fprintf(stderr, "qelv-capture: cannot write %s\n", options.wav.c_str());
        return 1;
    }
    if (!options.video.empty() && !VideoStart(&capture.video, ffmpeg, options.video, options.fps, &error)) {
        std::fprintf(stderr, "qelv-capture: %s\n", error.c_str());
        return 1;
    }

    capture.rgba.resize(static_cast<size_t>(HeadlessWidth) * HeadlessHeight * 4);
    const size_t mostFrames = static_cast<size_t>(SoundRate / options.fps + 1);
    capture.mix.resize(mostFrames * 2);
    capture.pcm.resize(mostFrames * 2);

    // The show's own start-up, on a window that is only the headless picture.
    PlatformClockUseSteps();
    headlessSetExitHook(exitHook);
    PlatformRegisterClass("qelv", captureProc);
    PlatformCreateWindow("qelv", "qelv", HeadlessWidth, HeadlessHeight, false);
    PlayerStart(1);

    const bool pngOnly =
        options.framesDir.empty() && options.video.empty() && options.wav.empty() && !options.toGiven;
    const bool needPixels         = !options.video.empty();
    capture.started               = WallClock::now();
    capture.lastProgress          = capture.started;
    const int64_t countsPerSecond = PlatformClockFrequency();
    for (;;) {
        capture.position = unpackSongPos(AudioHeardPosition());
        ShowFrame();

        // The frame at the position, or the first one past it when a low frame rate stepped over
        // it. A position the song itself never plays (one a pattern break skips) has no picture.
        const bool atReached =
            capture.position.order == options.at.order && capture.position.row == options.at.row;
        const bool atCrossed = capture.frame > 0 && songPosBefore(capture.previous, options.at) &&
                               songPosBefore(options.at, capture.position);
        if (options.atGiven && !capture.pngWritten && atCrossed && !capture.atPlayed) {
            finishCapture(1);
        }
        if (options.atGiven && !capture.pngWritten && (atReached || atCrossed)) {
            if (!headlessWritePng(options.png.c_str())) {
                std::fprintf(stderr, "\nqelv-capture: cannot write %s\n", options.png.c_str());
                finishCapture(1);
            }
            capture.pngWritten = true;
            std::fprintf(stderr, "\nqelv-capture: wrote %s at %d:%d%s\n", options.png.c_str(),
                         capture.position.order, capture.position.row,
                         atReached ? "" : " (the first frame after the position asked for)");
            if (pngOnly) {
                finishCapture(0);
            }
        }
        if (!options.framesDir.empty() && !writeFramePng()) {
            std::fprintf(stderr, "\nqelv-capture: cannot write frames into %s\n", options.framesDir.c_str());
            finishCapture(1);
        }
        if (needPixels) {
            headlessReadPixels(capture.rgba.data());
        }

        // The sound this frame covers.
        const int64_t soundStart = capture.frame * SoundRate / options.fps;
        const int64_t soundEnd   = (capture.frame + 1) * SoundRate / options.fps;
        const auto frames        = static_cast<uint32_t>(soundEnd - soundStart);
        // Mixed in stretches shorter than a tick, so that every row the song plays is seen.
        for (uint32_t done = 0; done < frames; done += AudioMixChunkFrames) {
            const uint32_t chunk = frames - done < AudioMixChunkFrames ? frames - done : AudioMixChunkFrames;
            PlayerMix(static_cast<int32_t>(chunk), capture.mix.data() + done * 2);
            capture.atPlayed = capture.atPlayed || PlayerPosition() == packSongPos(options.at);
        }
        ClipToPcm16(capture.mix.data(), capture.pcm.data(), frames * 2);
        if (!options.wav.empty() && !WavWrite(&capture.wav, capture.pcm.data(), frames * 2)) {
            std::fprintf(stderr, "\nqelv-capture: cannot write %s\n", options.wav.c_str());
            finishCapture(1);
        }
        if (!options.video.empty() &&
            !VideoWrite(&capture.video, capture.rgba.data(), static_cast<uint32_t>(capture.rgba.size()),
                        capture.pcm.data(), frames * 2)) {
            std::fprintf(stderr, "\nqelv-capture: ffmpeg stopped reading\n");
            finishCapture(1);
        }

        capture.previous = capture.position;
        ++capture.frame;
        const int64_t clockBefore = (capture.frame - 1) * countsPerSecond / options.fps;
        const int64_t clockAfter  = capture.frame * countsPerSecond / options.fps;
        PlatformClockStep(clockAfter - clockBefore);
        progress(false);

        if (options.toGiven && !songPosBefore(capture.position, options.to)) {
            capture.toReached = true;
            finishCapture(0);
        }
    }
}
