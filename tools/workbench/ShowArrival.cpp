// The arrival: the show's stepping, the states kept along the capture's road, the choice of the
// road to a frame (exact from a kept state, or fast through frames run with the rasterizer off) and
// the exact replay that catches a settling picture up, in a GL context of its own.
#include "tools/workbench/ShowArrival.h"

#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "runtime/ShowDispatch.h"
#include "runtime/ShowStep.h"
#include "scenes/SceneClear.h"
#include "scenes/SceneEnd.h"
#include "tools/workbench/PictureKeep.h"
#include "tools/workbench/ShowState.h"

#include "platform/gl/GlHeaders.h"
#include <GL/glext.h>

#include <chrono>
#include <memory>

namespace {

using WallClock = std::chrono::steady_clock;

// What a frame costs, relative: drawn, or run with the rasterizer off (the blob frames: about 8 ms
// drawn, 2.2 to 2.5 ms not).
constexpr int64_t DrawCost    = 4;
constexpr int64_t DiscardCost = 1;
// An exact road is taken when it costs no more than this many drawn frames beyond the fast one: the
// fast road draws its whole lead anyway, and an exact frame is worth half a lead more (the kept
// pictures near the target may have been given up to the memory budget).
constexpr int64_t ExactPreference = ArrivalLead / 2;
// The level (of 255) that the fading quads never take the picture below where anything was drawn:
// the picture's fill before the lead of a fast arrival.
constexpr int32_t FloorLevel = 4;
// Bytes of the states kept without their pictures, at most.
constexpr int64_t StateBudgetBytes = int64_t{256} << 20;
// The contexts' numbers for PictureKeep.
constexpr int32_t ShowContext   = 0;
constexpr int32_t ReplayContext = 1;

// One kept state of the show, before drawing frame.
struct Kept {
    int64_t frame = 0;
    std::unique_ptr<ShowStateCopy> state;
    std::unique_ptr<ModulePlayer> player;
    KeptPicture picture;     // none for a state alone
    bool exact      = false; // the picture is the capture's (or none is needed: the frame clears)
    bool orderStart = false; // the frame is an order's first
    uint32_t run    = 0;     // the drawn stretch it was kept in (see Arrival::run)
};

// Where the show stands besides its state: the flags that go with a timeline.
struct Standing {
    bool exact;
    bool onRoad;
    bool pictureUnknown;
    uint32_t run;
};

struct Arrival {
    ShowSteps steps;
    ModulePlayer* player = nullptr; // the show's own player record
    ShowPlan plan;
    std::vector<bool> orderStarts;       // by frame of the plan
    std::vector<Kept> kept;              // by frame, one a frame
    int64_t budget                  = 0; // bytes of pictures
    const ArrivalContexts* contexts = nullptr;
    bool exact                      = false; // the picture is the capture's
    bool onRoad                     = false; // every frame since the last arrival as the plan has it
    bool pictureUnknown             = false; // frames ran with the rasterizer off since the last drawn one
    // Stretches of frames drawn one after another: a new one begins at every arrival and after every
    // frame run with the rasterizer off, so that two states of one stretch have every frame between
    // them drawn.
    uint32_t runs = 0; // stretches begun
    uint32_t run  = 0; // the current one
    // The exact replay: its state, its own picture and whether it is under way.
    Kept live; // the show's state while the replay runs
    Kept job;  // the replay's, between two runs of it
    bool jobActive = false;
    KeptPicture replayPicture;  // drawn into by the replay in its own context
    ArrivalPoll poll = nullptr; // the caller's, while the replay runs
    std::vector<uint8_t> compared[2];
    RowSwap swap; // the show's player's, not yet made
};

Arrival arrival;

bool activeKind(const SceneKind& kind, SongPos at) {
    for (const ScriptEntry* entry = ShowActiveScript(); entry->kind != nullptr; ++entry) {
        if (entry->kind == &kind && ScriptEntryActive(*entry, at.order, at.row)) {
            return true;
        }
    }
    return false;
}

void plan() {
    // Planned from the player as it stands at the show's first frame.
    arrival.plan         = PlanShow(*arrival.kept.front().player);
    const int64_t frames = PlanFrames(arrival.plan);
    arrival.orderStarts.assign(static_cast<size_t>(frames), false);
    for (int64_t k = 0; k < frames; ++k) {
        const SongPos at = PlanPosition(arrival.plan, k);
        arrival.orderStarts[static_cast<size_t>(k)] =
            at.row == 0 && (k == 0 || PlanPosition(arrival.plan, k - 1).order != at.order);
    }
}

bool orderStart(int64_t frame) {
    return frame >= 0 && frame < static_cast<int64_t>(arrival.orderStarts.size()) &&
           arrival.orderStarts[static_cast<size_t>(frame)];
}

uint32_t newRun() {
    return arrival.run = ++arrival.runs;
}

Standing standing() {
    return {arrival.exact, arrival.onRoad, arrival.pictureUnknown, arrival.run};
}

void stand(const Standing& s) {
    arrival.exact          = s.exact;
    arrival.onRoad         = s.onRoad;
    arrival.pictureUnknown = s.pictureUnknown;
    arrival.run            = s.run;
}

// 0 a state alone, 1 a settling picture, 2 an exact one.
int32_t rank(const Kept& k) {
    return k.exact ? 2 : k.picture.colour != 0 ? 1 : 0;
}

Kept* keptAt(int64_t frame) {
    for (Kept& k : arrival.kept) {
        if (k.frame == frame) {
            return &k;
        }
    }
    return nullptr;
}

// The show's state now into k: the GL state too when gl is set, the picture too when withPicture.
void keepInto(Kept& k, bool withPicture, bool gl = true) {
    if (!k.state) {
        k.state  = std::make_unique<ShowStateCopy>();
        k.player = std::make_unique<ModulePlayer>();
    }
    k.frame = arrival.steps.frame;
    KeepShowState(*k.state, k.frame, gl);
    *k.player    = *arrival.player;
    k.orderStart = orderStart(k.frame);
    k.run        = arrival.run;
    k.exact      = arrival.exact;
    if (withPicture && KeepPicture(k.picture)) {
        return;
    }
    DropPicture(k.picture);
    k.exact = k.exact && k.frame == 0; // the first frame clears the whole picture
}

// The show's state back as k kept it (its GL state too when gl is set; its picture when it has one).
void restoreFrom(Kept& k, bool gl = true) {
    RestoreShowState(*k.state, gl);
    *arrival.player = *k.player;
    PlayerUse(arrival.player);
    ShowStepTo(arrival.steps, k.frame);
    if (k.picture.colour != 0) {
        RestorePicture(k.picture);
    }
    arrival.exact          = k.exact;
    arrival.pictureUnknown = k.picture.colour == 0 && !k.exact;
    arrival.onRoad         = true;
    // Drawing on from a picture kept goes on with its stretch; a state kept alone begins a new one.
    arrival.run = arrival.pictureUnknown ? newRun() : k.run;
}

int64_t pictureBytes() {
    int64_t bytes = 0;
    for (const Kept& k : arrival.kept) {
        bytes += k.picture.colour != 0 ? KeptPictureBytes() : 0;
    }
    return bytes;
}

int64_t stateBytes() {
    int64_t bytes = 0;
    for (const Kept& k : arrival.kept) {
        bytes += ShowStateBytes(*k.state) + static_cast<int64_t>(sizeof(ModulePlayer));
    }
    return bytes;
}

// The kept state (with a picture, when pictures is set) whose neighbours of its sort stand closest
// together, order starts last; the show's first frame and the frame spare are never given up.
Kept* leastNeeded(bool pictures, int64_t spare) {
    Kept* least      = nullptr;
    int64_t leastGap = 0;
    for (size_t i = 1; i < arrival.kept.size(); ++i) {
        Kept& k = arrival.kept[i];
        if (k.frame == spare || (pictures && k.picture.colour == 0)) {
            continue;
        }
        int64_t before = 0, after = PlanFrames(arrival.plan);
        for (const Kept& other : arrival.kept) {
            if (pictures && other.picture.colour == 0) {
                continue;
            }
            if (other.frame < k.frame && other.frame > before) {
                before = other.frame;
            }
            if (other.frame > k.frame && other.frame < after) {
                after = other.frame;
            }
        }
        const int64_t gap = after - before;
        const bool better = least == nullptr || (least->orderStart && !k.orderStart) ||
                            (least->orderStart == k.orderStart && gap < leastGap);
        if (better) {
            least    = &k;
            leastGap = gap;
        }
    }
    return least;
}

void keepWithinBudget(int64_t added) {
    while (pictureBytes() > arrival.budget) {
        Kept* victim = leastNeeded(true, added);
        if (victim == nullptr) {
            break;
        }
        DropPicture(victim->picture);
        victim->exact = false;
    }
    while (stateBytes() > StateBudgetBytes) {
        Kept* victim = leastNeeded(false, added);
        if (victim == nullptr) {
            break;
        }
        DropPicture(victim->picture);
        arrival.kept.erase(arrival.kept.begin() + (victim - arrival.kept.data()));
    }
}

// The picture now and a kept one alike, colour and depth (a plain picture only).
bool sameAsKept(Kept& k) {
    return ReadPictureExactly(nullptr, arrival.compared[0]) &&
           ReadPictureExactly(&k.picture, arrival.compared[1]) && arrival.compared[0] == arrival.compared[1];
}

// A settling state of a run found alike the exact picture at its frame: it and every later one of
// its run are the capture's, and so is the show's picture if the show is still in that run.
void settled(uint32_t run, int64_t frame) {
    for (Kept& k : arrival.kept) {
        if (k.run == run && k.frame >= frame && k.picture.colour != 0) {
            k.exact = true;
        }
    }
    if (arrival.jobActive && arrival.live.run == run && arrival.live.frame >= frame) {
        arrival.live.exact = true;
    }
}

// After a step: the state kept when the frame is due one (an order's start, or every
// ArrivalKeepEvery frames) and nothing as good is kept for it yet.
void keepIfDue() {
    const int64_t frame = arrival.steps.frame;
    if (!arrival.onRoad || frame >= PlanFrames(arrival.plan) ||
        (frame % ArrivalKeepEvery != 0 && !orderStart(frame))) {
        return;
    }
    const bool withPicture = !arrival.pictureUnknown;
    const int32_t wanted   = arrival.exact && withPicture ? 2 : withPicture ? 1 : 0;
    Kept* k                = keptAt(frame);
    // One as good is kept unless it is a settling one of another stretch: the one of the show's own
    // stretch brings a step back to the very picture the show had.
    if (k != nullptr &&
        (rank(*k) > wanted || (rank(*k) == wanted && (wanted == 2 || k->run == arrival.run)))) {
        return;
    }
    if (k != nullptr && wanted == 2 && rank(*k) == 1 && sameAsKept(*k)) {
        settled(k->run, frame);
        return;
    }
    if (k == nullptr) {
        size_t at = 0;
        while (at < arrival.kept.size() && arrival.kept[at].frame < frame) {
            ++at;
        }
        k = &*arrival.kept.insert(arrival.kept.begin() + static_cast<std::ptrdiff_t>(at), Kept{});
    }
    keepInto(*k, withPicture);
    keepWithinBudget(frame);
}

// The latest kept state at or before frame whose picture is the capture's, or the show's own in the
// stretch it is drawing (the first frame's at least).
Kept& latestExact(int64_t frame) {
    Kept* best = &arrival.kept.front();
    for (Kept& k : arrival.kept) {
        const bool ownStretch = arrival.onRoad && k.run == arrival.run && k.picture.colour != 0;
        if (k.frame <= frame && (k.exact || ownStretch)) {
            best = &k;
        }
    }
    return *best;
}

// The latest kept state of any kind at or before frame.
Kept& latestState(int64_t frame) {
    Kept* best = &arrival.kept.front();
    for (Kept& k : arrival.kept) {
        if (k.frame <= frame) {
            best = &k;
        }
    }
    return *best;
}

// Steps from where the show stands to frame target (drawn), running the frames before firstDrawn
// with the rasterizer off; false when the poll stops it.
bool stepTo(int64_t target, int64_t firstDrawn, ArrivalPoll poll) {
    const int64_t from               = arrival.steps.frame;
    WallClock::time_point lastPolled = WallClock::now();
    bool shown                       = false; // a frame to be shown is asked for
    while (arrival.steps.frame <= target) {
        const bool lead = arrival.steps.frame >= firstDrawn;
        const bool draw = lead || shown;
        shown           = false;
        if (lead && arrival.pictureUnknown) {
            FillPicture(FloorLevel);
            arrival.pictureUnknown = false;
        }
        if (ArrivalStep(draw) == ArrivalStepped::ShowEnds) {
            return true;
        }
        const WallClock::time_point now = WallClock::now();
        if (poll != nullptr && now - lastPolled >= std::chrono::milliseconds(ArrivalPollMilliseconds)) {
            lastPolled               = now;
            ArrivalProgress progress = {arrival.steps.frame, from, target, arrival.steps.frame >= firstDrawn,
                                        false};
            if (!poll(progress)) {
                return false;
            }
            shown = progress.drawNext;
        }
    }
    return true;
}

void dropJob() {
    if (arrival.jobActive) {
        arrival.jobActive = false;
    }
}

// The replay's context, made anew for a replay from the first frame (or the show's own where the
// platform makes no other), with the replay's picture bound to draw into.
void useReplay(bool fresh) {
    const ArrivalContexts* c = arrival.contexts;
    if (c == nullptr) {
        return;
    }
    glFinish(); // what the show's context drew is there for the other one to read
    if (fresh && c->freshReplay()) {
        PictureKeepContext(ReplayContext, true);
        SetViewport(pictureWidth(), pictureHeight());
    } else {
        c->useReplay();
        PictureKeepContext(ReplayContext, false);
    }
    DrawIntoKept(arrival.replayPicture);
}

void useShow() {
    if (arrival.contexts != nullptr) {
        glFinish(); // likewise for what the replay drew
        arrival.contexts->useShow();
        PictureKeepContext(ShowContext, false);
    }
}

// The caller's poll, asked in the show's context (it may show a picture), then back to the replay.
bool pollFromReplay(ArrivalProgress& progress) {
    if (arrival.poll == nullptr) {
        return true;
    }
    useShow();
    const bool more = arrival.poll(progress);
    useReplay(false);
    return more;
}

} // namespace

