// The development window's run in each launch: the show's own start-up on an SDL window, the replay
// from 1:0 to the start position exactly as the capture tool renders it (the stepped clock, a frame
// drawn at the position the mix has reached, then 735 sound frames mixed silently), and then the
// show in real time with its keys. The audio thread is held whenever the frame thread drives the
// player itself: during the replay, while paused, and for a moment when the song is read again.
#include "tools/workbench/Workbench.h"

#include "data/ShowScript.h"
#include "music/AudioOutput.h"
#include "music/ModuleCheck.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformExit.h"
#include "platform/PlatformWindow.h"
#include "platform/sdl/SdlProgramName.h"
#include "runtime/ShowDispatch.h"
#include "runtime/ShowMain.h"
#include "runtime/ShowStep.h"
#include "scenes/SceneEnd.h"
#include "tools/song/ImageReader.h"
#include "tools/workbench/WorkbenchLauncher.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using WallClock = std::chrono::steady_clock;

constexpr int32_t FrameRate  = ShowStepDefaultFps; // of the replay and of a step
constexpr auto TitleInterval = std::chrono::milliseconds(50);
constexpr auto WatchInterval = std::chrono::milliseconds(500);
constexpr auto NoteTime      = std::chrono::seconds(3);

// The run of one launch.
struct Bench {
    WorkbenchOptions options;
    WorkbenchStart start;
    int requestFd          = -1;
    PlatformWindow* window = nullptr;
    std::vector<uint8_t> pristine; // the song as read, for the next launch
    std::vector<uint8_t> playing;  // the copy the player decodes and plays
    bool replaying = false;
    bool paused    = false;
    bool loopOrder = false;
    ShowSteps steps;                // the frames the stepped clock has moved on
    SongPos shown         = {1, 0}; // of the last frame drawn
    int32_t fps           = 0;
    int32_t framesCounted = 0;
    WallClock::time_point fpsSince;
    std::string error; // of the last reading of the song, shown until one succeeds
    std::string note;  // a passing word in the title
    WallClock::time_point noteSince;
    std::string title; // as last set
    WallClock::time_point titleSince;
    std::string print, pendingPrint; // --watch: the song's files as last read, and as last seen
    WallClock::time_point watchSince;
};

Bench bench;
ModulePlayer scanRecord; // the player that plans the replay

std::string positionText(SongPos p) {
    return std::to_string(p.order) + ":" + std::to_string(p.row);
}

void say(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", sdlProgramName(), what.c_str());
}

void setNote(const std::string& what) {
    bench.note      = what;
    bench.noteSince = WallClock::now();
    say(what);
}

// The names of the entries active at a position, in table order.
std::string activeNames(SongPos p) {
    std::string names;
    for (const ScriptEntry* entry = ShowScript; entry->kind != nullptr; ++entry) {
        if (ScriptEntryActive(*entry, p.order, p.row)) {
            if (!names.empty()) {
                names += ' ';
            }
            names += ShowEntryName(*entry);
        }
    }
    return names;
}

void setTitle(const std::string& title, bool now) {
    const WallClock::time_point time = WallClock::now();
    if (title == bench.title || (!now && time - bench.titleSince < TitleInterval)) {
        return;
    }
    bench.title      = title;
    bench.titleSince = time;
    PlatformSetTitle(bench.window, title.c_str());
}

// "qelv 9:41 · 58 fps · field blobs · 83.350 s", with the loop, a note or the song's error after.
void showWhere(bool now = false) {
    const SongPos at = bench.paused ? SongPosUnpack(PlayerPosition()) : bench.shown;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f s", ShowSeconds());
    std::string title = "qelv " + positionText(at) + " · " +
                        (bench.paused ? std::string("paused") : std::to_string(bench.fps) + " fps") + " · " +
                        activeNames(at) + " · " + seconds;
    if (bench.loopOrder) {
        title += " · loop " + std::to_string(at.order);
    }
    if (!bench.note.empty() && WallClock::now() - bench.noteSince < NoteTime) {
        title += " · " + bench.note;
    }
    if (!bench.error.empty()) {
        title += " · " + bench.error;
    }
    setTitle(title, now);
}

