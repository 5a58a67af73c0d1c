// The window services on SDL2: one OpenGL window (borderless full screen over the desktop's own
// mode, or a 640x480 window), its compatibility context with the picture framebuffer (640x480, or
// the size QELV_PICTURE asks for), and SDL's events turned into the window procedure's messages;
// a display that fails under the window ends the show through the destroy sequence too.
#include "platform/PlatformWindow.h"

#include "platform/PlatformExit.h"
#include "platform/gl/GlHeaders.h"
#include "platform/gl/PictureFramebuffer.h"
#include "platform/gl/PictureSetting.h"
#include "platform/sdl/SdlDisplayWatch.h"
#include "platform/sdl/SdlProgramName.h"
#include "platform/sdl/SdlWorkbenchWindow.h"

#include <SDL.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

struct PlatformWindow {
    SDL_Window* sdl;
    SDL_GLContext context;
    bool fullScreen;
    int32_t colourBits; // of the format the window got, 0 when none
    int32_t depthBits;
    int32_t modeWidth; // the size the show asked the window for, pixels
    int32_t modeHeight;
    bool fixedPicture;    // the picture keeps its own size (full screen, or set by QELV_PICTURE)
    int32_t pictureWidth; // the picture's size when fixed, pixels
    int32_t pictureHeight;
};

namespace {

struct SdlShell {
    bool videoTried; // the SDL video subsystem was asked for
    bool video;      // the SDL video subsystem is up
    PlatformWindowProc procedure;
    PlatformWindow window;
    bool windowMade;
    Uint32 quitEvent; // SDL event type of the quit message
    bool displayGone; // the destroy sequence runs because the X server went away
    // The workbench's own (see SdlWorkbenchWindow.h).
    bool keepPicture;                               // the picture keeps its size
    void (*overlay)(int32_t width, int32_t height); // drawn over the shown picture, or null
    SDL_GLContext overlayContext;                   // the overlay's own, made at its first drawing
    SDL_GLContext secondContext;                    // sharing the show's objects, or null
    bool keyShifted;                                // Shift held with the key being delivered
};

SdlShell shell = {};

const char* programName() {
    return sdlProgramName();
}

void displayLost();

// SDL's video, on the driver it picks. Without a usable XDG_RUNTIME_DIR (a chroot, a plain console)
// no Wayland display can be reached, and Wayland's library would say so in its own words: the
// drivers that need none are tried by name instead, X11 and then the console's, unless
// SDL_VIDEODRIVER names one.
bool startVideo() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat folder  = {};
    const bool wayland  = runtime != nullptr && stat(runtime, &folder) == 0 && S_ISDIR(folder.st_mode);
    if (wayland || std::getenv("SDL_VIDEODRIVER") != nullptr) {
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    const char* const drivers[] = {"x11", "kmsdrm"};
    for (const char* driver : drivers) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            return true;
        }
    }
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == 0) {
        SDL_SetError("DISPLAY is not set, and no console display was found");
    } else {
        SDL_SetError("DISPLAY=%s cannot be opened, and no console display was found", display);
    }
    return false;
}

