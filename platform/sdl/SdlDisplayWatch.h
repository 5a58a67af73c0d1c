// The X display under SDL's x11 driver, watched for the faults on which Xlib would end the process
// with status 1 and a message of its own: the server going away, and the requests the server
// refuses once another client destroyed the show's window. The SDL backend turns each into the
// show's own end, through the destroy sequence.
#pragma once

#include <SDL.h>

enum DisplayState {
    DisplayWorking, // nothing went wrong
    DisplayFailing, // the window was destroyed from outside, or the server refused a request
    DisplayGone,    // the connection to the server is lost: nothing more may be sent to it
};

// Takes over Xlib's handler of a lost connection, for whatever display SDL opens from here on:
// called before SDL's video starts (and again once it has, should SDL have put in a handler of its
// own), so that a server gone while the window and its GL context are being made ends the process
// through lost too, not through Xlib's own exit. Xlib holds one such handler for the process.
void displayWatchConnection(void (*lost)());
// Takes over Xlib's error handlers when SDL shows the window on an X display (nothing otherwise). lost
// runs inside the Xlib call that found the connection gone, on the frame thread, and must end the
// process.
void displayWatch(SDL_Window* window, void (*lost)());
DisplayState displayState();
// The error the server sent when it first refused a request (an X error code), or 0.
int displayRefusal();
// True once the window's DestroyNotify came: another client destroyed it.
bool displayWindowDestroyed();
// Looks at one SDL event: a window-system event that says the show's window was destroyed marks
// the display failing.
void displayNoteEvent(const SDL_Event& event);