bool ArrivalBegin(GlProcLoader load, int64_t budgetBytes, const ArrivalContexts* contexts) {
    const bool copies = PictureKeepStart(load);
    arrival.player    = activePlayer;
    arrival.budget    = budgetBytes;
    arrival.contexts  = contexts;
    ShowStepBegin(arrival.steps, ShowStepDefaultFps);
    arrival.kept.clear();
    arrival.kept.emplace_back();
    arrival.exact  = true; // the first frame clears the picture
    arrival.onRoad = true;
    newRun();
    keepInto(arrival.kept.front(), false);
    plan();
    return copies;
}

void ArrivalSongChanged() {
    Kept& first   = arrival.kept.front();
    *first.player = *activePlayer;
    for (size_t i = 1; i < arrival.kept.size(); ++i) {
        DropPicture(arrival.kept[i].picture);
    }
    arrival.kept.resize(1);
    dropJob();
    plan();
    ArrivalLeaveRoad();
}

void ArrivalSwapSong(const RowSwap& swap) {
    arrival.swap = swap;
}

const RowSwap& ArrivalPendingSwap() {
    return arrival.swap;
}

void ArrivalScriptEdited() {
    ArrivalLeaveRoad();
    plan();
}

void ArrivalShowChanged(const std::function<void()>& replace) {
    Kept& first = arrival.kept.front();
    restoreFrom(first);
    arrival.swap = {};
    replace();
    for (size_t i = 1; i < arrival.kept.size(); ++i) {
        DropPicture(arrival.kept[i].picture);
    }
    arrival.kept.resize(1);
    dropJob();
    arrival.exact  = true; // the first frame clears the picture
    arrival.onRoad = true;
    newRun();
    keepInto(first, false);
    plan();
}

