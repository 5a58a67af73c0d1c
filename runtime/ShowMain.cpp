// Start-up, the window procedure, the message and frame loop and the destroy sequence, each step
// in the order the show needs: the GL context, the scenes and the show clock inside window
// creation; then the sound; then the picture; then the song.
#include "runtime/ShowMain.h"

#include "data/SongImage.h"
#include "music/AudioOutput.h"
#include "music/Player.h"
#include "platform/PlatformExit.h"
#include "runtime/ShowDispatch.h"

namespace {

struct ShowShell {
    PlatformWindow* window; // the one window, once created
    bool contextMade;       // the GL context exists
};

ShowShell shell = {};

// The destroy sequence: it ends the process and does not return.
[[noreturn]] void destroyShow(PlatformWindow* window) {
    PlayerStop();
    AudioStop();
    if (FullScreen) {
        RestoreDisplayMode();
    }
    if (shell.contextMade) {
        PlatformDeleteContext(window);
    }
    PlatformPostQuit();
    PlatformExit(0);
}

void sizeViewport(PlatformWindow* window) {
    int32_t width = 0, height = 0;
    PlatformClientSize(window, &width, &height);
    SetViewport(width, height);
}

} // namespace

bool SetDisplayMode(int32_t width, int32_t height, int32_t bits) {
    return PlatformSetDisplayMode(shell.window, width, height, bits);
}

void RestoreDisplayMode() {
    PlatformRestoreDisplayMode();
}

bool SetupPixelFormat(PlatformWindow* window, int32_t colourBits, int32_t depthBits) {
    return PlatformSetupPixelFormat(window, colourBits, depthBits);
}

void ReportVideoError(PlatformWindow* window) {
    PlatformMessageBox(window, ShowVideoErrorText, ShowVideoErrorCaption);
    PlatformPostQuit();
}

int64_t ShowWindowProc(PlatformWindow* window, PlatformMessage message, int64_t wParam, int64_t) {
    switch (message) {
    case PlatformCreate:
        shell.window = window;
        if (!SetupPixelFormat(window, 24, 32) && !SetupPixelFormat(window, 16, 16)) {
            ReportVideoError(window);
            return 0;
        }
        if (!PlatformCreateContext(window)) {
            // No context at all: nothing could be drawn.
            ReportVideoError(window);
            return 0;
        }
        shell.contextMade = true;
        ShowInit(window);
        sizeViewport(window);
        return 0;
    case PlatformSize:
        if (shell.contextMade) {
            sizeViewport(window);
        }
        return 0;
    case PlatformDestroy:
        destroyShow(window);
    case PlatformClose:
        PlatformDestroyWindow(window);
        return 0;
    case PlatformKeyDown:
        if (wParam == PlatformKeyEscape) {
            PlatformDestroyWindow(window);
        }
        return 0;
    }
    return 0;
}

int32_t ShowMain() {
    PlatformHideCursor();
    if (!PlatformRegisterClass("qelv", ShowWindowProc)) {
        return 0;
    }
    PlatformWindow* window = PlatformCreateWindow("qelv", "qelv", 640, 480, FullScreen != 0);
    if (window == nullptr) {
        // Nothing can be shown: say why rather than end without a word.
        PlatformMessageBox(nullptr, ShowVideoErrorText, ShowVideoErrorCaption);
        return 0;
    }
    shell.window = window;
    SongImageMake(); // the samples synthesised from their recipes
    AudioStart(window, SongImage, SongImageSize);
    PlatformShowWindow(window);
    if (FullScreen && !SetDisplayMode(640, 480, 32) && !SetDisplayMode(640, 480, 16)) {
        ReportVideoError(window);
    }
    PlayerStart(ShowFirstOrder);
    for (;;) {
        if (PlatformMessageWaiting()) {
            if (!PlatformDispatchMessage()) {
                return 0;
            }
            continue;
        }
        ShowFrame();
        PlatformSwapBuffers(window);
    }
}
