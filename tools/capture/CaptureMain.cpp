// qelv-capture: renders the show offline, deterministically, through the headless context. Each
// video frame is drawn at the song position the mix has reached, then the song is mixed for
// exactly the sound frames that video frame covers (44100 / fps, the remainder carried), and the
// show clock is stepped by one frame. Writes PNG frames, a WAV soundtrack and an MP4 through ffmpeg
// (the frames read back and written behind the drawing, see FramePipeline), at 640x480 or any 4:3
// size; SIGINT and SIGTERM stop it at the frame it is on with every file finished up to there.
#include "data/SongImage.h"
#include "music/AudioOutput.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformWindow.h"
#include "platform/exit/ExitStep.h"
#include "platform/headless/HeadlessContext.h"
#include "runtime/ShowDispatch.h"
#include "runtime/ShowStep.h"
#include "tools/capture/CaptureFiles.h"
#include "tools/capture/CaptureOptions.h"
#include "tools/capture/FramePipeline.h"
#include "tools/capture/TimeLeft.h"
#include "tools/common/ToolFiles.h"
#include "tools/common/WavWriter.h"
#include "tools/show/LoadedShow.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

using WallClock = std::chrono::steady_clock;

// Why the capture ends.
enum class CaptureEnd {
    ShowEnded,  // the end scene, or no scene active: the show's own end
    ToReached,  // the frame at or past --to was written
    PngWritten, // --png was the only output, and it is written
    AtSkipped,  // the song went past --at without playing it
    Stopped,    // SIGINT or SIGTERM
    Failed,     // an output could not be written, or nothing can be drawn
};

struct Capture {
    CaptureOptions options;
    std::vector<uint8_t> songFile; // the --song image, when given
    std::vector<int32_t> mix;      // one frame's sound, 1/1 sample value, left and right
    std::vector<int16_t> pcm;      // the same saturated to 16 bits
    WavWriter wav;
    VideoEncoder video;
    int64_t frame      = 0; // video frames drawn and written
    bool pngWritten    = false;
    bool atPlayed      = false;  // the song stood at --at's position while it was mixed
    bool progressShown = false;  // a progress line is on the screen, not yet ended
    SongPos position   = {0, 0}; // of the frame being drawn
    SongPos previous   = {0, 0}; // of the frame before it
    WallClock::time_point started;
    WallClock::time_point lastProgress;
    int64_t lastProgressFrame = 0;
    double framesPerSecond    = 0.0;           // drawn, over the last progress step
    TimeLeft timeLeft;                         // the frames to draw by order, and what those drawn took
    WallClock::time_point frameStarted;        // when the frame being drawn was begun
    ModulePlayer record;                       // the player's record for the capture
    ModulePlayer dryRecord;                    // the player's record for the silent run beforehand
    LoadedShow show;                           // the --show source's script and records, when given
    ShowSteps steps;                           // the stepping of the frames drawn
    PlatformWindow* window = nullptr;          // the headless one, destroyed when the show ends in order
    volatile std::sig_atomic_t stopSignal = 0; // the signal that asked the capture to stop, or 0
    int64_t stopAt                        = 0; // when it came, nanoseconds of CLOCK_MONOTONIC
};

Capture capture;

constexpr int64_t SoundRate = 44100; // frames a second

// A stop repeated this soon is the same stop sent twice (GNU timeout signals the capture and then
// its process group; a shell may pass one Ctrl-C on as well): 1 s, in nanoseconds.
constexpr int64_t SameStopNanoseconds = 1000000000;

// The first SIGINT or SIGTERM asks the capture to stop at the frame it is on; a second one sent
// later than SameStopNanoseconds ends it at once, as the signal's default would. Both signals are
// blocked while this runs, so the handler never races itself.
void onStopSignal(int signal) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t nanoseconds = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    if (capture.stopSignal == 0) {
        capture.stopAt     = nanoseconds;
        capture.stopSignal = signal;
        return;
    }
    if (nanoseconds - capture.stopAt >= SameStopNanoseconds) {
        std::signal(signal, SIG_DFL);
        raise(signal);
    }
}

