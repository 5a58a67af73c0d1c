// Frame cost of the show at other picture sizes and samples: the show's own start-up on the headless
// context, the song and the stepped clock carried to each position at 20 frames a second on the
// 640x480 picture, then, at that position, each picture shape timed over frames of 1/60 s, each one
// drawn, resolved and read back through a pixel buffer as the capture tool reads it.
#include <benchmark/benchmark.h>

#include "data/SongImage.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformWindow.h"
#include "platform/gl/PictureFramebuffer.h"
#include "platform/headless/HeadlessContext.h"
#include "runtime/ShowDispatch.h"
#include "runtime/ShowStep.h"

#include "platform/gl/GlHeaders.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct PictureShape {
    int32_t width, height, samples;
};

const PictureShape Shapes[] = {{640, 480, 1},  {640, 480, 4},   {1280, 960, 1},
                               {1280, 960, 4}, {1920, 1440, 1}, {1920, 1440, 4}};
const SongPos Positions[]   = {{2, 20}, {5, 30}, {6, 40}, {9, 40}, {13, 30}, {16, 40}};

constexpr int32_t LeadInFps      = 20; // frames a second on the way to a position
constexpr int32_t TimedFps       = 60; // frames a second while timing
constexpr int32_t WarmUpFrames   = 2;  // drawn at a new shape before timing
constexpr int32_t FramesPerShape = 20; // timed

struct ShowRun {
    bool started = false;
    ModulePlayer player;
    ShowSteps steps = {0, 0, 0}; // at the frame rate of the frames being stepped (0: none yet)
    SongPos reached = {0, 0};    // the last position led to
};

ShowRun run;

int64_t benchProc(PlatformWindow* window, PlatformMessage message, int64_t, int64_t) {
    if (message == PlatformCreate) {
        if (!PlatformCreateContext(window)) {
            std::fprintf(stderr, "bench_picture: no headless GL context (EGL on Mesa)\n");
            std::exit(1);
        }
        ShowInit(window);
        SetViewport(pictureWidth(), pictureHeight());
    }
    return 0;
}

void startShow() {
    if (run.started) {
        return;
    }
    run.started = true;
    SongImageMake();
    PlayerLoad(SongImage, SongImageSize, &run.player);
    PlatformClockUseSteps();
    PlatformRegisterClass("qelv", benchProc);
    PlatformCreateWindow("qelv", "qelv", HeadlessWidth, HeadlessHeight, false);
    PlayerStart(1);
}

// Draws one frame at the song position, then mixes the sound and steps the clock for 1/fps s; a new
// frame rate goes on from the clock as it stands.
void frame(int32_t fps) {
    if (run.steps.fps != fps) {
        ShowStepBegin(run.steps, fps);
    }
    ShowStepDraw(run.steps, ShowStepPosition());
    ShowStepMix(run.steps, nullptr);
    ShowStepNext(run.steps);
}

void setShape(const PictureShape& shape) {
    pictureReshape(shape.width, shape.height, shape.samples);
    SetViewport(shape.width, shape.height);
}

void FrameDrawnAndRead(benchmark::State& state, SongPos position, PictureShape shape) {
    startShow();
    const bool here = position.order == run.reached.order && position.row == run.reached.row;
    if (!here) {
        if (SongPosBefore(position, SongPosUnpack(PlayerPosition()))) {
            state.SkipWithError("the show is past this position (run the positions in order)");
            return;
        }
        setShape({HeadlessWidth, HeadlessHeight, 1});
        while (SongPosBefore(SongPosUnpack(PlayerPosition()), position)) {
            frame(LeadInFps);
        }
        run.reached = position;
    }
    setShape(shape);
    for (int32_t i = 0; i < WarmUpFrames; ++i) {
        frame(TimedFps);
    }
    for (auto _ : state) {
        frame(TimedFps);
        pictureReadBegin(0);
        benchmark::DoNotOptimize(pictureReadMap(0));
        pictureReadEnd(0);
    }
    state.counters["samples"] = pictureSamples();
    state.counters["fps"]     = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

bool registerAll() {
    for (const SongPos& position : Positions) {
        for (const PictureShape& shape : Shapes) {
            const std::string name = "FrameDrawnAndRead/" + std::to_string(position.order) + ":" +
                                     std::to_string(position.row) + "/" + std::to_string(shape.width) + "x" +
                                     std::to_string(shape.height) + "x" + std::to_string(shape.samples);
            benchmark::RegisterBenchmark(name.c_str(), FrameDrawnAndRead, position, shape)
                ->Iterations(FramesPerShape)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}

const bool registered = registerAll();

} // namespace