const ShowPlan& ArrivalPlan() {
    return arrival.plan;
}

int64_t ArrivalFrame() {
    return arrival.steps.frame;
}

ArrivalStepped ArrivalStep(bool draw) {
    PlayerUse(arrival.player);
    const SongPos at = ShowStepPosition();
    if (activeKind(SceneEnd, at)) {
        return ArrivalStepped::ShowEnds;
    }
    const int64_t frame = arrival.steps.frame;
    if (arrival.onRoad && (frame >= PlanFrames(arrival.plan) ||
                           arrival.plan.positions[static_cast<size_t>(frame)] != SongPosPack(at))) {
        ArrivalLeaveRoad();
    }
    if (!draw) {
        glEnable(GL_RASTERIZER_DISCARD);
    }
    const int32_t drawn = ShowStepDraw(arrival.steps, at);
    if (!draw) {
        glDisable(GL_RASTERIZER_DISCARD);
        arrival.exact = false;
        if (!arrival.pictureUnknown) {
            newRun();
        }
        arrival.pictureUnknown = true;
    } else if (arrival.onRoad && activeKind(SceneClear, at)) {
        arrival.exact          = true; // the frame began with a clear of the whole picture
        arrival.pictureUnknown = false;
    }
    MixFrameSwapping(arrival.steps, nullptr, arrival.swap);
    ShowStepNext(arrival.steps);
    keepIfDue();
    return drawn == 0 ? ArrivalStepped::NothingActive : ArrivalStepped::Drawn;
}

