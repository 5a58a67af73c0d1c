// Arriving anywhere in the show at once: the show stepped frame by frame exactly as the capture tool
// steps it (runtime/ShowStep.h), its whole state kept as it passes every order's start and every half
// second (the scenes' state, the player, the GL state and the picture, ShowState.h and
// PictureKeep.h) and put back in place for a jump, so that a frame already passed is drawn again
// from the nearest kept state as it was drawn (where the blob scene draws, the driver may round a few
// pixels a level apart: ShowState.h says why). A frame far from every kept state is reached fast: the frames
// before the last ArrivalLead are run with the rasterizer off (every scene's state moves on exactly;
// nothing is drawn), the picture is filled with the floor the fading never takes down, and the lead
// is drawn. Such a picture is "settling" until it is known to be the capture's: when every frame
// since the last clear was drawn, or once the exact replay (ArrivalCatchUp) has caught up with it.
//
// Use: once the show has started (ShowInit done with the stepped clock, the player in use loaded and
// started at the first order), ArrivalBegin. Then ArrivalStep steps the show, ArriveAt jumps; both
// only between frames, on the thread that holds the GL context. One arrival per process.
#pragma once

#include "platform/gl/PictureFramebuffer.h"
#include "tools/workbench/RowSwap.h"
#include "tools/workbench/ShowPlan.h"

#include <cstdint>
#include <functional>
#include <vector>

inline constexpr int64_t ArrivalKeepEvery = 30;  // frames between two states kept in passing (0.5 s)
inline constexpr int64_t ArrivalLead      = 240; // frames drawn before the target of a fast arrival (4 s)
// The memory of the kept pictures unless a program says otherwise: the whole show at 640x480, 18
// pictures at 1920x1440 with 4 samples.
inline constexpr int64_t ArrivalDefaultKeptBytes = int64_t{1536} << 20;

// What one step of the show did.
enum class ArrivalStepped {
    Drawn,         // the frame, at the position the player stood at
    NothingActive, // the position has no script entry active: nothing was drawn (the show would end)
    ShowEnds,      // the end scene starts here: nothing was drawn or mixed, the show stands
};

// How far an arrival has come, for its poll.
struct ArrivalProgress {
    int64_t frame;  // the next frame to step
    int64_t from;   // where the stepping began
    int64_t target; // the frame arrived at
    bool drawing;   // frames are drawn now (not run with the rasterizer off)
    bool drawNext;  // set by the poll: draw the next frame anyway, to be shown (it changes no result)
};
// Called every ArrivalPollMilliseconds of a long arrival or catch-up with its progress; false stops it
// where it stands, between two frames.
using ArrivalPoll                                = bool (*)(ArrivalProgress& progress);
inline constexpr int32_t ArrivalPollMilliseconds = 40;

enum class ArrivalMode {
    Fast,  // the quickest road: exact from a kept state near enough, else the fast one (settling)
    Exact, // every frame drawn from the nearest exact state
};

// A state kept, as the timeline shows it.
struct ArrivalMark {
    int64_t frame; // the next frame to draw from it
    bool picture;  // its picture is kept too
    bool exact;    // and is the capture's
};

// The GL contexts of the exact replay, where the platform can make them: one of its own, made anew
// for every replay from the show's first frame, sharing the show's objects, so that the driver's
// buffers stand as a new program's (the capture tool's) do.
struct ArrivalContexts {
    bool (*freshReplay)(); // gives up the replay's context, if any, and makes a new one current
    void (*useShow)();     // makes the show's own context current
    void (*useReplay)();   // makes the replay's context current
};

// Keeps the show's first frame and plans the song in use; pictures are kept up to budgetBytes in
// all; the exact replay runs in contexts of its own when given (else in the show's). False when the
// picture cannot be copied (the context lacks framebuffer blits).
bool ArrivalBegin(GlProcLoader load, int64_t budgetBytes, const ArrivalContexts* contexts = nullptr);
// The song in use was loaded anew and stands at the show's first frame (PlayerStart): every state
// kept goes, the first frame's scenes are kept with the new song's player, the song is planned anew.
// The show itself stays where it is, off the capture's road.
void ArrivalSongChanged();
// The song in use is put under the show's player at the first row boundary from swap.frame on, as
// the sound's copy of it does (the record swap.fresh names must stay alive until then). An arrival
// forgets a swap not yet made.
void ArrivalSwapSong(const RowSwap& swap);
// The swap not yet made by the show's player (frame -1 when none is due).
const RowSwap& ArrivalPendingSwap();
// The script the show walks was replaced between two frames (ShowUseScript) by one whose records
// carry the run-time state of the old ones: the show goes on with it off the capture's road and the
// plan is made anew for the new script's end. The states kept are the old records' until
// ArrivalShowChanged: no arrival before it.
void ArrivalScriptEdited();
// Every state kept goes, and the show's first frame is made anew for another script and its
// records: with the script of the states kept still active, the first frame's state is put back,
// `replace` makes the other script active and runs the inits its records need before the first
// frame, and the first frame is kept again. The show then stands at its first frame, for ArriveAt.
void ArrivalShowChanged(const std::function<void()>& replace);
// The plan of the song in use.
const ShowPlan& ArrivalPlan();
// The next frame the show draws (the picture holds the one before).
int64_t ArrivalFrame();
// One frame of the show: drawn at the player's position (or run with the rasterizer off), its sound
// mixed and thrown away, the clock moved on; a state is kept when one is due.
ArrivalStepped ArrivalStep(bool draw = true);
// Arrives at a frame of the plan: the picture is then frame target as the capture tool draws it
// (settling, on the fast road), the next frame target + 1. False when stopped by the poll (the show
// then stands at some frame on the way, its picture unknown: another arrival follows).
bool ArriveAt(int64_t target, ArrivalMode mode, ArrivalPoll poll);
// True while the picture is the capture tool's (false: settling, or off the capture's road).
bool ArrivalExact();
// True while the show is on the capture's road: every frame since the last arrival at the position
// the plan has for it.
bool ArrivalOnRoad();
// Leaves the capture's road on purpose (a loop held, the song changed under the show): nothing more
// is kept until the next arrival.
void ArrivalLeaveRoad();
// While the picture is settling: replays exactly, from the nearest exact state, towards the frame
// the show stands at, until the poll says stop or it has caught up (the picture then becomes the
// capture's). True when there is nothing left to catch up.
bool ArrivalCatchUp(ArrivalPoll poll);
// The states kept, by frame.
std::vector<ArrivalMark> ArrivalMarks();
// Bytes the kept states hold: their pictures and the rest.
int64_t ArrivalPictureBytes();
int64_t ArrivalStateBytes();