bool ensureVideo() {
    if (!shell.videoTried) {
        shell.videoTried = true;
        // The display is watched from its first request on: a server gone while SDL opens it, or
        // while the window and its GL context are made, ends the show in its own words too. Its
        // socket is written with plain writev: were SIGPIPE left to end the process, a frame sent
        // just after the server went away would end the show without a word, before Xlib reads
        // the connection's end and calls the handler.
        std::signal(SIGPIPE, SIG_IGN);
        displayWatchConnection(displayLost);
        shell.video = startVideo();
        displayWatchConnection(displayLost);
        // With no display SDL falls back to drivers that show nothing; the show is for watching, so
        // those count as no display unless asked for by name (SDL_VIDEODRIVER).
        const char* driver = shell.video ? SDL_GetCurrentVideoDriver() : nullptr;
        if (driver != nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr &&
            (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            SDL_SetError("only the %s video driver, which shows nothing", driver);
            shell.video = false;
        }
        if (shell.video) {
            shell.quitEvent = SDL_RegisterEvents(1);
        } else {
            std::fprintf(stderr, "%s: no display to show on (%s)\n", programName(), SDL_GetError());
        }
    }
    return shell.video;
}

void requestFormat(int32_t colourBits, int32_t depthBits) {
    const int channel = colourBits >= 24 ? 8 : 5;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, colourBits >= 24 ? 8 : 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

void* sdlLookUp(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

int64_t deliver(PlatformMessage message, int64_t wParam, int64_t lParam) {
    if (shell.procedure == nullptr || !shell.windowMade) {
        return 0;
    }
    return shell.procedure(&shell.window, message, wParam, lParam);
}

// The picture's size: fixed full screen or when set; else the client area of the window.
void clientSize(int32_t* width, int32_t* height) {
    if (shell.window.fixedPicture) {
        *width  = shell.window.pictureWidth;
        *height = shell.window.pictureHeight;
        return;
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(shell.window.sdl, &w, &h);
    *width  = w;
    *height = h;
}

// The X server went away (this runs inside the Xlib call that found out): the destroy sequence runs
// at once, sending nothing more to the server, and the process ends with status 0 as at every end
// of the show.
void displayLost() {
    if (!shell.displayGone) {
        shell.displayGone = true;
        std::fprintf(stderr, "%s: the display went away\n", programName());
        deliver(PlatformDestroy, 0, 0);
    }
    PlatformExit(0);
}

// The window was destroyed from outside, or the server refuses the show's requests: the show ends
// through its destroy sequence, as when the window is closed. A refusal is the usual first news of
// a destroyed window; its DestroyNotify may still wait in the queue.
void windowLost() {
    SDL_Event waiting[32];
    const int count = SDL_PeepEvents(waiting, 32, SDL_PEEKEVENT, SDL_SYSWMEVENT, SDL_SYSWMEVENT);
    for (int i = 0; i < count; ++i) {
        displayNoteEvent(waiting[i]);
    }
    if (displayWindowDestroyed()) {
        std::fprintf(stderr, "%s: the window was destroyed from outside\n", programName());
    } else {
        std::fprintf(stderr, "%s: the display refused a request (X error %d)\n", programName(),
                     displayRefusal());
    }
    PlatformDestroyWindow(&shell.window);
}

// The named keys, as Windows numbers them.
const struct {
    SDL_Keycode sdl;
    int64_t code;
} NamedKeys[] = {
    {SDLK_ESCAPE, PlatformKeyEscape},   {SDLK_SPACE, PlatformKeySpace},
    {SDLK_LEFT, PlatformKeyLeft},       {SDLK_RIGHT, PlatformKeyRight},
    {SDLK_UP, PlatformKeyArrowUp},      {SDLK_DOWN, PlatformKeyArrowDown},
    {SDLK_PERIOD, PlatformKeyPeriod},   {SDLK_COMMA, PlatformKeyComma},
    {SDLK_TAB, PlatformKeyTab},         {SDLK_RETURN, PlatformKeyReturn},
    {SDLK_KP_ENTER, PlatformKeyReturn}, {SDLK_BACKSPACE, PlatformKeyBackspace},
    {SDLK_HOME, PlatformKeyHome},       {SDLK_END, PlatformKeyEnd},
    {SDLK_PAGEUP, PlatformKeyPageUp},   {SDLK_PAGEDOWN, PlatformKeyPageDown},
    {SDLK_F1, PlatformKeyF1},           {SDLK_SEMICOLON, PlatformKeySemicolon},
    {SDLK_COLON, PlatformKeySemicolon},
};

// The platform's code of an SDL key: letters as capitals, digits as themselves, the named keys as
// Windows numbers them.
int64_t keyCode(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) {
        return 'A' + (key - SDLK_a);
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return '0' + (key - SDLK_0);
    }
    for (const auto& named : NamedKeys) {
        if (named.sdl == key) {
            return named.code;
        }
    }
    return 0;
}

// Hands one SDL event to the procedure as its message; ignores the events it has none for.
void translate(const SDL_Event& event) {
    switch (event.type) {
    case SDL_SYSWMEVENT:
        displayNoteEvent(event);
        break;
    case SDL_QUIT:
        deliver(PlatformClose, 0, 0);
        break;
    case SDL_KEYDOWN:
        shell.keyShifted = (event.key.keysym.mod & KMOD_SHIFT) != 0;
        deliver(PlatformKeyDown, keyCode(event.key.keysym.sym), event.key.repeat != 0 ? 1 : 0);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            deliver(PlatformClose, 0, 0);
        } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            int32_t width = 0, height = 0;
            clientSize(&width, &height);
            if (!shell.window.fixedPicture) {
                pictureResize(width, height);
            }
            deliver(PlatformSize, width, height);
        }
        break;
    default:
        break;
    }
}

// The picture QELV_PICTURE asks for ("native": as high as the window's display); the plain 640x480
// one, with a word on stderr, when the setting makes no sense.
PictureSetting askedPicture(PlatformWindow* window) {
    const int display      = SDL_GetWindowDisplayIndex(window->sdl);
    SDL_DisplayMode mode   = {};
    const int32_t height   = SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0 ? mode.h : 0;
    PictureSetting setting = {};
    PictureRefusal refusal;
    if (!parsePictureSetting(std::getenv("QELV_PICTURE"), height, &setting, &refusal)) {
        std::fprintf(stderr, "%s: QELV_PICTURE %s; drawing the 640x480 picture\n", programName(),
                     refusal.text);
    }
    return setting;
}

} // namespace