// One message line on standard error, after the progress line if one is showing.
void say(const char* format, ...) {
    if (capture.progressShown) {
        std::fputc('\n', stderr);
        capture.progressShown = false;
    }
    std::fputs("qelv-capture: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

void progress(bool last) {
    const WallClock::time_point now = WallClock::now();
    if (!last && now - capture.lastProgress < std::chrono::milliseconds(500)) {
        return;
    }
    const double step = std::chrono::duration<double>(now - capture.lastProgress).count();
    if (step > 0.0) {
        capture.framesPerSecond = static_cast<double>(capture.frame - capture.lastProgressFrame) / step;
    }
    capture.lastProgress      = now;
    capture.lastProgressFrame = capture.frame;
    const double wall         = std::chrono::duration<double>(now - capture.started).count();
    const double show         = static_cast<double>(capture.frame) / capture.options.fps;
    const double speed        = wall > 0 ? show / wall : 0.0;
    // Time left by what each order costs (TimeLeft), once it can be trusted; "-:--" until then.
    double leftSeconds = 0.0;
    char left[32]      = " -:--";
    if (last || TimeLeftEstimate(capture.timeLeft, &leftSeconds)) {
        const auto seconds = last ? 0 : static_cast<int64_t>(leftSeconds + 0.5);
        std::snprintf(left, sizeof left, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    }
    std::fprintf(stderr,
                 "\rqelv-capture: %2d:%-2d  frame %lld  %.1f s of show  %.2fx real time  %.1f fps  %s left  ",
                 capture.position.order, capture.position.row, static_cast<long long>(capture.frame), show,
                 speed, capture.framesPerSecond, left);
    capture.progressShown = !last;
    if (last) {
        std::fputc('\n', stderr);
    }
    std::fflush(stderr);
}

std::string positionText(SongPos position) {
    return std::to_string(position.order) + ":" + std::to_string(position.row);
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        out += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    }
    return out;
}

// Finishes the streamed outputs (WAV, video): true when each that was asked for is in place.
bool finishStreams(std::vector<std::string>& finished) {
    const struct {
        const std::string& path; // empty: not asked for
        bool (*finish)(std::string& error);
    } streams[] = {
        {capture.options.video, [](std::string& error) { return VideoFinish(capture.video, error); }},
        {capture.options.wav, [](std::string& error) { return WavFinish(capture.wav, error); }},
    };
    bool ok = true;
    std::string error;
    for (const auto& stream : streams) {
        if (stream.path.empty()) {
            continue;
        }
        if (stream.finish(error)) {
            finished.push_back(stream.path);
        } else {
            say("%s", error.c_str());
            ok = false;
        }
    }
    return ok;
}

// Finishes or removes every output, says how the capture ended and ends the process: status 0
// only when all went well and every asked-for position was reached; 128 + the signal when stopped.
[[noreturn]] void finishCapture(CaptureEnd end, const char* ending = nullptr) {
    // The frames taken are written before anything is finished or said.
    std::string framesError;
    const bool framesWritten = FramePipelineFinish(&framesError);
    progress(true);
    const CaptureOptions& options = capture.options;
    if (ending != nullptr) {
        say("at %s %s", positionText(capture.position).c_str(), ending);
    }
    if (!framesWritten && end != CaptureEnd::Failed) {
        say("%s", framesError.c_str());
        end = CaptureEnd::Failed;
    }
    int status = 0;
    std::vector<std::string> finished;
    if (end == CaptureEnd::Failed) {
        // What was written so far is not what was asked for: nothing takes the outputs' names.
        if (!options.video.empty()) {
            VideoAbandon(capture.video);
        }
        if (!options.wav.empty()) {
            WavAbandon(capture.wav);
        }
        status = 1;
    } else if (!finishStreams(finished)) {
        status = 1;
    }
    if (end == CaptureEnd::Stopped) {
        if (!options.framesDir.empty() && capture.frame > 0) {
            finished.push_back(options.framesDir + "/");
        }
        const std::string held = finished.empty()      ? std::string("nothing was written")
                                 : finished.size() > 1 ? listed(finished) + " hold that much"
                                                       : finished[0] + " holds that much";
        say("stopped at %s after %.1f s of show; %s", positionText(capture.position).c_str(),
            static_cast<double>(capture.frame) / options.fps, held.c_str());
        status = 128 + capture.stopSignal;
    } else if (end != CaptureEnd::Failed) {
        for (const std::string& name : finished) {
            say("wrote %s", name.c_str());
        }
        if (options.atGiven && !capture.pngWritten) {
            say("the show never reached %s", positionText(options.at).c_str());
            status = 1;
        }
        if (options.toGiven && end == CaptureEnd::ShowEnded) {
            say("the show never reached %s", positionText(options.to).c_str());
            status = 1;
        }
    }
    std::fflush(nullptr);
    std::_Exit(status);
}

// The picture drawn so far as a PNG file, put in place only when whole.
bool writePicture(const std::string& path, std::string& error);

// Writes the --at frame once the frame just drawn stands at the position, or is the first one past
// it when a low frame rate stepped over it. A position the song itself never plays (one a pattern
// break skips) has no picture. Ends the capture when the PNG was its only output.
void takeAtFrame() {
    const CaptureOptions& options = capture.options;
    if (!options.atGiven || capture.pngWritten) {
        return;
    }
    const bool atReached =
        capture.position.order == options.at.order && capture.position.row == options.at.row;
    const bool atCrossed = capture.frame > 0 && SongPosBefore(capture.previous, options.at) &&
                           SongPosBefore(options.at, capture.position);
    if (atCrossed && !capture.atPlayed) {
        finishCapture(CaptureEnd::AtSkipped);
    }
    if (!atReached && !atCrossed) {
        return;
    }
    std::string error;
    if (!writePicture(options.png, error)) {
        say("%s", error.c_str());
        finishCapture(CaptureEnd::Failed);
    }
    capture.pngWritten = true;
    say("wrote %s at %s%s", options.png.c_str(), positionText(capture.position).c_str(),
        atReached ? "" : " (the first frame after the position asked for)");
    const bool pngOnly =
        options.framesDir.empty() && options.video.empty() && options.wav.empty() && !options.toGiven;
    if (pngOnly) {
        finishCapture(CaptureEnd::PngWritten);
    }
}

// The end scene ends the show here, after its frame was drawn (and never shown).
void exitHook(int32_t) {
    takeAtFrame(); // the end scene's first row is a position the show reaches
    finishCapture(CaptureEnd::ShowEnded, "the end scene ended the show");
}

int64_t captureProc(PlatformWindow* window, PlatformMessage message, int64_t, int64_t) {
    if (message == PlatformCreate) {
        if (!PlatformCreateContext(window)) {
            say("no headless GL context (EGL on Mesa)");
            finishCapture(CaptureEnd::Failed);
        }
        ShowInit(window);
        SetViewport(pictureWidth(), pictureHeight());
    } else if (message == PlatformDestroy) {
        finishCapture(CaptureEnd::ShowEnded, "nothing of the show is active here: the show ended in order");
    }
    return 0;
}

bool writePicture(const std::string& path, std::string& error) {
    OutputFile out;
    if (!OutputOpen(out, path, error)) {
        return false;
    }
    if (!headlessWritePng(out.writing.c_str())) {
        error = path + ": cannot be written (" + std::strerror(errno) + ")";
        OutputAbandon(out);
        return false;
    }
    return OutputCommit(out, error);
}

// The frames the capture will draw in each order, for the time left: the song played silently, on
// a copy, from the start until the stop position (--to, or --at when its picture is the only
// output), the end scene's first row or the wrap to order 0.
void planCapture(const uint8_t* song, uint32_t songBytes, const CaptureOptions& options) {
    std::vector<uint8_t> copy(song, song + songBytes);
    PlayerLoad(copy.data(), songBytes, &capture.dryRecord);
    PlayerStart(CaptureStart.order);
    const bool pngOnly =
        options.framesDir.empty() && options.video.empty() && options.wav.empty() && !options.toGiven;
    const SongPos end       = options.toGiven              ? options.to
                              : options.atGiven && pngOnly ? options.at
                                                           : SongPos{16, 62};
    constexpr int32_t Chunk = 1024;
    std::vector<int32_t> mix(2 * Chunk);
    int64_t frames = 0;
    for (; frames < SoundRate * 3600; frames += Chunk) {
        const SongPos now = SongPosUnpack(PlayerPosition());
        if (!SongPosBefore(now, end) || now.order == 0) {
            break;
        }
        TimeLeftAddFrames(capture.timeLeft, now.order, static_cast<double>(Chunk) * options.fps / SoundRate);
        PlayerMix(Chunk, mix.data());
    }
    PlayerStop();
}

// The --frames folder, made when missing. One that holds anything is refused: frames of an earlier
// capture beside the new ones would pass for part of it.
bool prepareFramesFolder(const std::string& folder, std::string& error) {
    if (mkdir(folder.c_str(), 0777) == 0) {
        return true;
    }
    if (errno != EEXIST) {
        error = folder + ": cannot make the folder (" + std::strerror(errno) + ")";
        return false;
    }
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        error = folder + (errno == ENOTDIR ? ": is not a folder" : ": cannot be read");
        return false;
    }
    bool empty = true;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        empty                  = empty && (name == "." || name == "..");
    }
    closedir(dir);
    if (!empty) {
        error = folder + ": the folder already holds files; --frames writes only into a new or empty folder";
    }
    return empty;
}

