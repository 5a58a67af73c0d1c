// The workbench's arrival on the headless context: a cold arrival at 16:0 (nothing kept but the
// show's first frame) beside the capture tool's own render to 16:0 in the same run, one after the
// other; the warm jumps to 9:38, 12:0 and 16:0 once the show has passed them exactly (from 2:0,
// where the jump before left it); and the memory the states kept along the whole show take, within
// the workbench's own memory for pictures.
// `--picture WxHxS` runs it all on a picture of that size and samples (default 640x480x1), `--keep MB`
// with that memory for the kept pictures (default the workbench's).
#include <benchmark/benchmark.h>

#include "data/SongImage.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformWindow.h"
#include "platform/gl/PictureFramebuffer.h"
#include "platform/headless/HeadlessContext.h"
#include "runtime/ShowMain.h"
#include "tools/workbench/PictureKeep.h"
#include "tools/workbench/ShowArrival.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using WallClock = std::chrono::steady_clock;

struct Bench {
    int32_t width = 640, height = 480, samples = 1;
    int64_t keptBytes = ArrivalDefaultKeptBytes; // --keep MB
    bool started      = false;
    bool passed       = false; // the whole show stepped exactly, every state kept
    std::vector<uint8_t> image;
    ModulePlayer player;
};

Bench run;

const ArrivalContexts Contexts = {headlessFreshSecondContext, [] { headlessUseContext(false); },
                                  [] { headlessUseContext(true); }};

double since(WallClock::time_point t) {
    return std::chrono::duration<double>(WallClock::now() - t).count();
}

// The show at its first frame with nothing kept but that: the song loaded afresh into the show's
// player (the show's first start, or all kept given up after it).
void showAtItsStart() {
    const bool first = !run.started;
    if (first) {
        run.started = true;
        PlatformClockUseSteps();
        PlatformRegisterClass("qelv", ShowWindowProc);
        headlessSetPicture(run.width, run.height, run.samples);
        PlatformCreateWindow("qelv", "qelv", HeadlessWidth, HeadlessHeight, false);
    }
    SongImageMake();
    run.image.assign(SongImage, SongImage + SongImageSize); // decoded in place by each load
    PlayerLoad(run.image.data(), static_cast<uint32_t>(run.image.size()), &run.player);
    PlayerStart(1);
    if (first) {
        ArrivalBegin(headlessLookUp, run.keptBytes, &Contexts); // as the workbench keeps them by default
    } else {
        ArrivalSongChanged();
    }
    run.passed = false;
}

int64_t frameAt(SongPos at) {
    return PlanFrameAt(ArrivalPlan(), at);
}

// The capture tool's render of its frame at a position, in seconds of the wall clock.
double captureSeconds(const char* at) {
    const std::string tool            = std::string(QELV_BINARY_DIR) + "/tools/capture/qelv-capture";
    const std::string size            = std::to_string(run.width) + "x" + std::to_string(run.height);
    const std::string samples         = std::to_string(run.samples);
    const std::string png             = "/tmp/bench_arrival-" + std::to_string(getpid()) + ".png";
    const WallClock::time_point began = WallClock::now();
    const pid_t child                 = fork();
    if (child == 0) {
        execl(tool.c_str(), tool.c_str(), "--at", at, "--png", png.c_str(), "--size", size.c_str(),
              "--samples", samples.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const double seconds = since(began);
    std::remove(png.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

void ColdArrivalBesideTheCaptureTool(benchmark::State& state) {
    for (auto _ : state) {
        const double capture = captureSeconds("16:0");
        showAtItsStart();
        const WallClock::time_point began = WallClock::now();
        ArriveAt(frameAt({16, 0}), ArrivalMode::Fast, nullptr);
        const double arrival = since(began);
        state.SetIterationTime(arrival);
        state.counters["capture_s"]    = capture;
        state.counters["arrival_s"]    = arrival;
        state.counters["times_faster"] = capture > 0 ? capture / arrival : 0.0;
    }
}

// The whole show stepped exactly once, every state kept as it passes.
void passTheShowExactly() {
    if (!run.passed) {
        showAtItsStart();
        ArriveAt(PlanFrames(ArrivalPlan()) - 1, ArrivalMode::Exact, nullptr);
        run.passed = true;
    }
}

void WarmJump(benchmark::State& state, SongPos to) {
    passTheShowExactly();
    for (auto _ : state) {
        ArriveAt(frameAt({2, 0}), ArrivalMode::Fast, nullptr);
        const WallClock::time_point began = WallClock::now();
        ArriveAt(frameAt(to), ArrivalMode::Fast, nullptr);
        state.SetIterationTime(since(began));
        if (!ArrivalExact()) {
            state.SkipWithError("the warm jump did not land on the capture tool's frame");
        }
    }
}

void KeptMemory(benchmark::State& state) {
    passTheShowExactly();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ArrivalPictureBytes());
    }
    int64_t pictures = 0;
    for (const ArrivalMark& mark : ArrivalMarks()) {
        pictures += mark.picture ? 1 : 0;
    }
    state.counters["kept"]            = static_cast<double>(ArrivalMarks().size());
    state.counters["pictures"]        = static_cast<double>(pictures);
    state.counters["picture_MB"]      = static_cast<double>(KeptPictureBytes()) / (1 << 20);
    state.counters["all_pictures_MB"] = static_cast<double>(ArrivalPictureBytes()) / (1 << 20);
    state.counters["all_states_MB"]   = static_cast<double>(ArrivalStateBytes()) / (1 << 20);
}

bool registerAll() {
    benchmark::RegisterBenchmark("ColdArrivalBesideTheCaptureTool/16:0", ColdArrivalBesideTheCaptureTool)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    const struct {
        const char* name;
        SongPos at;
    } targets[] = {{"WarmJump/9:38", {9, 38}}, {"WarmJump/12:0", {12, 0}}, {"WarmJump/16:0", {16, 0}}};
    for (const auto& target : targets) {
        benchmark::RegisterBenchmark(target.name, WarmJump, target.at)
            ->Iterations(5)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("KeptMemory", KeptMemory)->Iterations(1);
    return true;
}

const bool registered = registerAll();

} // namespace

int main(int argc, char** argv) {
    // --picture WxHxS, taken before the benchmark's own options.
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc) {
            run.keptBytes = std::atoll(argv[++i]) << 20;
        } else if (std::strcmp(argv[i], "--picture") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%dx%d", &run.width, &run.height, &run.samples) != 3) {
                std::fprintf(stderr, "bench_arrival: --picture takes WxHxS, such as 1920x1440x4\n");
                return 2;
            }
        } else {
            rest.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