void PlatformHideCursor() {
    if (ensureVideo()) {
        SDL_ShowCursor(SDL_DISABLE);
    }
}

bool PlatformRegisterClass(const char*, PlatformWindowProc procedure) {
    shell.procedure = procedure;
    return procedure != nullptr && ensureVideo();
}

PlatformWindow* PlatformCreateWindow(const char*, const char* title, int32_t width, int32_t height,
                                     bool fullScreen) {
    if (!ensureVideo() || shell.windowMade) {
        return nullptr;
    }
    // 24-bit colour with a 32-bit depth buffer, else the nearest depth the driver offers, else 16/16.
    static const int32_t formats[][2] = {{24, 32}, {24, 24}, {24, 16}, {16, 16}};
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | (fullScreen ? SDL_WINDOW_BORDERLESS : 0);
    for (const auto& format : formats) {
        requestFormat(format[0], format[1]);
        shell.window.sdl = SDL_CreateWindow(title, 0, 0, width, height, flags);
        if (shell.window.sdl != nullptr) {
            shell.window.colourBits = format[0];
            shell.window.depthBits  = format[1];
            break;
        }
    }
    if (shell.window.sdl == nullptr) {
        // No GL format at all: a plain window still comes, so that its creation can report it.
        shell.window.sdl        = SDL_CreateWindow(title, 0, 0, width, height, flags & ~SDL_WINDOW_OPENGL);
        shell.window.colourBits = 0;
        shell.window.depthBits  = 0;
    }
    if (shell.window.sdl == nullptr) {
        return nullptr;
    }
    shell.window.fullScreen    = fullScreen;
    shell.window.modeWidth     = width;
    shell.window.modeHeight    = height;
    shell.window.fixedPicture  = fullScreen || shell.keepPicture;
    shell.window.pictureWidth  = width;
    shell.window.pictureHeight = height;
    shell.windowMade           = true;
    displayWatch(shell.window.sdl, displayLost);
    SDL_ShowCursor(SDL_DISABLE);
    deliver(PlatformCreate, 0, 0);
    return &shell.window;
}

bool PlatformSetupPixelFormat(PlatformWindow* window, int32_t colourBits, int32_t depthBits) {
    if (window->colourBits == 0) {
        return false;
    }
    // A 24-bit request fits only a 24-bit format; a 16-bit one takes whatever the window got.
    if (colourBits > window->colourBits) {
        return false;
    }
    requestFormat(window->colourBits, depthBits < window->depthBits ? depthBits : window->depthBits);
    return true;
}

bool PlatformCreateContext(PlatformWindow* window) {
    requestFormat(window->colourBits, window->depthBits);
    window->context = SDL_GL_CreateContext(window->sdl);
    if (window->context == nullptr || SDL_GL_MakeCurrent(window->sdl, window->context) != 0) {
        return false;
    }
    SDL_GL_SetSwapInterval(1); // wait for the display's refresh where the driver allows it
    const int32_t depthBits      = window->depthBits < 32 ? window->depthBits : 32;
    const PictureSetting setting = askedPicture(window);
    if (setting.samples > 1) {
        window->fixedPicture  = true;
        window->pictureWidth  = setting.width;
        window->pictureHeight = setting.height;
        if (pictureCreate(sdlLookUp, setting.width, setting.height, depthBits, setting.samples)) {
            return true;
        }
        std::fprintf(stderr, "%s: no %dx%d picture here; drawing the 640x480 one\n", programName(),
                     setting.width, setting.height);
        window->fixedPicture  = window->fullScreen || shell.keepPicture;
        window->pictureWidth  = window->modeWidth;
        window->pictureHeight = window->modeHeight;
    }
    int32_t width = 0, height = 0;
    clientSize(&width, &height);
    return pictureCreate(sdlLookUp, width, height, depthBits);
}

void PlatformDeleteContext(PlatformWindow* window) {
    if (window->context != nullptr) {
        // With the server gone, deleting the context would only talk to it again.
        if (displayState() != DisplayGone) {
            SDL_GL_DeleteContext(window->context);
        }
        window->context = nullptr;
        pictureForget();
    }
}

