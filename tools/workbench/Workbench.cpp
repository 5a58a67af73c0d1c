// The development window's run: the show's own start-up on an SDL window whose picture keeps its
// size, the arrival at the start position, and then the show in real time frame by frame as the
// capture tool renders it, each frame drawn as its sound is heard (WorkbenchSound.h), with its keys.
// Keys pressed during a jump wait, in order, and moving keys move on from the jump's target. While
// paused with a settling picture, the exact replay catches it up. A show source given is drawn from
// records loaded here (tools/show/LoadedShow.h); read again, its edit is drawn from the next frame
// on with the run-time state carried over, off the capture's road ("edited: not replayed") until an
// arrival replays the edited show from its start.
#include "tools/workbench/Workbench.h"

#include "data/ShowScript.h"
#include "music/ModuleCheck.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformExit.h"
#include "platform/PlatformWindow.h"
#include "platform/headless/HeadlessPng.h"
#include "platform/sdl/SdlProgramName.h"
#include "platform/sdl/SdlWorkbenchWindow.h"
#include "runtime/ShowDispatch.h"
#include "runtime/ShowMain.h"
#include "runtime/ShowStep.h"
#include "scenes/SceneBlobs.h"
#include "scenes/SceneDots.h"
#include "scenes/SceneEnd.h"
#include "scenes/SceneField.h"
#include "tools/common/ToolFiles.h"
#include "tools/show/LoadedShow.h"
#include "tools/show/ShowCpp.h"
#include "tools/show/SourceWatch.h"
#include "tools/song/ImageReader.h"
#include "tools/song/SongSwap.h"
#include "tools/workbench/ShowArrival.h"
#include "tools/workbench/WorkbenchMoves.h"
#include "tools/workbench/WorkbenchOverlay.h"
#include "tools/workbench/WorkbenchSound.h"

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

const char* const WorkbenchKeys[] = {
    "Space        pause and go on (paused, the song and the picture stand)",
    ". and ,      while paused: a frame of 1/60 s on, or back",
    "Left, Right  the order before or after, row 0",
    "Home         the start of the order shown",
    "PgUp, PgDn   the previous or next script entry's start",
    "Up, Down     8 rows back or on",
    "G            go to a position typed (ORDER:ROW) or a script entry's number",
    "L            hold the music in its order (again: let go)",
    "R            read the song and the show again: the song from the next row, the show from the",
    "             next frame on (\"edited: not replayed\" until Enter or a jump)",
    "Enter        replay the edited show and song up to the frame shown",
    "1 to 8       leave a channel out of the sound, or take it back (the show never mutes)",
    "Shift+digit  that channel alone (also S, then the digit); again: every channel",
    "0            every channel",
    "P            write the picture as a PNG named by its position",
    "Tab          the timeline: orders, script entries, kept states",
    "H, F1        this help",
    "Escape       end (in the G prompt: close it)",
    nullptr,
};