void countFrame() {
    ++bench.framesCounted;
    const WallClock::time_point now = WallClock::now();
    const double elapsed            = std::chrono::duration<double>(now - bench.fpsSince).count();
    if (elapsed >= 0.5) {
        bench.fps           = static_cast<int32_t>(bench.framesCounted / elapsed + 0.5);
        bench.framesCounted = 0;
        bench.fpsSince      = now;
    }
}

// Draws a frame at a position and shows it; a position where nothing of the show is active ends the
// show, as it does the show.
void drawFrame(SongPos at) {
    bench.shown = at;
    if (ShowDispatch(ShowScript, ShowTime{at.order, at.row, ShowSeconds()}) == 0) {
        PlatformDestroyWindow(bench.window);
    }
    PlatformSwapBuffers(bench.window);
}

void pause() {
    if (!AudioHold()) {
        setNote("the sound does not stop");
        return;
    }
    AudioRewind(); // back to the sound last heard, where playing on will go on
    PlatformClockHold();
    bench.paused = true;
}

void resume() {
    PlatformClockRunOn();
    AudioRelease();
    bench.paused        = false;
    bench.framesCounted = 0;
    bench.fpsSince      = WallClock::now();
}

// One more frame of 1/60 s while paused: the song mixed silently for it, the clock moved on by it.
void step() {
    ShowStepMix(bench.steps, nullptr);
    ShowStepNext(bench.steps);
    drawFrame(ShowStepPosition());
}

// The window's size as the next launch should make it.
void clientSize(int32_t* width, int32_t* height) {
    PlatformClientSize(bench.window, width, height);
}

// Left and Right: the show replayed afresh to row 0 of the order before or after the one shown.
void jump(int32_t orders) {
    const SongPos here  = bench.paused ? SongPosUnpack(PlayerPosition()) : bench.shown;
    const int32_t order = here.order + orders < ShowFirstOrder ? ShowFirstOrder : here.order + orders;
    if (order >= static_cast<int32_t>(activePlayer->header.orderCount)) {
        setNote("no order after " + std::to_string(here.order));
        return;
    }
    WorkbenchStart next = {{order, 0}, bench.paused, bench.loopOrder, 640, 480, bench.pristine};
    clientSize(&next.width, &next.height);
    if (!WorkbenchAskToStart(bench.requestFd, next)) {
        setNote("cannot start the show again");
        return;
    }
    say("going to " + positionText(next.from));
    PlatformDestroyWindow(bench.window);
}

// L: the music held in the order heard, or let go. When the newest mix has already left that order
// (or come back round in it), the player first goes back to the sound heard.
void toggleLoop() {
    bench.loopOrder    = !bench.loopOrder;
    const SongPos mix  = SongPosUnpack(PlayerPosition());
    const bool rewound = !bench.paused && (mix.order != bench.shown.order || SongPosBefore(mix, bench.shown));
    if (rewound && AudioHold()) {
        AudioRewind();
        AudioLoopOrder(bench.loopOrder);
        AudioRelease();
    } else {
        AudioLoopOrder(bench.loopOrder);
    }
    showWhere(true);
}

// R (and --watch): the song read again, then played from the row after the one heard. A song that
// does not build or load keeps the old one playing, its error in the title and on stderr.
void reload() {
    if (bench.options.song.origin == SongOrigin::BuiltIn) {
        setNote("the built-in song has no source to read again");
        return;
    }
    std::vector<uint8_t> image;
    std::string error;
    if (!ReadWorkbenchSong(bench.options.song, image, error)) {
        bench.error = error;
        say(error + " (the song plays on as it was)");
        showWhere(true);
        return;
    }
    if (const char* reason = CheckModuleImage(image.data(), static_cast<uint32_t>(image.size()))) {
        bench.error = bench.options.song.path + ": not a playable song image: " + reason;
        say(bench.error + " (the song plays on as it was)");
        showWhere(true);
        return;
    }
    const bool wasPaused = bench.paused;
    if (!wasPaused && !AudioHold()) {
        setNote("the sound does not stop");
        return;
    }
    if (!wasPaused) {
        AudioRewind();
    }
    const SongPos at             = SongPosUnpack(PlayerPosition());
    std::vector<uint8_t> decoded = image;
    AudioLoadSong(decoded.data(), static_cast<uint32_t>(decoded.size()));
    bench.playing.swap(decoded); // the old copy goes only now that the player has let go of it
    PlayerStartAt(at.order, at.row + 1);
    AudioLoopOrder(bench.loopOrder);
    if (!wasPaused) {
        AudioRelease();
    }
    bench.pristine = std::move(image);
    bench.error.clear();
    setNote("read " + bench.options.song.path + " again at " + positionText(at) + ", playing from " +
            positionText(SongPosUnpack(PlayerPosition())));
    showWhere(true);
}

