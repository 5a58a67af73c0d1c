// The window services on Win32 and WGL: the window class "qelv", the one window and its messages
// handed to the show's window procedure as they come, the pixel format and the GL context with the
// picture framebuffer (in a window, of the size QELV_PICTURE asks for), the full-screen display mode
// and its restore, the message box and the swap.
#include "platform/PlatformWindow.h"

#include "platform/gl/PictureFramebuffer.h"
#include "platform/gl/PictureSetting.h"
#include "platform/win32/Win32Shell.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

struct PlatformWindow {
    HWND handle;           // set by the first message the window receives
    HDC dc;                // taken in WM_CREATE, or null
    HGLRC context;         // the GL context, or null
    bool fullScreen;       // popup window over a 640x480 display mode
    bool fixedPicture;     // the picture keeps its own size (full screen, or set by QELV_PICTURE)
    int32_t depthBits;     // of the pixel format that was set, 0 before
    int32_t pictureWidth;  // the picture's size when fixed, pixels
    int32_t pictureHeight; // pixels
};

namespace {

// The show's messages are the system's own.
static_assert(PlatformCreate == WM_CREATE && PlatformDestroy == WM_DESTROY && PlatformSize == WM_SIZE &&
                  PlatformClose == WM_CLOSE && PlatformKeyDown == WM_KEYDOWN &&
                  PlatformKeyEscape == VK_ESCAPE && PlatformKeySpace == VK_SPACE &&
                  PlatformKeyLeft == VK_LEFT && PlatformKeyRight == VK_RIGHT &&
                  PlatformKeyPeriod == VK_OEM_PERIOD,
              "the window procedure receives the system's message and key numbers");

constexpr WORD ResourceApplicationIcon = 32512; // IDI_APPLICATION
constexpr WORD ResourceArrowCursor     = 32512; // IDC_ARROW

struct Win32Shell {
    PlatformWindowProc procedure; // the show's window procedure
    PlatformWindow window;
    bool destroying; // WM_DESTROY has arrived
};

// The driver's "wglSwapIntervalEXT": frames between two swaps.
using SwapIntervalProc = BOOL(WINAPI*)(int interval);

Win32Shell shell = {};

int64_t deliver(PlatformMessage message, int64_t wParam, int64_t lParam) {
    if (shell.procedure == nullptr) {
        return 0;
    }
    return shell.procedure(&shell.window, message, wParam, lParam);
}

// The class's window procedure: the five messages of the show go to its procedure, every other
// message to the default processing.
LRESULT CALLBACK classWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (shell.window.handle == nullptr) {
        shell.window.handle = handle;
    }
    switch (message) {
    case WM_CREATE:
        shell.window.dc = GetDC(handle);
        return static_cast<LRESULT>(deliver(PlatformCreate, 0, 0));
    case WM_SIZE: {
        const int32_t width  = LOWORD(lParam);
        const int32_t height = HIWORD(lParam);
        if (!shell.window.fixedPicture) {
            pictureResize(width, height); // the windowed picture follows the client area
        }
        return static_cast<LRESULT>(deliver(PlatformSize, width, height));
    }
    case WM_CLOSE:
        return static_cast<LRESULT>(deliver(PlatformClose, 0, 0));
    case WM_KEYDOWN:
        // Bit 30 of lParam: the key was already down, so this one repeats.
        return static_cast<LRESULT>(
            deliver(PlatformKeyDown, static_cast<int64_t>(wParam), (lParam >> 30) & 1));
    case WM_DESTROY:
        shell.destroying = true;
        return static_cast<LRESULT>(deliver(PlatformDestroy, 0, 0));
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}

void* wglLookUp(const char* name) {
    const PROC entry = wglGetProcAddress(name);
    const auto value = reinterpret_cast<INT_PTR>(entry);
    // Some drivers answer 1, 2, 3 or -1 for a missing entry.
    if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1) {
        return nullptr;
    }
    return reinterpret_cast<void*>(entry);
}