namespace {

using WallClock = std::chrono::steady_clock;

constexpr auto TitleInterval    = std::chrono::milliseconds(50);
constexpr auto WatchInterval    = std::chrono::milliseconds(500);
constexpr auto NoteTime         = std::chrono::seconds(3);
constexpr auto ProgressInterval = std::chrono::milliseconds(200);
constexpr auto PreviewInterval  = std::chrono::milliseconds(250);
constexpr int64_t MostBehind = 30; // frames the drawing may fall behind the sound before it runs them undrawn
constexpr int32_t RowsAKey   = 8;  // rows Up and Down move
constexpr int32_t NotesShown = 6;

struct Note {
    std::string text;
    WallClock::time_point until;
};

struct Bench {
    WorkbenchOptions options;
    PlatformWindow* window = nullptr;
    std::vector<uint8_t> pristine;      // the song as read, for the plan and the next reading
    std::vector<uint8_t> playing;       // the copy the show's player decodes and plays
    std::unique_ptr<ModulePlayer> show; // the show's player (on the heap: the record's defaults are not zero)
    bool device           = false;      // a sound device plays
    bool paused           = true;
    bool loopOrder        = false;
    bool ended            = false; // the end scene begins at the next frame
    bool nothing          = false; // nothing of the show is active at the frame shown
    SongPos shownAt       = {1, 0};
    int64_t rowFirstFrame = 0; // the first frame of the row shown
    std::deque<int64_t> keys;  // pressed and not yet applied, in order
    bool arriving = false;
    // What is drawn over the picture.
    bool help = false, timeline = false, prompt = false;
    std::string typed;
    std::vector<Note> notes;
    std::string error; // of the last reading of the sources, shown until one succeeds
    // The show source's records, when one is given: those the kept states hold, and the edited ones
    // drawn since a reading (null while none is), carrying the run-time state over.
    std::unique_ptr<LoadedShow> replayed, edited;
    std::vector<const SceneKind*> initialised; // the scene kinds whose init has run in this process
    bool songEdited = false;                   // the song read again since the last arrival
    // The song swapped in at a row boundary: the record its image was loaded into (for the swap's
    // tables), and the images of earlier songs, until nothing plays from them.
    std::unique_ptr<ModulePlayer> swapped;
    std::vector<std::vector<uint8_t>> formerImages;
    // The images of the songs read again unchanged, which the states kept may still play from.
    std::vector<std::vector<uint8_t>> keptImages;
    std::unique_ptr<SourceWatch> sources; // --watch over the source folders
    uint32_t muted               = 0;     // channels left out of the sound, bit c for channel c
    bool soloNext                = false; // S was pressed: the next digit solos
    bool progress                = false;
    ArrivalProgress lastProgress = {};
    std::string progressTo;
    WallClock::time_point arrivalBegan, lastShown, lastPreview, lastTitle, watchSince, fpsSince;
    bool redraw = true;
    OverlayView view;
    std::vector<TimelineBar> bars;
    int32_t lanes = 0;
    std::vector<int64_t> orderStarts;
    std::vector<int32_t> orderNumbers;
    std::string title, print, pendingPrint;
    int32_t fps = -1, framesCounted = 0;
};

Bench bench;

// Shift with a digit key, as queued.
constexpr int64_t ShiftedKey = int64_t{1} << 20;
constexpr int32_t MostMuted  = 8; // channels the digit keys reach

LoadedShow* liveShow() {
    return bench.edited ? bench.edited.get() : bench.replayed.get();
}

// The name the timeline gives a script entry.
std::string entryName(const ScriptEntry& entry) {
    if (LoadedShow* show = liveShow()) {
        return show->entryName(static_cast<size_t>(&entry - show->script()));
    }
    return ShowEntryName(entry);
}

// The kinds whose init takes its work buffers (run once in a process): the others only set their
// records up and run again for a record made anew.
bool initTakesBuffers(const SceneKind* kind) {
    return kind == &SceneBlobs || kind == &SceneField || kind == &SceneDots;
}

bool initialised(const SceneKind* kind) {
    for (const SceneKind* k : bench.initialised) {
        if (k == kind) {
            return true;
        }
    }
    return false;
}

// Runs the init of every kind of the script not yet initialised in this process, and when records is
// set, the inits that set records up for the others too.
void initScript(const ScriptEntry* script, bool records) {
    for (const ScriptEntry* entry = script; entry->kind != nullptr; ++entry) {
        if (!initialised(entry->kind)) {
            entry->kind->init(entry->params);
            bench.initialised.push_back(entry->kind);
        } else if (records && !initTakesBuffers(entry->kind)) {
            entry->kind->init(entry->params);
        }
    }
}

std::string positionText(SongPos p) {
    return std::to_string(p.order) + ":" + std::to_string(p.row);
}

void say(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", sdlProgramName(), what.c_str());
}

void note(const std::string& what) {
    say(what);
    bench.notes.push_back({what, WallClock::now() + NoteTime});
    if (bench.notes.size() > NotesShown) {
        bench.notes.erase(bench.notes.begin());
    }
    bench.redraw = true;
}

int64_t shownFrame() {
    return ArrivalFrame() > 0 ? ArrivalFrame() - 1 : 0;
}

// The script entries' spans on the plan, each in the first lane free along it; the orders' starts.
void planTimeline() {
    const ShowPlan& plan = ArrivalPlan();
    bench.bars.clear();
    bench.orderStarts.clear();
    bench.orderNumbers.clear();
    std::vector<int64_t> laneEnds;
    const SceneKind* kinds[16] = {};
    int32_t kindCount          = 0;
    for (const ScriptEntry* entry = ShowActiveScript(); entry->kind != nullptr; ++entry) {
        const int64_t first = PlanEntryStart(plan, *entry);
        if (first < 0) {
            continue;
        }
        int64_t last = first;
        while (last + 1 < PlanFrames(plan) && ScriptEntryActive(*entry, PlanPosition(plan, last + 1).order,
                                                                PlanPosition(plan, last + 1).row)) {
            ++last;
        }
        size_t lane = 0;
        while (lane < laneEnds.size() && laneEnds[lane] >= first) {
            ++lane;
        }
        if (lane == laneEnds.size()) {
            laneEnds.push_back(last);
        } else {
            laneEnds[lane] = last;
        }
        int32_t kind = 0;
        while (kind < kindCount && kinds[kind] != entry->kind) {
            ++kind;
        }
        if (kind == kindCount && kindCount < 16) {
            kinds[kindCount++] = entry->kind;
        }
        bench.bars.push_back({first, last, static_cast<int32_t>(lane), kind, entryName(*entry)});
    }
    bench.lanes = static_cast<int32_t>(laneEnds.size());
    for (int64_t k = 0; k < PlanFrames(plan); ++k) {
        const SongPos at = PlanPosition(plan, k);
        if (k == 0 || PlanPosition(plan, k - 1).order != at.order) {
            bench.orderStarts.push_back(k);
            bench.orderNumbers.push_back(at.order);
        }
    }
}

// The frames of the order held by L, when the plan has them.
void loopSpan(int64_t& first, int64_t& last) {
    first = last = -1;
    if (!bench.loopOrder) {
        return;
    }
    const ShowPlan& plan = ArrivalPlan();
    for (int64_t k = 0; k < PlanFrames(plan); ++k) {
        if (PlanPosition(plan, k).order == bench.shownAt.order) {
            first = first < 0 ? k : first;
            last  = k;
        }
    }
}

// "paused", "settling", "loop 9", "the end", "silent", those that hold, with or without the first.
std::string stateWords(bool withPaused = true) {
    std::string words = withPaused && !bench.arriving && bench.paused ? "paused" : "";
    const auto add    = [&](const std::string& word) { words += (words.empty() ? "" : " · ") + word; };
    if (!bench.arriving && ArrivalOnRoad() && !ArrivalExact()) {
        add("settling");
    }
    if (bench.loopOrder) {
        add("loop " + std::to_string(bench.shownAt.order));
    }
    if (bench.ended) {
        add("the end");
    }
    if (bench.edited || bench.songEdited) {
        add("edited: not replayed");
    }
    const int32_t channels = std::min<int32_t>(static_cast<int32_t>(bench.show->header.channelCount), 32);
    const uint32_t all     = channels >= 32 ? 0xFFFFFFFFu : (1u << channels) - 1;
    const uint32_t muted   = bench.muted & all;
    if (muted != 0 && __builtin_popcount(~muted & all) == 1) {
        add("solo " + std::to_string(__builtin_ctz(~muted & all) + 1));
    } else if (muted != 0) {
        std::string list = "mute";
        for (int32_t c = 0; c < channels; ++c) {
            if ((muted >> c) & 1) {
                list += " " + std::to_string(c + 1);
            }
        }
        add(list);
    }
    if (!bench.device) {
        add("silent");
    }
    return words;
}

void buildView() {
    OverlayView& v                  = bench.view;
    const WallClock::time_point now = WallClock::now();
    v.messages.clear();
    for (size_t i = 0; i < bench.notes.size();) {
        if (bench.notes[i].until <= now) {
            bench.notes.erase(bench.notes.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        v.messages.push_back(bench.notes[i].text);
        ++i;
    }
    v.error       = bench.error;
    v.state       = stateWords();
    v.empty       = bench.nothing && !bench.arriving;
    v.emptyReason = "nothing of the show is active at " + positionText(bench.shownAt) +
                    ": the show would end here (the song goes on)";
    v.progress = bench.progress;
    if (bench.progress) {
        const ArrivalProgress& p = bench.lastProgress;
        v.progressFrame          = p.frame;
        v.progressTarget         = p.target;
        const double elapsed     = std::chrono::duration<double>(now - bench.arrivalBegan).count();
        const double done        = static_cast<double>(p.frame - p.from);
        const double left = done > 0 ? elapsed * static_cast<double>(p.target + 1 - p.frame) / done : 0.0;
        char text[160];
        std::snprintf(
            text, sizeof text, "replaying to %s · %s · %.1f s left%s", bench.progressTo.c_str(),
            positionText(PlanPosition(ArrivalPlan(), p.frame < PlanFrames(ArrivalPlan()) ? p.frame : 0))
                .c_str(),
            left, p.drawing ? " · drawing the lead" : "");
        v.progressText = text;
    }
    v.help = bench.help;
    v.helpLines.clear();
    if (bench.help) {
        v.helpLines.push_back(std::string(sdlProgramName()) + " keys");
        for (const char* const* line = WorkbenchKeys; *line != nullptr; ++line) {
            v.helpLines.push_back(*line);
        }
    }
    v.prompt     = bench.prompt;
    v.promptText = bench.typed;
    v.timeline   = bench.timeline;
    if (bench.timeline) {
        v.frames       = PlanFrames(ArrivalPlan());
        v.playhead     = bench.progress ? bench.lastProgress.frame : shownFrame();
        v.orderStarts  = bench.orderStarts;
        v.orderNumbers = bench.orderNumbers;
        v.bars         = bench.bars;
        v.lanes        = bench.lanes;
        loopSpan(v.loopFirst, v.loopLast);
        v.marks.clear();
        for (const ArrivalMark& m : ArrivalMarks()) {
            v.marks.push_back({m.frame, m.picture, m.exact});
        }
    }
    v.frames = PlanFrames(ArrivalPlan());
}

void overlayHook(int32_t width, int32_t height) {
    DrawOverlay(bench.view, width, height);
}

void present() {
    buildView();
    PlatformSwapBuffers(bench.window);
    bench.lastShown = WallClock::now();
    bench.redraw    = false;
}

void setTitle(const std::string& title, bool now) {
    const WallClock::time_point time = WallClock::now();
    if (title == bench.title || (!now && time - bench.lastTitle < TitleInterval)) {
        return;
    }
    bench.title     = title;
    bench.lastTitle = time;
    PlatformSetTitle(bench.window, title.c_str());
}

// "qelv 9:41 · 60 fps · 83.350 s", or "paused" for the frames a second, then the state words.
void showWhere(bool now = false) {
    if (bench.arriving) {
        return;
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f s",
                  static_cast<double>(shownFrame()) / static_cast<double>(ShowStepDefaultFps));
    std::string title = "qelv " + positionText(bench.shownAt);
    if (bench.paused) {
        title += " · paused";
    } else if (bench.fps >= 0) {
        title += " · " + std::to_string(bench.fps) + " fps";
    }
    title += std::string(" · ") + seconds;
    const std::string words = stateWords(false);
    if (!words.empty()) {
        title += " · " + words;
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

// One frame of the show, drawn (or run undrawn); false when the show ends there.
bool stepShow(bool draw) {
    PlayerUse(bench.show.get());
    const SongPos at             = ShowStepPosition();
    const ArrivalStepped stepped = ArrivalStep(draw);
    if (stepped == ArrivalStepped::ShowEnds) {
        if (!bench.ended) {
            bench.ended = true;
            note("the show ends here, at " + positionText(at) + " (its end scene): go back to see more");
        }
        return false;
    }
    if (at.order != bench.shownAt.order || at.row != bench.shownAt.row) {
        bench.rowFirstFrame = shownFrame();
    }
    bench.shownAt         = at;
    const bool nothingNow = stepped == ArrivalStepped::NothingActive;
    if (nothingNow && !bench.nothing) {
        say("nothing of the show is active at " + positionText(at) +
            ": the show would end here (the song goes on)");
    }
    bench.nothing = nothingNow;
    return true;
}

void handleMessages() {
    while (PlatformMessageWaiting()) {
        if (!PlatformDispatchMessage()) {
            PlatformExit(0);
        }
    }
}

bool isMove(int64_t key) {
    switch (key) {
    case PlatformKeyLeft:
    case PlatformKeyRight:
    case PlatformKeyHome:
    case PlatformKeyPageUp:
    case PlatformKeyPageDown:
    case PlatformKeyArrowUp:
    case PlatformKeyArrowDown:
        return !bench.prompt;
    case PlatformKeyComma:
        return !bench.prompt && bench.paused;
    default:
        return false;
    }
}

Move moveFor(int64_t key, int64_t from) {
    const ShowPlan& plan = ArrivalPlan();
    switch (key) {
    case PlatformKeyLeft:
        return MoveOrders(plan, from, -1);
    case PlatformKeyRight:
        return MoveOrders(plan, from, 1);
    case PlatformKeyHome:
        return MoveOrderStart(plan, from);
    case PlatformKeyPageUp:
        return MoveEntry(plan, from, true);
    case PlatformKeyPageDown:
        return MoveEntry(plan, from, false);
    case PlatformKeyArrowUp:
        return MoveRows(plan, from, -RowsAKey);
    case PlatformKeyArrowDown:
        return MoveRows(plan, from, RowsAKey);
    case PlatformKeyComma:
        return from > 0 ? Move{from - 1, {}} : Move{-1, "the show's first frame"};
    default:
        return {};
    }
}

// The frame the moving keys at the front of the queue lead to, from the frame `from`.
int64_t followMoves(int64_t from) {
    while (!bench.keys.empty() && isMove(bench.keys.front())) {
        const Move move = moveFor(bench.keys.front(), from);
        bench.keys.pop_front();
        if (move.frame >= 0) {
            from = move.frame;
        } else {
            note(move.why);
        }
    }
    return from;
}

bool arrivalPoll(ArrivalProgress& progress) {
    SoundPump(); // what the device has played is silenced behind it
    handleMessages();
    bench.lastProgress = progress;
    if (!bench.keys.empty() && isMove(bench.keys.front())) {
        return false; // the jump goes on from its target to where the keys lead
    }
    const WallClock::time_point now = WallClock::now();
    if (!progress.drawing && now - bench.lastPreview >= PreviewInterval) {
        progress.drawNext = true; // a picture of the replay, a few times a second
        bench.lastPreview = now;
    }
    if (now - bench.lastShown >= ProgressInterval) {
        bench.progress = true;
        present();
    }
    const int64_t frames = PlanFrames(ArrivalPlan());
    const int64_t at     = progress.frame < frames ? progress.frame : frames - 1;
    setTitle("qelv · replaying to " + bench.progressTo + " · " +
                 positionText(PlanPosition(ArrivalPlan(), at)) + " · " +
                 std::to_string(
                     100 * (progress.frame - progress.from) /
                     (progress.target + 1 - progress.from > 0 ? progress.target + 1 - progress.from : 1)) +
                 "%",
             false);
    return true;
}

void startSound(bool seamless) {
    SoundPlayFrom(ArrivalFrame(), *bench.show, seamless, ArrivalPendingSwap());
    bench.fps           = -1;
    bench.framesCounted = 0;
    bench.fpsSince      = WallClock::now();
}

// Draws the frames whose sound was cut at `cut` to their end, so that the show stands at cut.
void drawUpTo(int64_t cut) {
    while (ArrivalFrame() < cut && stepShow(true)) {
    }
}

void pause() {
    drawUpTo(SoundCut());
    bench.paused = true;
}

void resume() {
    if (bench.ended) {
        note("the show ends here: go back first");
        return;
    }
    bench.paused = false;
    startSound(false);
}

// The edited show made the one an arrival replays: the states kept of the records before it go (they
// are stale), and the first frame is kept anew with records of the edited source as the show's init
// pass leaves them.
void replayEdited() {
    ShowUseScript(bench.replayed->script());
    ArrivalShowChanged([] {
        auto next = std::make_unique<LoadedShow>();
        next->load(bench.edited->source());
        ShowUseScript(next->script());
        initScript(next->script(), true);
        bench.replayed = std::move(next);
    });
    bench.edited.reset();
}

// Jumps to a frame of the plan (on from wherever the keys pressed meanwhile lead), then plays on
// or stands as before.
void goTo(int64_t target) {
    const bool wasPlaying = !bench.paused;
    if (wasPlaying) {
        SoundStop();
    }
    if (bench.edited) {
        replayEdited();
        planTimeline();
    }
    bench.songEdited                  = false; // the arrival replays the song in use
    bench.arriving                    = true;
    bench.arrivalBegan                = WallClock::now();
    const WallClock::time_point began = bench.arrivalBegan;
    for (;;) {
        bench.progressTo   = positionText(PlanPosition(ArrivalPlan(), target));
        bench.lastProgress = {ArrivalFrame(), ArrivalFrame(), target, false, false};
        if (ArriveAt(target, ArrivalMode::Fast, arrivalPoll)) {
            break;
        }
        target = followMoves(target);
    }
    bench.arriving      = false;
    bench.progress      = false;
    bench.ended         = false;
    bench.nothing       = false;
    bench.shownAt       = PlanPosition(ArrivalPlan(), target);
    bench.rowFirstFrame = PlanRowStart(ArrivalPlan(), target);
    const double took   = std::chrono::duration<double>(WallClock::now() - began).count();
    char told[160];
    std::snprintf(told, sizeof told, "arrived at %s (frame %lld) in %.2f s%s",
                  positionText(bench.shownAt).c_str(), static_cast<long long>(target), took,
                  ArrivalExact() ? "" : ", settling");
    say(told);
    bench.paused = true;
    if (wasPlaying) {
        resume();
    }
    present();
    showWhere(true);
}

// L: the music held in its order, or let go, from the first frame not yet on its way out.
void toggleLoop() {
    bench.loopOrder = !bench.loopOrder;
    if (!bench.paused) {
        drawUpTo(SoundCut());
    }
    PlayerUse(bench.show.get());
    PlayerLoopOrder(bench.loopOrder);
    if (!bench.paused) {
        startSound(true);
    }
    note(bench.loopOrder ? "the music is held in order " + std::to_string(bench.shownAt.order)
                         : "the music goes on from its order");
}

// Where the show's player lands after the swap due: a copy stepped silently past it, one frame on.
SongPos afterSwap() {
    ModulePlayer* const inUse = activePlayer;
    const auto copy           = std::make_unique<ModulePlayer>(*bench.show);
    RowSwap swap              = ArrivalPendingSwap();
    PlayerUse(copy.get());
    ShowSteps steps; // the clock is not this one's
    for (steps.frame = ArrivalFrame(); swap.frame >= 0 && steps.frame < ArrivalFrame() + 3600;
         ++steps.frame) {
        MixFrameSwapping(steps, nullptr, swap);
    }
    const SongPos at = SongPosUnpack(PlayerPosition());
    PlayerUse(inUse);
    return at;
}

// The song read again put under the show at the first row boundary not yet heard: the sound queued
// before it plays on, the rows after it are the new song's, the notes ringing go on. An order list
// that now ends before the order playing goes on from its last order instead. Returns what to say.
std::string swapSong(std::vector<uint8_t> image) {
    // The earlier songs' images no one plays from any more.
    for (size_t i = 0; i < bench.formerImages.size();) {
        if (ArrivalPendingSwap().frame < 0 && !SongImageInUse(*bench.show, bench.formerImages[i])) {
            bench.formerImages.erase(bench.formerImages.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    const bool wasPlaying = !bench.paused;
    const SongPos at      = bench.shownAt;
    // An unchanged song is swapped in all the same, but the states kept and the plan stay good: the
    // images they play from are kept.
    const bool unchanged = image == bench.pristine;
    // The new song at the show's first frame, for the plan and the arrivals.
    std::vector<uint8_t> decoded = image;
    auto fresh                   = std::make_unique<ModulePlayer>();
    PlayerLoad(decoded.data(), static_cast<uint32_t>(decoded.size()), fresh.get());
    PlayerUse(fresh.get());
    PlayerStart(ShowFirstOrder);
    if (!unchanged) {
        ArrivalSongChanged();
        planTimeline();
        for (std::vector<uint8_t>& kept : bench.keptImages) {
            bench.formerImages.push_back(std::move(kept));
        }
        bench.keptImages.clear();
    }
    PlayerUse(bench.show.get());
    std::string said;
    const int32_t orders = static_cast<int32_t>(fresh->header.orderCount);
    if (at.order >= orders) {
        // No next row of this order: the song from the start of its last one, anew.
        if (wasPlaying) {
            drawUpTo(SoundCut());
        }
        const SongPos from = {orders - 1, 0};
        *bench.show        = *fresh;
        PlayerUse(bench.show.get());
        PlayerStartAt(from.order, from.row);
        PlayerLoopOrder(bench.loopOrder);
        ArrivalSwapSong({});
        if (wasPlaying) {
            startSound(true);
        }
        said = "playing from " + positionText(SongPosUnpack(PlayerPosition())) +
               "; its order list ends before order " + std::to_string(at.order) +
               ", so it goes on from order " + std::to_string(from.order);
    } else {
        int64_t from = -1;
        if (wasPlaying && ArrivalPendingSwap().frame < 0) {
            from = SoundSwapSong(fresh.get()); // the queue after the frames sent is mixed again
        }
        if (from < 0) {
            // Paused, or an earlier swap still due: the sound goes on from the show's player.
            if (wasPlaying) {
                drawUpTo(SoundCut());
            }
            from = ArrivalFrame();
            ArrivalSwapSong({from, fresh.get()});
            if (wasPlaying) {
                startSound(true);
            }
        } else {
            ArrivalSwapSong({from, fresh.get()});
        }
        said = "playing from " + positionText(afterSwap());
    }
    (unchanged ? bench.keptImages : bench.formerImages).push_back(std::move(bench.playing));
    bench.playing    = std::move(decoded);
    bench.swapped    = std::move(fresh);
    bench.pristine   = std::move(image);
    bench.songEdited = bench.songEdited || !unchanged;
    return said;
}

// The show read again drawn from the next frame on, each record's run-time state carried over (a
// kind new to the process initialised), off the capture's road until the next arrival.
void editShow(const ShowSource& source) {
    auto next = std::make_unique<LoadedShow>();
    next->load(source);
    next->carryFrom(*liveShow());
    ShowUseScript(next->script());
    initScript(next->script(), false);
    bench.edited = std::move(next);
    ArrivalScriptEdited();
    planTimeline();
    if (bench.paused && !bench.ended) {
        stepShow(true); // the edit seen at once, in the next frame
    }
}

// Whether two readings of a show source make the same show: the same C++ written from them.
bool sameShow(const ShowSource& a, const ShowSource& b) {
    const std::vector<ShowCppFile> x = WriteShowCpp(a), y = WriteShowCpp(b);
    if (x.size() != y.size()) {
        return false;
    }
    for (size_t i = 0; i < x.size(); ++i) {
        if (x[i].name != y[i].name || x[i].text != y[i].text) {
            return false;
        }
    }
    return true;
}

// R (and --watch): the song and the show source read again. The song is played from the next row
// (swapSong), the show drawn from the next frame (editShow). A source that does not build or load
// keeps the old one going, its error in the picture and on stderr.
void reload() {
    const bool songSource = bench.options.song.origin != SongOrigin::BuiltIn;
    const bool showSource = !bench.options.show.empty();
    if (!songSource && !showSource) {
        note("the built-in song and show have no source to read again");
        return;
    }
    std::vector<std::string> errors;
    std::vector<uint8_t> image;
    bool songRead = false;
    if (songSource) {
        std::string error;
        if (!ReadWorkbenchSong(bench.options.song, image, error)) {
            errors.push_back(error);
            say(error + " (the song plays on as it was)");
        } else if (const char* reason = CheckModuleImage(image.data(), static_cast<uint32_t>(image.size()))) {
            errors.push_back(bench.options.song.path + ": not a playable song image: " + reason);
            say(errors.back() + " (the song plays on as it was)");
        } else {
            songRead = true;
        }
    }
    ShowSource source;
    bool showRead = false;
    if (showSource) {
        std::string error;
        if (ReadWorkbenchShow(bench.options.show, songRead ? image : bench.pristine, source, error)) {
            showRead = true;
        } else {
            errors.push_back(error);
            say(error + " (the show goes on as it was)");
        }
    }
    bench.error.clear();
    for (const std::string& error : errors) {
        bench.error += (bench.error.empty() ? "" : "; ") + error;
    }
    bench.redraw     = true;
    const SongPos at = bench.shownAt;
    if (songRead) {
        const std::string playing = swapSong(std::move(image));
        note("read " + bench.options.song.path + " again at " + positionText(at) + ", " + playing);
    }
    if (showRead && sameShow(source, liveShow()->source())) {
        note("read " + bench.options.show + " again: unchanged");
    } else if (showRead) {
        editShow(source);
        note("read " + bench.options.show + " again at " + positionText(at) + ": drawn from the next frame");
    }
}

// --watch: reads the sources again once their files have changed and stayed so for one look (a song
// image file by its own fingerprint).
void watch() {
    if (!bench.options.watch) {
        return;
    }
    if (bench.sources && bench.sources->changed()) {
        reload();
        return;
    }
    const WallClock::time_point now = WallClock::now();
    if (bench.options.song.origin != SongOrigin::Image || now - bench.watchSince < WatchInterval) {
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

// P: the picture as a PNG file named by its position, in the folder the workbench was started in.
void screenshot() {
    const int64_t within   = shownFrame() - bench.rowFirstFrame;
    const std::string name = "qelv-" + std::to_string(bench.shownAt.order) + "-" +
                             std::to_string(bench.shownAt.row) + "-" + std::to_string(within) + ".png";
    char folder[PATH_MAX];
    const std::string where =
        getcwd(folder, sizeof folder) != nullptr ? std::string(folder) + "/" + name : name;
    OutputFile out;
    std::string error;
    if (!OutputOpen(out, name, error)) {
        note(error);
        return;
    }
    if (!headlessWritePng(out.writing.c_str())) {
        OutputAbandon(out);
        note(name + ": cannot be written");
        return;
    }
    if (!OutputCommit(out, error)) {
        note(error);
        return;
    }
    note("wrote " + where);
}

// The channels left out of the sound from the first frame not yet heard on.
void mute(uint32_t channels, const std::string& said) {
    bench.muted = channels;
    SoundMuteChannels(channels);
    note(said);
}

// A digit key: 1 to 8 leave a channel out or take it back, with Shift (or after S) play it alone or,
// alone already, every channel again; 0 every channel.
void channelKey(int64_t key) {
    const bool solo        = (key & ShiftedKey) != 0 || bench.soloNext;
    const int32_t digit    = static_cast<int32_t>((key & ~ShiftedKey) - '0');
    bench.soloNext         = false;
    const int32_t channels = std::min<int32_t>(static_cast<int32_t>(bench.show->header.channelCount), 32);
    const uint32_t all     = channels >= 32 ? 0xFFFFFFFFu : (1u << channels) - 1;
    if (digit == 0) {
        mute(0, "every channel");
        return;
    }
    if (digit > channels || digit > MostMuted) {
        note("the song has channels 1 to " + std::to_string(std::min(channels, MostMuted)));
        return;
    }
    const uint32_t bit = 1u << (digit - 1);
    if (solo) {
        const uint32_t alone = all & ~bit;
        if ((bench.muted & all) == alone) {
            mute(0, "every channel");
        } else {
            mute(alone, "channel " + std::to_string(digit) + " alone");
        }
        return;
    }
    const uint32_t muted = bench.muted ^ bit;
    mute(muted, ((muted & bit) != 0 ? "muted channel " : "unmuted channel ") + std::to_string(digit));
}

// Enter: an arrival at the frame shown, for the edited show and song, from the first frame.
void replayHere() {
    if (!bench.edited && !bench.songEdited) {
        note("nothing edited since the last replay");
        return;
    }
    int64_t target = shownFrame();
    if (bench.songEdited) {
        // The song's rows may fall on other frames now: the same frame of the same row, as far as it
        // reaches.
        const ShowPlan& plan = ArrivalPlan();
        const int64_t row    = PlanFrameAt(plan, bench.shownAt);
        if (row < 0) {
            note("the edited show never reaches " + positionText(bench.shownAt));
            return;
        }
        target = row;
        for (int64_t within = shownFrame() - bench.rowFirstFrame; within > 0; --within) {
            if (target + 1 >= PlanFrames(plan) ||
                PlanPosition(plan, target + 1).order != bench.shownAt.order ||
                PlanPosition(plan, target + 1).row != bench.shownAt.row) {
                break;
            }
            ++target;
        }
    }
    goTo(target);
}

// A key of the G prompt.
void promptKey(int64_t key) {
    key &= ~ShiftedKey;
    if (key >= '0' && key <= '9') {
        bench.typed += static_cast<char>(key);
    } else if (key == PlatformKeySemicolon || key == PlatformKeyPeriod) {
        bench.typed += ':';
    } else if (key == PlatformKeyBackspace && !bench.typed.empty()) {
        bench.typed.pop_back();
    } else if (key == PlatformKeyEscape) {
        bench.prompt = false;
    } else if (key == PlatformKeyReturn) {
        bench.prompt    = false;
        const Move move = MoveTo(ArrivalPlan(), bench.typed);
        if (move.frame < 0) {
            note(move.why);
        } else {
            goTo(move.frame);
        }
    }
    bench.redraw = true;
}

// The keys waiting, in order.
void applyKeys() {
    while (!bench.keys.empty()) {
        const int64_t key = bench.keys.front();
        if (isMove(key)) {
            const int64_t target = followMoves(shownFrame());
            if (target != shownFrame() || key == PlatformKeyHome) {
                goTo(target);
            }
            continue;
        }
        bench.keys.pop_front();
        if (bench.prompt) {
            promptKey(key);
            continue;
        }
        if ((key & ~ShiftedKey) >= '0' && (key & ~ShiftedKey) <= '9') {
            channelKey(key);
            bench.redraw = true;
            continue;
        }
        if (key != 'S') {
            bench.soloNext = false;
        }
        switch (key) {
        case 'S':
            bench.soloNext = true;
            note("S: which channel alone (1 to " +
                 std::to_string(
                     std::min<int32_t>(static_cast<int32_t>(bench.show->header.channelCount), MostMuted)) +
                 ")?");
            break;
        case PlatformKeyReturn:
            replayHere();
            break;
        case PlatformKeySpace:
            bench.paused ? resume() : pause();
            break;
        case PlatformKeyPeriod:
            if (bench.paused && stepShow(true)) {
                bench.redraw = true;
            }
            break;
        case 'L':
            toggleLoop();
            break;
        case 'R':
            reload();
            break;
        case 'P':
            screenshot();
            break;
        case 'G':
            bench.prompt = true;
            bench.typed.clear();
            break;
        case 'H':
        case PlatformKeyF1:
            bench.help = !bench.help;
            break;
        case PlatformKeyTab:
            bench.timeline = !bench.timeline;
            break;
        default:
            break;
        }
        bench.redraw = true;
    }
}

// While paused: the exact replay stops as soon as a key comes.
bool idlePoll(ArrivalProgress&) {
    SoundPump();
    handleMessages();
    const WallClock::time_point now = WallClock::now();
    if (now - bench.lastShown >= std::chrono::milliseconds(500)) {
        present(); // notes come and go meanwhile
    }
    return bench.keys.empty();
}

int64_t benchProc(PlatformWindow* window, PlatformMessage message, int64_t key, int64_t repeat) {
    if (message == PlatformDestroy) {
        SoundClose();
        PlatformExit(0);
    }
    if (message == PlatformSize) {
        bench.redraw = true;
        return ShowWindowProc(window, message, key, repeat);
    }
    if (message != PlatformKeyDown) {
        return ShowWindowProc(window, message, key, repeat);
    }
    if (key == PlatformKeyEscape && !bench.prompt) {
        return ShowWindowProc(window, message, key, repeat); // ends, even during a jump
    }
    const bool repeats = key == PlatformKeyPeriod || key == PlatformKeyComma || key == PlatformKeyArrowUp ||
                         key == PlatformKeyArrowDown || bench.prompt;
    if (repeat == 0 || repeats) {
        bench.keys.push_back(key >= '0' && key <= '9' && sdlKeyShifted() ? key | ShiftedKey : key);
    }
    return 0;
}

const ArrivalContexts Contexts = {sdlFreshSecondContext, [] { sdlUseContext(false); },
                                  [] { sdlUseContext(true); }};

[[noreturn]] void run(int64_t start) {
    bench.paused = true;
    goTo(start);
    if (!bench.options.paused) {
        resume();
        showWhere(true);
    }
    for (;;) {
        handleMessages();
        applyKeys();
        watch();
        const bool notesDue = !bench.notes.empty() && bench.notes.front().until <= WallClock::now();
        if (!bench.paused) {
            SoundPump();
            bool drew           = false;
            const int64_t heard = SoundHeardFrame();
            while (ArrivalFrame() <= heard && bench.keys.empty()) {
                if (!stepShow(heard - ArrivalFrame() <= MostBehind)) {
                    pause();
                    break;
                }
                drew = true;
                countFrame();
                SoundPump();
            }
            if (drew || bench.redraw || notesDue) {
                present();
            } else {
                PlatformSleep(1);
            }
        } else {
            if (ArrivalOnRoad() && !ArrivalExact() && bench.keys.empty()) {
                if (ArrivalCatchUp(idlePoll)) {
                    say("the picture is the capture tool's now");
                    bench.redraw = true;
                }
            }
            if (bench.redraw || notesDue) {
                present();
            }
            SoundPump(); // the sound before the cut plays out, and is silenced behind the cursor
            PlatformSleep(5);
        }
        showWhere();
    }
}

} // namespace

bool ReadWorkbenchShow(const std::string& folder, const std::vector<uint8_t>& image, ShowSource& source,
                       std::string& error) {
    SongShape shape;
    if (!SongShapeOf(image, shape, error)) {
        error = "the song's shape cannot be read: " + error;
        return false;
    }
    return ReadShowSource(folder, shape, source, error);
}

bool CheckWorkbenchStart(const std::vector<uint8_t>& image, SongPos from, const ShowSource* show,
                         std::string& error) {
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
    if (show != nullptr) {
        for (const ScriptSource& entry : show->script) {
            if (entry.kind == "end" && !SongPosBefore(from, entry.start) && !SongPosBefore(entry.end, from)) {
                error = at + " is where the show ends (its end scene, " + entry.place.file + ":" +
                        std::to_string(entry.place.line) + ")";
                return false;
            }
        }
        return true;
    }
    for (const ScriptEntry* entry = ShowScript; entry->kind != nullptr; ++entry) {
        if (entry->kind == &SceneEnd && ScriptEntryActive(*entry, from.order, from.row)) {
            error = at + " is where the show ends (its end scene)";
            return false;
        }
    }
    return true;
}

int WorkbenchMain(const WorkbenchOptions& options, std::vector<uint8_t> image, const ShowSource* show) {
    bench.options  = options;
    bench.show     = std::make_unique<ModulePlayer>();
    bench.pristine = image;
    bench.playing  = std::move(image);
    if (show != nullptr) {
        bench.replayed = std::make_unique<LoadedShow>();
        bench.replayed->load(*show);
        ShowUseScript(bench.replayed->script()); // the window's creation runs its init pass
    }

    // The show's start-up, on the stepped clock: the frames are the capture tool's.
    PlatformClockUseSteps();
    PlatformHideCursor();
    if (!PlatformRegisterClass("qelv", benchProc)) {
        return 1;
    }
    sdlKeepPictureSize();
    sdlSetOverlay(overlayHook);
    bench.window = PlatformCreateWindow("qelv", "qelv", 640, 480, false);
    if (bench.window == nullptr) {
        say("no window could be made");
        return 1;
    }
    for (const ScriptEntry* entry = ShowActiveScript(); entry->kind != nullptr; ++entry) {
        if (!initialised(entry->kind)) {
            bench.initialised.push_back(entry->kind); // by ShowInit
        }
    }
    PlayerLoad(bench.playing.data(), static_cast<uint32_t>(bench.playing.size()), bench.show.get());
    PlayerStart(ShowFirstOrder);
    if (!ArrivalBegin(sdlGlLookUp, options.keptMegabytes << 20, &Contexts)) {
        say("the GL context cannot copy the picture: every jump replays from the show's start");
    }
    planTimeline();
    bench.device = SoundOpen(bench.window);
    if (!bench.device) {
        bench.notes.push_back({"no sound device: the show runs silently", WallClock::now() + 3 * NoteTime});
        say("no sound device: the show runs silently");
    }
    bench.print = bench.pendingPrint = SongFingerprint(bench.options.song);
    std::vector<std::string> folders;
    if (bench.options.song.origin == SongOrigin::Folder) {
        folders.push_back(bench.options.song.path);
    }
    if (!bench.options.show.empty()) {
        folders.push_back(bench.options.show);
    }
    if (bench.options.watch && !folders.empty()) {
        bench.sources = std::make_unique<SourceWatch>(folders, WatchInterval);
    }
    PlatformShowWindow(bench.window);

    const int64_t start = PlanFrameAt(ArrivalPlan(), options.from);
    if (start < 0) {
        say("the show never reaches " + positionText(options.from));
        return 1;
    }
    const SongPos at = PlanPosition(ArrivalPlan(), start);
    if (at.order != options.from.order || at.row != options.from.row) {
        say("the song never plays " + positionText(options.from) + ": starting at " + positionText(at) +
            ", the first position after it");
    }
    run(start);
}
