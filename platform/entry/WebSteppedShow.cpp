// The web page's stepped show (?stepped): the show clock stands still but for one 60th of a second
// a frame and the song is mixed for exactly that frame's 735 sound frames, as the capture tool
// steps, so that frame N shows what frame N of the capture shows. Given frames to take (--shots),
// it draws only those and the --lead frames before each (the picture a frame leaves fades out over
// the next ones), runs the rest as fast as it can without drawing, and hands each shot to the page;
// given none, it draws every frame, one an animation frame.
#include "platform/entry/WebSteppedShow.h"

#include "data/SongImage.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformExit.h"
#include "platform/PlatformWindow.h"
#include "platform/exit/ExitStep.h"
#include "platform/web/WebGl.h"
#include "runtime/ShowDispatch.h"
#include "runtime/ShowMain.h"
#include "runtime/ShowStep.h"

#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t SteppedFps       = ShowStepDefaultFps;
constexpr int32_t ShotCapacity     = 64;
constexpr int32_t DefaultLead      = 120; // frames drawn before a shot
constexpr double YieldMilliseconds = 50;  // work between two turns of the browser

struct SteppedShow {
    int64_t shots[ShotCapacity]; // frame numbers, ascending
    int32_t shotCount;
    int32_t nextShot; // index of the next shot to take
    int32_t lead;
    ShowSteps steps;  // frame: the one being drawn
    SongPos position; // of the frame being drawn
    ModulePlayer player;
    PlatformWindow* window;
};

SteppedShow stepped = {};

EM_JS(void, webTakeShot, (int frame, int order, int row), { qelvPage.shot(frame, order, row); });
EM_JS(void, webSteppedNews, (const char* text), { qelvPage.news(UTF8ToString(text)); });

void news(const char* what) {
    char text[160];
    std::snprintf(text, sizeof text, "qelv: at %d:%d %s, frame %lld", stepped.position.order,
                  stepped.position.row, what, static_cast<long long>(stepped.steps.frame));
    webSteppedNews(text);
}

void endHook(int32_t) {
    news("the end scene ended the show");
}

int64_t steppedProc(PlatformWindow* window, PlatformMessage message, int64_t, int64_t) {
    if (message == PlatformCreate) {
        if (!PlatformCreateContext(window)) {
            PlatformMessageBox(window, ShowVideoErrorText, ShowVideoErrorCaption);
            PlatformExit(1);
        }
        ShowInit(window);
        SetViewport(640, 480);
    } else if (message == PlatformDestroy) {
        news("nothing of the show is active: the show ended in order");
        PlatformExit(0);
    }
    return 0;
}

// Reads "--shots 1,2,3" and "--lead N"; false on anything else.
bool parseStepped(int argc, char** argv) {
    stepped.lead = DefaultLead;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--shots") == 0 && i + 1 < argc) {
            for (const char* at = argv[++i]; *at != '\0';) {
                char* end          = nullptr;
                const long long n  = std::strtoll(at, &end, 10);
                const int64_t last = stepped.shotCount > 0 ? stepped.shots[stepped.shotCount - 1] : -1;
                if (end == at || n <= last || stepped.shotCount == ShotCapacity ||
                    (*end != ',' && *end != '\0')) {
                    return false;
                }
                stepped.shots[stepped.shotCount++] = n;
                at                                 = *end == ',' ? end + 1 : end;
            }
        } else if (std::strcmp(argv[i], "--lead") == 0 && i + 1 < argc) {
            stepped.lead = std::atoi(argv[++i]);
        } else {
            return false;
        }
    }
    return stepped.lead >= 0;
}

bool drawnFrame(int64_t frame) {
    if (stepped.shotCount == 0) {
        return true;
    }
    if (stepped.nextShot == stepped.shotCount) {
        return false;
    }
    const int64_t shot = stepped.shots[stepped.nextShot];
    return frame <= shot && frame >= shot - stepped.lead;
}

} // namespace

void webRunSteppedShow(int argc, char** argv) {
    if (!parseStepped(argc, argv)) {
        PlatformMessageBox(nullptr, "the stepped show takes --shots N,N,... (ascending) and --lead N",
                           "qelv");
        PlatformExit(2);
    }
    SongImageMake();
    {
        // The image the page made, for the tests to hold against the song compiler's: its FNV-1a.
        uint64_t hash = 14695981039346656037ull;
        for (uint32_t i = 0; i < SongImageSize; ++i) {
            hash = (hash ^ SongImage[i]) * 1099511628211ull;
        }
        char text[96];
        std::snprintf(text, sizeof text, "qelv: the song image made here: %u bytes, FNV-1a %016llx",
                      SongImageSize, static_cast<unsigned long long>(hash));
        webSteppedNews(text);
    }
    PlayerLoad(SongImage, SongImageSize, &stepped.player);
    PlatformClockUseSteps();
    exitStepSet(endHook);
    PlatformRegisterClass("qelv", steppedProc);
    stepped.window = PlatformCreateWindow("qelv", "qelv", 640, 480, false);
    PlayerStart(1);
    double lastYield  = emscripten_get_now();
    bool drewPrevious = true; // the context starts black
    for (ShowStepBegin(stepped.steps, SteppedFps);; ShowStepNext(stepped.steps)) {
        stepped.position = ShowStepPosition();
        const bool drawn = drawnFrame(stepped.steps.frame);
        // A lead starts from a black picture, as the capture's first frame does: what the frames
        // before the skipped ones drew must not show through the lead's fading scenes.
        if (drawn && !drewPrevious) {
            webGlClearPicture();
        }
        drewPrevious = drawn;
        webGlSkipDrawing(!drawn);
        if (ShowStepDraw(stepped.steps, stepped.position) == 0) {
            PlatformDestroyWindow(stepped.window);
        }
        if (stepped.nextShot < stepped.shotCount && stepped.shots[stepped.nextShot] == stepped.steps.frame) {
            webTakeShot(static_cast<int>(stepped.steps.frame), stepped.position.order, stepped.position.row);
            ++stepped.nextShot;
        }
        ShowStepMix(stepped.steps, nullptr); // the sound of this frame, in the capture tool's stretches
        if ((stepped.steps.frame + 1) % (10 * SteppedFps) == 0) {
            news("stepping");
        }
        if (stepped.shotCount == 0) {
            PlatformSwapBuffers(nullptr); // one frame an animation frame, to be watched
        } else if (emscripten_get_now() - lastYield > YieldMilliseconds) {
            emscripten_sleep(0);
            lastYield = emscripten_get_now();
        }
    }
}