// --watch: reads the song again once its files have changed and stayed so for one look.
void watch() {
    const WallClock::time_point now = WallClock::now();
    if (!bench.options.watch || now - bench.watchSince < WatchInterval) {
        return;
    }
    bench.watchSince        = now;
    const std::string print = SongFingerprint(bench.options.song);
    if (print == bench.print) {
        bench.pendingPrint = print;
        return;
    }
    if (print != bench.pendingPrint) {
        bench.pendingPrint = print; // still changing
        return;
    }
    bench.print = print;
    reload();
}

int64_t benchProc(PlatformWindow* window, PlatformMessage message, int64_t key, int64_t repeat) {
    if (message == PlatformDestroy) {
        AudioHold(); // nothing mixes while the player stops
        return ShowWindowProc(window, message, key, repeat);
    }
    if (message != PlatformKeyDown || key == PlatformKeyEscape) {
        return ShowWindowProc(window, message, key, repeat);
    }
    if (bench.replaying) {
        if (key == PlatformKeySpace && repeat == 0) {
            bench.start.paused = !bench.start.paused; // where the replay arrives
        }
        return 0;
    }
    if (key == PlatformKeyPeriod) {
        if (bench.paused) {
            step();
        }
        return 0;
    }
    if (repeat != 0) {
        return 0;
    }
    switch (key) {
    case PlatformKeySpace:
        bench.paused ? resume() : pause();
        showWhere(true);
        break;
    case PlatformKeyLeft:
    case PlatformKeyRight:
        jump(key == PlatformKeyLeft ? -1 : 1);
        break;
    case 'L':
        toggleLoop();
        break;
    case 'R':
        reload();
        break;
    default:
        break;
    }
    return 0;
}

// Handles the waiting messages (keys, resizes, closing).
void handleMessages() {
    while (PlatformMessageWaiting()) {
        if (!PlatformDispatchMessage()) {
            PlatformExit(0);
        }
    }
}

// The frame at which the replay from 1:0 arrives at from (or the first one past it, when the song
// never stands there at the start of a frame), worked out on a player of its own.
struct ReplayPlan {
    int64_t frames = 0; // drawn before the one at the start position
    SongPos stop   = {1, 0};
};

bool planReplay(const std::vector<uint8_t>& image, SongPos from, ReplayPlan& plan, std::string& error) {
    std::vector<uint8_t> copy = image;
    PlayerLoad(copy.data(), static_cast<uint32_t>(copy.size()), &scanRecord);
    PlayerStart(ShowFirstOrder);
    constexpr int64_t MostFrames = int64_t{FrameRate} * 3600;
    ShowSteps scan; // the clock is not the scan's to move
    for (int64_t frame = 0; frame < MostFrames; ++frame, ++scan.frame) {
        const SongPos at = SongPosUnpack(PlayerPosition());
        if (!SongPosBefore(at, from)) {
            plan = {frame, at};
            PlayerStop();
            return true;
        }
        if (at.order < ShowFirstOrder) {
            break; // came round to the song's start
        }
        ShowStepMix(scan, nullptr);
    }
    PlayerStop();
    error = "the show never reaches " + positionText(from);
    return false;
}

// The replay: every frame of the show from 1:0 drawn offscreen, as the capture tool draws it, up to
// and with the one at the start position, which is then shown.
void replay(const ReplayPlan& plan) {
    bench.replaying                   = true;
    WallClock::time_point lastLook    = WallClock::now();
    const WallClock::time_point began = lastLook;
    const std::string to              = positionText(bench.start.from);
    for (int64_t frame = 0;; ++frame) {
        const SongPos at = ShowStepPosition();
        bench.shown      = at;
        ShowStepDraw(bench.steps, at);
        if (frame >= plan.frames) {
            break;
        }
        ShowStepMix(bench.steps, nullptr);
        ShowStepNext(bench.steps);
        const WallClock::time_point now = WallClock::now();
        if (now - lastLook >= TitleInterval) {
            lastLook = now;
            setTitle("qelv · replaying to " + to + " · " + positionText(at) + " · " +
                         std::to_string(100 * frame / (plan.frames > 0 ? plan.frames : 1)) + "%",
                     true);
            handleMessages();
        }
    }
    PlatformSwapBuffers(bench.window);
    bench.replaying      = false;
    const double seconds = std::chrono::duration<double>(WallClock::now() - began).count();
    char took[96];
    std::snprintf(took, sizeof took, "replayed %lld frames to %s in %.2f s",
                  static_cast<long long>(plan.frames), positionText(bench.shown).c_str(), seconds);
    say(took);
}