bool ArriveAt(int64_t target, ArrivalMode mode, ArrivalPoll poll) {
    const int64_t last = PlanFrames(arrival.plan) - 1;
    target             = target < 0 ? 0 : target > last ? last : target;
    PlayerUse(arrival.player);
    arrival.swap = {}; // the show is put back on the capture's road, with the song in use

    // The exact road: from the latest exact state, or on from where the show stands when that is
    // nearer.
    Kept& exactFrom          = latestExact(target + 1);
    const int64_t now        = arrival.steps.frame;
    const bool fromHere      = arrival.onRoad && now <= target + 1;
    const bool exactHere     = fromHere && arrival.exact && now > exactFrom.frame;
    const int64_t exactStart = exactHere ? now : exactFrom.frame;
    const int64_t exactCost  = (target + 1 - exactStart) * DrawCost;
    // The fast road: from the latest state far enough before the lead, or on from here.
    const int64_t leadStart = target + 1 - ArrivalLead;
    Kept& fastFrom          = latestState(leadStart > 0 ? leadStart : 0);
    const bool fastHere = fromHere && now > fastFrom.frame && (now <= leadStart || !arrival.pictureUnknown);
    const int64_t fastStart  = fastHere ? now : fastFrom.frame;
    const int64_t firstDrawn = leadStart > fastStart ? leadStart : fastStart;
    const int64_t fastCost   = (firstDrawn - fastStart) * DiscardCost + (target + 1 - firstDrawn) * DrawCost;
    const bool exactRoad = mode == ArrivalMode::Exact || exactCost <= fastCost + ExactPreference * DrawCost;

    if (exactRoad && !exactHere) {
        restoreFrom(exactFrom);
    } else if (!exactRoad && !fastHere) {
        restoreFrom(fastFrom);
    }
    arrival.onRoad = true;
    return stepTo(target, exactRoad ? 0 : firstDrawn, poll);
}

