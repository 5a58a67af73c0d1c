// Xlib's error handlers for the show's X display: a refused request is only noted (Xlib allows no
// request from inside the handler), and the message loop ends the show; a lost connection ends it
// at once from inside Xlib, which would otherwise end the process itself.
#include "platform/sdl/SdlDisplayWatch.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

namespace {

struct DisplayWatch {
    Window window;                // the show's X window, 0 when not watched
    void (*lost)();               // ends the process when the connection is lost
    std::atomic<int32_t> state;   // a DisplayState
    std::atomic<int32_t> refusal; // the first refused request's error code
    std::atomic<bool> destroyed;  // the window's DestroyNotify came
};

DisplayWatch watch = {};

void mark(DisplayState state) {
    int32_t seen = watch.state.load();
    while (seen < state && !watch.state.compare_exchange_weak(seen, state)) {
    }
}

int onRefusedRequest(Display*, XErrorEvent* error) {
    int32_t none = 0;
    watch.refusal.compare_exchange_strong(none, error->error_code);
    mark(DisplayFailing);
    return 0;
}

int onLostConnection(Display*) {
    mark(DisplayGone);
    watch.lost();
    return 0; // not reached: lost ends the process
}

} // namespace

void displayWatchConnection(void (*lost)()) {
    watch.lost = lost;
    XSetIOErrorHandler(onLostConnection);
}

void displayWatch(SDL_Window* window, void (*lost)()) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    watch.window = info.info.x11.window;
    watch.lost   = lost;
    XSetErrorHandler(onRefusedRequest);
    XSetIOErrorHandler(onLostConnection);
    // The window's own events reach the loop too, among them its DestroyNotify.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

DisplayState displayState() {
    return static_cast<DisplayState>(watch.state.load());
}

int displayRefusal() {
    return watch.refusal.load();
}

bool displayWindowDestroyed() {
    return watch.destroyed.load();
}

void displayNoteEvent(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11 || watch.window == 0) {
        return;
    }
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == watch.window) {
        watch.destroyed = true;
        mark(DisplayFailing);
    }
}