void PlatformClientSize(PlatformWindow*, int32_t* width, int32_t* height) {
    clientSize(width, height);
}

void PlatformShowWindow(PlatformWindow* window) {
    SDL_ShowWindow(window->sdl);
}

void PlatformSetTitle(PlatformWindow* window, const char* title) {
    SDL_SetWindowTitle(window->sdl, title);
}

bool PlatformSetDisplayMode(PlatformWindow* window, int32_t width, int32_t height, int32_t) {
    // No mode switch: the desktop keeps its mode and the picture is scaled to fit,
    // so nothing is left changed however the process ends. The window is set to cover the whole
    // display itself (as it must be where no window manager acts on the full-screen request), and
    // then asks the window manager, where there is one, to keep it above everything.
    if (width != window->modeWidth || height != window->modeHeight) {
        return false;
    }
    SDL_Rect bounds   = {};
    const int display = SDL_GetWindowDisplayIndex(window->sdl);
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) {
        return false;
    }
    SDL_SetWindowPosition(window->sdl, bounds.x, bounds.y);
    SDL_SetWindowSize(window->sdl, bounds.w, bounds.h);
    // The window already covers the display: a window manager that refuses the request still
    // leaves the show on screen, so that refusal is no video error.
    SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return true;
}

void PlatformRestoreDisplayMode() {}

void PlatformMessageBox(PlatformWindow* window, const char* text, const char* caption) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, window != nullptr ? window->sdl : nullptr);
}

void PlatformDestroyWindow(PlatformWindow* window) {
    if (window == nullptr || !shell.windowMade) {
        return;
    }
    deliver(PlatformDestroy, 0, 0);
    shell.windowMade = false;
    SDL_DestroyWindow(window->sdl);
    window->sdl = nullptr;
}

bool PlatformMessageWaiting() {
    SDL_PumpEvents();
    if (displayState() != DisplayWorking) {
        return true; // the window's end waits to be dispatched
    }
    SDL_Event event;
    return SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

bool PlatformDispatchMessage() {
    if (displayState() != DisplayWorking) {
        windowLost();
        return false;
    }
    SDL_Event event;
    if (SDL_WaitEvent(&event) == 0) {
        return true;
    }
    if (event.type == shell.quitEvent) {
        return false;
    }
    translate(event);
    return true;
}

void PlatformPostQuit() {
    SDL_Event event = {};
    event.type      = shell.quitEvent;
    SDL_PushEvent(&event);
}

void PlatformSwapBuffers(PlatformWindow* window) {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window->sdl, &width, &height);
    picturePresent(width, height);
    if (shell.overlay != nullptr) {
        if (shell.overlayContext == nullptr) {
            SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
            shell.overlayContext = SDL_GL_CreateContext(window->sdl);
        }
        glFlush(); // the picture's copy goes first
        if (shell.overlayContext != nullptr && SDL_GL_MakeCurrent(window->sdl, shell.overlayContext) == 0) {
            shell.overlay(width, height);
            glFlush();
        }
        SDL_GL_MakeCurrent(window->sdl, window->context);
    }
    SDL_GL_SwapWindow(window->sdl);
}

void sdlKeepPictureSize() {
    shell.keepPicture = true;
}

void sdlSetOverlay(void (*draw)(int32_t windowWidth, int32_t windowHeight)) {
    shell.overlay = draw;
}

bool sdlFreshSecondContext() {
    PlatformWindow& window = shell.window;
    if (!shell.windowMade || window.context == nullptr) {
        return false;
    }
    if (shell.secondContext != nullptr) {
        SDL_GL_MakeCurrent(window.sdl, window.context);
        SDL_GL_DeleteContext(shell.secondContext);
        shell.secondContext = nullptr;
    }
    SDL_GL_MakeCurrent(window.sdl, window.context);
    requestFormat(window.colourBits, window.depthBits);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    shell.secondContext = SDL_GL_CreateContext(window.sdl); // current when made
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (shell.secondContext == nullptr) {
        SDL_GL_MakeCurrent(window.sdl, window.context);
        return false;
    }
    return SDL_GL_MakeCurrent(window.sdl, shell.secondContext) == 0;
}

void sdlUseContext(bool second) {
    PlatformWindow& window = shell.window;
    SDL_GL_MakeCurrent(window.sdl,
                       second && shell.secondContext != nullptr ? shell.secondContext : window.context);
}

bool sdlKeyShifted() {
    return shell.keyShifted;
}

void* sdlGlLookUp(const char* name) {
    return sdlLookUp(name);
}