void clientRectSize(int32_t* width, int32_t* height) {
    RECT client = {};
    GetClientRect(shell.window.handle, &client);
    *width  = client.right - client.left;
    *height = client.bottom - client.top;
}

void releaseDeviceContext() {
    if (shell.window.dc != nullptr) {
        ReleaseDC(shell.window.handle, shell.window.dc);
        shell.window.dc = nullptr;
    }
}

} // namespace

HWND win32ShowWindowHandle() {
    return shell.window.handle;
}

void PlatformHideCursor() {
    ShowCursor(FALSE);
}

bool PlatformRegisterClass(const char* className, PlatformWindowProc procedure) {
    shell.procedure = procedure;
    WNDCLASSEXA windowClass;
    windowClass.cbSize        = sizeof(WNDCLASSEXA);
    windowClass.style         = 0;
    windowClass.lpfnWndProc   = classWindowProc;
    windowClass.cbClsExtra    = 0;
    windowClass.cbWndExtra    = 0;
    windowClass.hInstance     = GetModuleHandleA(nullptr);
    windowClass.hIcon         = LoadIconA(nullptr, MAKEINTRESOURCEA(ResourceApplicationIcon));
    windowClass.hCursor       = LoadCursorA(nullptr, MAKEINTRESOURCEA(ResourceArrowCursor));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    windowClass.lpszMenuName  = nullptr;
    windowClass.lpszClassName = className;
    windowClass.hIconSm       = LoadIconA(nullptr, MAKEINTRESOURCEA(ResourceApplicationIcon));
    return procedure != nullptr && RegisterClassExA(&windowClass) != 0;
}

PlatformWindow* PlatformCreateWindow(const char* className, const char* title, int32_t width, int32_t height,
                                     bool fullScreen) {
    shell.window.fullScreen    = fullScreen;
    shell.window.fixedPicture  = fullScreen;
    shell.window.pictureWidth  = width;
    shell.window.pictureHeight = height;
    const DWORD style = fullScreen ? WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN : WS_OVERLAPPEDWINDOW;
    const HWND handle = CreateWindowExA(0, className, title, style, 0, 0, width, height, nullptr, nullptr,
                                        GetModuleHandleA(nullptr), nullptr);
    if (handle == nullptr) {
        return nullptr;
    }
    shell.window.handle = handle;
    return &shell.window;
}

bool PlatformSetupPixelFormat(PlatformWindow* window, int32_t colourBits, int32_t depthBits) {
    if (window->dc == nullptr) {
        return false;
    }
    PIXELFORMATDESCRIPTOR request = {};
    request.nSize                 = sizeof(PIXELFORMATDESCRIPTOR);
    request.nVersion              = 1;
    request.dwFlags               = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType            = PFD_TYPE_RGBA;
    request.cColorBits            = static_cast<BYTE>(colourBits);
    request.cDepthBits            = static_cast<BYTE>(depthBits);
    request.cAccumBits            = 0;
    request.cStencilBits          = 0;
    const int format              = ChoosePixelFormat(window->dc, &request);
    if (format == 0) {
        return false;
    }
    if (SetPixelFormat(window->dc, format, &request) == FALSE) {
        return false;
    }
    window->depthBits = depthBits;
    return true;
}

