// Start-up to the first frame of the Windows shows under Wine: from starting the program to the
// first look at the display that finds the opening's dark violet on it, for qelv-64k.exe (unpacked
// by UPX at start, its song's samples synthesised) against qelv.exe (samples synthesised too, no
// unpacking). Each run full screen on one 640x480 Xvfb display without a sound device, in the
// tests' Wine prefix (made at the start, removed at the end), the program killed once its frame is
// seen; Wine's server and desktop stay up from one run to the next (the first run starts them), so
// the figures are the programs' own start under Wine. The display is looked at every 5 ms.
#include "tests/windows/RunRecord.h"
#include "tests/windows/WindowsTestConfig.h"
#include "tests/windows/WineSession.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// The opening's clear colour (0.17, 0, 0.14) in 8-bit channels, and how much of the screen it fills
// once the show draws.
constexpr int ClearRed = 43, ClearGreen = 0, ClearBlue = 36;
constexpr int64_t DrawnPixels = 640 * 480 / 20;

// The Wine prefix, made once for the whole run.
bool prefixReady(std::string* why) {
    static const bool ready = [] {
        int status = -1;
        runCommand({std::string(QELV_SOURCE_DIR) + "/tests/windows/prepare-prefix.sh", QELV_WINE_PREFIX,
                    QELV_WINEBOOT, QELV_WINESERVER, ""},
                   200.0, &status);
        return status == 0;
    }();
    *why = ready ? "" : "the Wine prefix could not be made";
    return ready;
}

void StartupToFirstFrame(benchmark::State& state, const std::string& exe, bool sizeShow) {
    std::string why = sizeShow ? sizeShowUnavailable() : windowsTestsUnavailable();
    if (why.empty() && !std::filesystem::exists(windowsExe(exe))) {
        why = windowsExe(exe) + " is not built (make build)";
    }
    if (!why.empty() || !prefixReady(&why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    const std::string directory = freshRunDirectory("bench-startup-" + exe);
    XvfbDisplay display;
    if (!startXvfb(640, 480, directory, &display, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t wine = startWine(windowsExe(exe), directory, display.number, {"", NoSoundDrivers});
        bool drawn       = false;
        while (!drawn && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
            Picture screen;
            drawn = readXwd(display.screenFile, &screen) &&
                    countNear(screen, ClearRed, ClearGreen, ClearBlue, 2) > DrawnPixels;
            if (!drawn) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (wine > 0) {
            kill(wine, SIGKILL);
            waitpid(wine, nullptr, 0);
        }
        if (!drawn) {
            state.SkipWithError("no frame of the show within 60 s");
            break;
        }
        state.SetIterationTime(seconds);
    }
    endWineProcesses();
    stopXvfb(display);
}

BENCHMARK_CAPTURE(StartupToFirstFrame, qelv_64k, std::string("qelv-64k.exe"), true)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartupToFirstFrame, qelv, std::string("qelv.exe"), false)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

// The Wine prefix goes when the benchmarks are done.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    int status = -1;
    runCommand({std::string(QELV_SOURCE_DIR) + "/tests/windows/prepare-prefix.sh", QELV_WINE_PREFIX,
                QELV_WINEBOOT, QELV_WINESERVER, "", "--remove"},
               60.0, &status);
    return 0;
}