bool ArrivalExact() {
    return arrival.exact && arrival.onRoad;
}

bool ArrivalOnRoad() {
    return arrival.onRoad;
}

void ArrivalLeaveRoad() {
    arrival.onRoad = false;
    arrival.exact  = false;
}

bool ArrivalCatchUp(ArrivalPoll poll) {
    if (ArrivalExact() || !arrival.onRoad) {
        return true;
    }
    const int64_t goal = arrival.steps.frame;
    // The show as it stands, put back whenever the replay stops (its GL state and picture stay in
    // the show's context, untouched).
    const bool ownContext = arrival.contexts != nullptr;
    Kept& live            = arrival.live;
    keepInto(live, !ownContext, !ownContext); // in the one context the replay draws over them
    live.exact                  = false;
    const Standing liveStanding = standing();
    // The replay: on from where it stopped, or anew from the first frame.
    const bool anew = !arrival.jobActive || arrival.job.frame > goal;
    if (anew) {
        useReplay(true);
        restoreFrom(arrival.kept.front());
        arrival.jobActive = true;
    } else {
        useReplay(false);
        restoreFrom(arrival.job, !ownContext);
        arrival.pictureUnknown = false; // the replay's picture stands in its own framebuffer
    }
    newRun(); // the replay's own stretch, exact from its start
    arrival.exact = true;
    arrival.poll  = poll;
    const bool caughtUp =
        stepTo(goal - 1, 0, ownContext ? pollFromReplay : poll) && arrival.steps.frame == goal;
    arrival.poll = nullptr;
    if (caughtUp) {
        // The show's own state, with the capture's picture: the replay's (in the one context the
        // state and picture now standing are already that).
        if (ownContext) {
            keepInto(arrival.job, false, false); // the replay stands here, to go on later
            useShow();
            RestorePicture(arrival.replayPicture);
            restoreFrom(live, false);
        } else {
            dropJob();
        }
        stand(liveStanding);
        arrival.exact = true;
        return true;
    }
    keepInto(arrival.job, !ownContext, !ownContext);
    useShow();
    restoreFrom(live, !ownContext);
    stand(liveStanding);
    arrival.exact = live.exact; // settled meanwhile
    if (live.exact) {
        dropJob();
    }
    return live.exact;
}

std::vector<ArrivalMark> ArrivalMarks() {
    std::vector<ArrivalMark> marks;
    for (const Kept& k : arrival.kept) {
        marks.push_back({k.frame, k.picture.colour != 0, k.exact});
    }
    return marks;
}

int64_t ArrivalPictureBytes() {
    return pictureBytes();
}

int64_t ArrivalStateBytes() {
    return stateBytes();
}
