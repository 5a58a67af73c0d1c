// The platform's window, GL context and message services, as the show's start-up and frame loop
// use them. A backend delivers its events to the registered window procedure as the messages
// below; it holds no show logic of its own. No backend type appears here.
#pragma once

#include <cstdint>

struct PlatformWindow; // one per process, owned by the backend

// What a window procedure receives. Create arrives inside PlatformCreateWindow, Destroy inside
// PlatformDestroyWindow, the others from PlatformDispatchMessage.
enum PlatformMessage : int32_t {
    PlatformCreate  = 1,   // the window exists; set up the GL context here
    PlatformSize    = 5,   // the client area changed; wParam = width, lParam = height (pixels)
    PlatformClose   = 16,  // the viewer asked to close the window
    PlatformKeyDown = 256, // a key went down; wParam = key code (below), lParam = 1 when it repeats
    PlatformDestroy = 2,   // the window is going away
};
// Key codes, the system's own on Windows. Letter keys give their capital letter, 'A' to 'Z', digit
// keys their digit, '0' to '9'; other keys give codes the show does not name.
inline constexpr int64_t PlatformKeyBackspace = 8;
inline constexpr int64_t PlatformKeyTab       = 9;
inline constexpr int64_t PlatformKeyReturn    = 13;
inline constexpr int64_t PlatformKeyEscape    = 27;
inline constexpr int64_t PlatformKeySpace     = 32;
inline constexpr int64_t PlatformKeyPageUp    = 33;
inline constexpr int64_t PlatformKeyPageDown  = 34;
inline constexpr int64_t PlatformKeyEnd       = 35;
inline constexpr int64_t PlatformKeyHome      = 36;
inline constexpr int64_t PlatformKeyLeft      = 37;
inline constexpr int64_t PlatformKeyArrowUp   = 38;
inline constexpr int64_t PlatformKeyRight     = 39;
inline constexpr int64_t PlatformKeyArrowDown = 40;
inline constexpr int64_t PlatformKeyF1        = 112;
inline constexpr int64_t PlatformKeySemicolon = 186; // the ';' (and ':') key of a US keyboard
inline constexpr int64_t PlatformKeyComma     = 188;
inline constexpr int64_t PlatformKeyPeriod    = 190;

using PlatformWindowProc = int64_t (*)(PlatformWindow* window, PlatformMessage message, int64_t wParam,
                                       int64_t lParam);

// Hides the mouse cursor over the show's window for the program's life.
void PlatformHideCursor();
// The window class that PlatformCreateWindow uses; false when it cannot be registered.
bool PlatformRegisterClass(const char* className, PlatformWindowProc procedure);
// Creates the window (width x height outer size in a window, the whole display when fullScreen),
// delivering PlatformCreate before it returns; null when no window can be made.
PlatformWindow* PlatformCreateWindow(const char* className, const char* title, int32_t width, int32_t height,
                                     bool fullScreen);
// Chooses the double-buffered RGBA pixel format nearest to colourBits and depthBits for the
// window; false when none fits.
bool PlatformSetupPixelFormat(PlatformWindow* window, int32_t colourBits, int32_t depthBits);
// Creates the GL context for the chosen format (a compatibility context: GL 1.1 calls and
// framebuffer objects), makes it current on this thread and binds the picture that keeps its image
// from frame to frame; false when that fails.
bool PlatformCreateContext(PlatformWindow* window);
void PlatformDeleteContext(PlatformWindow* window);
// Width and height of the window's picture, in pixels.
void PlatformClientSize(PlatformWindow* window, int32_t* width, int32_t* height);
void PlatformShowWindow(PlatformWindow* window);
// The title is UTF-8.
void PlatformSetTitle(PlatformWindow* window, const char* title);
// Switches the window to full screen with width x height x bits pixels shown; true when it did.
bool PlatformSetDisplayMode(PlatformWindow* window, int32_t width, int32_t height, int32_t bits);
// Undoes whatever PlatformSetDisplayMode changed in the system's display settings.
void PlatformRestoreDisplayMode();
// Shows a message box with one OK button and waits for it.
void PlatformMessageBox(PlatformWindow* window, const char* text, const char* caption);
// Destroys the window; PlatformDestroy reaches the procedure before this returns.
void PlatformDestroyWindow(PlatformWindow* window);
// True when a message waits, without taking it.
bool PlatformMessageWaiting();
// Takes the next message (waiting for one) and hands it to the procedure; false when it was the
// quit message.
bool PlatformDispatchMessage();
void PlatformPostQuit();
// Shows the picture drawn so far (waiting for the display's refresh where the driver allows it).
void PlatformSwapBuffers(PlatformWindow* window);