bool PlatformCreateContext(PlatformWindow* window) {
    window->context = wglCreateContext(window->dc);
    if (window->context == nullptr || wglMakeCurrent(window->dc, window->context) == FALSE) {
        return false;
    }
    // Wait for the display's refresh where the driver offers the control.
    const auto swapInterval = reinterpret_cast<SwapIntervalProc>(wglLookUp("wglSwapIntervalEXT"));
    if (swapInterval != nullptr) {
        swapInterval(1);
    }
    const int32_t depthBits = window->depthBits < 32 ? window->depthBits : 32;
    // Full screen the picture is the display mode's 640x480; a window may ask for another.
    if (!window->fullScreen) {
        PictureSetting setting = {};
        PictureRefusal refusal;
        if (!parsePictureSetting(std::getenv("QELV_PICTURE"), GetSystemMetrics(SM_CYSCREEN), &setting,
                                 &refusal)) {
            // Plain writes: printf's formatting would bring its number conversions into the program.
            std::fputs("qelv: QELV_PICTURE ", stderr);
            std::fputs(refusal.text, stderr);
            std::fputs("; drawing the 640x480 picture\n", stderr);
        }
        if (setting.samples > 1 &&
            pictureCreate(wglLookUp, setting.width, setting.height, depthBits, setting.samples)) {
            window->fixedPicture  = true;
            window->pictureWidth  = setting.width;
            window->pictureHeight = setting.height;
            return true;
        }
    }
    int32_t width = 0, height = 0;
    PlatformClientSize(window, &width, &height);
    return pictureCreate(wglLookUp, width, height, depthBits);
}

void PlatformDeleteContext(PlatformWindow* window) {
    if (window->context != nullptr) {
        wglDeleteContext(window->context); // still current, as it was all along
        window->context = nullptr;
        pictureForget();
    }
    releaseDeviceContext();
}

void PlatformClientSize(PlatformWindow* window, int32_t* width, int32_t* height) {
    if (window->fixedPicture) {
        *width  = window->pictureWidth;
        *height = window->pictureHeight;
        return;
    }
    clientRectSize(width, height);
}

void PlatformShowWindow(PlatformWindow* window) {
    ShowWindow(window->handle, SW_SHOWNORMAL);
    UpdateWindow(window->handle);
}

void PlatformSetTitle(PlatformWindow* window, const char* title) {
    wchar_t wide[512];
    if (MultiByteToWideChar(CP_UTF8, 0, title, -1, wide, 512) > 0) {
        SetWindowTextW(window->handle, wide);
    }
}

bool PlatformSetDisplayMode(PlatformWindow*, int32_t width, int32_t height, int32_t bits) {
    DEVMODEA mode = {};
    mode.dmSize   = sizeof(DEVMODEA);
    for (DWORD number = 0; EnumDisplaySettingsA(nullptr, number, &mode) != FALSE; ++number) {
        if (mode.dmPelsWidth == static_cast<DWORD>(width) &&
            mode.dmPelsHeight == static_cast<DWORD>(height) &&
            mode.dmBitsPerPel == static_cast<DWORD>(bits)) {
            if (ChangeDisplaySettingsA(&mode, CDS_TEST) == DISP_CHANGE_SUCCESSFUL) {
                ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN); // its result is not looked at
                return true;
            }
        }
        mode        = {};
        mode.dmSize = sizeof(DEVMODEA);
    }
    return false;
}

void PlatformRestoreDisplayMode() {
    ChangeDisplaySettingsA(nullptr, CDS_FULLSCREEN);
}

void PlatformMessageBox(PlatformWindow* window, const char* text, const char* caption) {
    MessageBoxA(window != nullptr ? window->handle : nullptr, text, caption, MB_OK);
}

void PlatformDestroyWindow(PlatformWindow* window) {
    if (window != nullptr && window->handle != nullptr) {
        DestroyWindow(window->handle);
    }
}

bool PlatformMessageWaiting() {
    MSG message;
    return PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE) != FALSE;
}

bool PlatformDispatchMessage() {
    MSG message;
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) {
        return false; // the quit message, or the queue is gone: the loop ends either way
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
    return true;
}

void PlatformPostQuit() {
    // On the destroy path the device context goes before the quit message, with or without a context.
    if (shell.destroying) {
        releaseDeviceContext();
    }
    PostQuitMessage(0);
}

void PlatformSwapBuffers(PlatformWindow* window) {
    int32_t width = 0, height = 0;
    clientRectSize(&width, &height);
    picturePresent(width, height);
    SwapBuffers(window->dc);
}