// One launch: the window, the replay and the frame loop; ends the process.
void runLaunch(const WorkbenchStart& start, int requestFd) {
    bench.start     = start;
    bench.requestFd = requestFd;
    bench.pristine  = start.image;
    bench.playing   = start.image;
    bench.loopOrder = start.loopOrder;
    ReplayPlan plan;
    std::string error;
    if (!planReplay(bench.pristine, start.from, plan, error)) {
        say(error);
        PlatformExit(1);
    }
    if (plan.stop.order != start.from.order || plan.stop.row != start.from.row) {
        say("the song never plays " + positionText(start.from) + ": starting at " + positionText(plan.stop) +
            ", the first position after it");
    }

    // The show's start-up, on a stepped clock for the replay.
    PlatformClockUseSteps();
    PlatformHideCursor();
    if (!PlatformRegisterClass("qelv", benchProc)) {
        PlatformExit(1);
    }
    bench.window = PlatformCreateWindow("qelv", "qelv", start.width, start.height, false);
    if (bench.window == nullptr) {
        say("no window could be made");
        PlatformExit(1);
    }
    AudioKeepRewind(true);
    AudioStart(bench.window, bench.playing.data(), static_cast<uint32_t>(bench.playing.size()));
    AudioHold();
    PlatformShowWindow(bench.window);
    ShowStepBegin(bench.steps, FrameRate);
    PlayerStart(ShowFirstOrder);
    bench.print = bench.pendingPrint = SongFingerprint(bench.options.song);
    replay(plan);

    // From here in real time, the sound from the start position's row.
    PlayerStartAt(plan.stop.order, plan.stop.row);
    AudioLoopOrder(bench.loopOrder);
    bench.paused = true;
    PlatformClockHold();
    if (!bench.start.paused) {
        resume();
    }
    showWhere(true);
    for (;;) {
        handleMessages();
        watch();
        if (bench.paused) {
            showWhere();
            PlatformSleep(10);
            continue;
        }
        drawFrame(SongPosUnpack(AudioHeardPosition()));
        countFrame();
        showWhere();
    }
}

} // namespace

bool CheckWorkbenchStart(const std::vector<uint8_t>& image, SongPos from, std::string& error) {
    ImageView view;
    if (!ReadImage(image, view, error)) {
        return false;
    }
    const std::string at = positionText(from);
    if (SongPosBefore(from, SongPos{ShowFirstOrder, 0})) {
        error = at + " comes before the show's start at " + std::to_string(ShowFirstOrder) + ":0";
        return false;
    }
    if (static_cast<uint32_t>(from.order) >= view.orderCount) {
        error =
            at + " lies past the song's order list (orders 0 to " + std::to_string(view.orderCount - 1) + ")";
        return false;
    }
    const uint32_t pattern = view.orders[static_cast<size_t>(from.order)];
    const uint32_t rows    = pattern < view.patterns.size() ? view.patterns[pattern].rowCount : 0;
    if (static_cast<uint32_t>(from.row) >= rows) {
        error = at + " lies past the end of order " + std::to_string(from.order) + " (rows 0 to " +
                std::to_string(rows == 0 ? 0 : rows - 1) + ")";
        return false;
    }
    for (const ScriptEntry* entry = ShowScript; entry->kind != nullptr; ++entry) {
        if (entry->kind == &SceneEnd && ScriptEntryActive(*entry, from.order, from.row)) {
            error = at + " is where the show ends (its end scene)";
            return false;
        }
    }
    return true;
}

int WorkbenchMain(const WorkbenchOptions& options, std::vector<uint8_t> image) {
    bench.options = options;
    WorkbenchStart first;
    first.from   = options.from;
    first.paused = options.paused;
    first.image  = std::move(image);
    return WorkbenchLaunch(std::move(first), runLaunch);
}