// The loop's stop test, once a frame is wholly written.
void stopIfAsked() {
    if (capture.stopSignal != 0) {
        finishCapture(CaptureEnd::Stopped);
    }
}

} // namespace

int main(int argc, char** argv) {
    CommandLine line("qelv-capture", CaptureUsage(), argc, argv);
    ParseCaptureOptions(line, capture.options);
    if (const int status = line.finish(); status >= 0) {
        return status;
    }
    const CaptureOptions& options = capture.options;
    std::string ffmpeg, error;
    if (!options.video.empty()) {
        ffmpeg = FindFfmpeg();
        if (ffmpeg.empty()) {
            say("--video needs the ffmpeg command, which is not on PATH");
            return 1;
        }
    }

    SongImageMake();
    uint8_t* song      = SongImage;
    uint32_t songBytes = SongImageSize;
    if (!options.song.empty()) {
        if (!ReadInputFile(options.song, capture.songFile, error)) {
            say("%s", error.c_str());
            return FileStatus;
        }
        song      = capture.songFile.data();
        songBytes = static_cast<uint32_t>(capture.songFile.size());
    }
    if (!options.show.empty()) {
        // The show's script and records replaced by what the source gives, checked against the song.
        SongShape shape;
        ShowSource source;
        if (!SongShapeOf(std::vector<uint8_t>(song, song + songBytes), shape, error)) {
            say("%s: %s", options.song.empty() ? "built-in song" : options.song.c_str(), error.c_str());
            return 1;
        }
        if (!ReadShowSource(options.show, shape, source, error)) {
            say("%s", error.c_str());
            return 1;
        }
        capture.show.load(source);
        ShowUseScript(capture.show.script());
    }
    planCapture(song, songBytes, options);
    PlayerLoad(song, songBytes, &capture.record);
    if (PlayerLoadError() != nullptr) {
        say("the song does not load: %s", PlayerLoadError());
        return 1;
    }
    CheckCapturePositions(line, options, capture.record.header);
    if (const int status = line.finish(); status >= 0) {
        return status;
    }

    if (!options.framesDir.empty() && !prepareFramesFolder(options.framesDir, error)) {
        say("%s", error.c_str());
        return FileStatus;
    }
    if (!options.wav.empty() && !WavBegin(capture.wav, options.wav, error)) {
        say("%s", error.c_str());
        return FileStatus;
    }
    if (!options.video.empty() && !VideoStart(capture.video, ffmpeg, options.video, options.fps,
                                              options.width, options.height, error)) {
        say("%s", error.c_str());
        WavAbandon(capture.wav);
        return FileStatus;
    }
    struct sigaction stop = {};
    stop.sa_handler       = onStopSignal;
    sigemptyset(&stop.sa_mask);
    sigaddset(&stop.sa_mask, SIGINT);
    sigaddset(&stop.sa_mask, SIGTERM);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);

    const size_t mostFrames = static_cast<size_t>(SoundRate / options.fps + 1);
    capture.mix.resize(mostFrames * 2);
    capture.pcm.resize(mostFrames * 2);

    // The show's own start-up, on a window that is only the headless picture.
    PlatformClockUseSteps();
    exitStepSet(exitHook);
    PlatformRegisterClass("qelv", captureProc);
    headlessSetPicture(options.width, options.height, CaptureSamples(options));
    capture.window = PlatformCreateWindow("qelv", "qelv", HeadlessWidth, HeadlessHeight, false);
    PlayerStart(CaptureStart.order);
    const bool streamFrames = !options.framesDir.empty() || !options.video.empty();
    if (streamFrames) {
        FrameOutputs outputs;
        outputs.framesDir = options.framesDir;
        outputs.video     = options.video.empty() ? nullptr : &capture.video;
        outputs.width     = pictureWidth();
        outputs.height    = pictureHeight();
        if (!FramePipelineStart(outputs, &error)) {
            say("%s", error.c_str());
            finishCapture(CaptureEnd::Failed);
        }
    }

    capture.started      = WallClock::now();
    capture.lastProgress = capture.started;
    capture.frameStarted = capture.started;
    ShowStepBegin(capture.steps, options.fps);
    for (;;) {
        capture.position = ShowStepPosition();
        if (ShowStepDraw(capture.steps, capture.position) == 0) {
            PlatformDestroyWindow(capture.window); // nothing of the show is active: it ends in order
        }

        takeAtFrame();

        // The sound this frame covers, mixed in stretches shorter than a tick, so that every row
        // the song plays is seen.
        const uint32_t frames =
            ShowStepMix(capture.steps, capture.mix.data(), SongPosPack(options.at), &capture.atPlayed);
        ClipToPcm16(capture.mix.data(), capture.pcm.data(), frames * 2);
        if (!options.wav.empty() && !WavAppend(capture.wav, capture.pcm.data(), frames * 2, error)) {
            say("%s", error.c_str());
            finishCapture(CaptureEnd::Failed);
        }
        if (streamFrames && !FramePipelineAdd(capture.frame, capture.pcm.data(), frames * 2, &error)) {
            say("%s", error.c_str());
            finishCapture(CaptureEnd::Failed);
        }

        capture.previous = capture.position;
        ++capture.frame;
        const WallClock::time_point drawn = WallClock::now();
        TimeLeftDrawn(capture.timeLeft, capture.position.order,
                      std::chrono::duration<double>(drawn - capture.frameStarted).count());
        capture.frameStarted = drawn;
        ShowStepNext(capture.steps);
        progress(false);

        if (options.toGiven && !SongPosBefore(capture.position, options.to)) {
            finishCapture(CaptureEnd::ToReached);
        }
        stopIfAsked();
    }
}
