// The test build's record of a run, written into the current directory: qelv-test.log (start-up
// and sound set-up steps, the pixel format and GL renderer, a line about every quarter second of
// frames with the song position heard, whether the sound device plays and the position mixed) and
// the pictures of the first frame, of the first frame at or after 5 s of show time and of the last
// frame (qelv-frame-first.ppm, qelv-frame-5s.ppm, qelv-frame-last.ppm). It stands between the show
// and the Windows backend: the platform operations here record what they see and hand over to the
// backend's own (tests/windows/recorder/RecordedBackend.h).
#include "tests/windows/recorder/RecordedBackend.h"

#include "music/AudioOutput.h"
#include "music/Player.h"
#include "platform/gl/PictureFramebuffer.h"
#include "platform/win32/Win32Shell.h"
#include "runtime/ShowDispatch.h"

#include <windows.h>

#include "platform/gl/GlHeaders.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr double LogStepSeconds    = 0.25; // show time between two frame lines
constexpr double LaterFrameSeconds = 5.0;  // show time of the second picture
constexpr int32_t MaxSide          = 2048; // pixels, the largest picture written

struct RunRecord {
    HANDLE log;                            // qelv-test.log, or null before the first line
    int64_t frames;                        // frames drawn so far
    double nextLogSeconds;                 // show time of the next frame line
    bool laterFrameWritten;                // qelv-frame-5s.ppm exists
    PlatformWindowProc procedure;          // the show's window procedure
    uint8_t pixels[MaxSide * MaxSide * 4]; // RGBA, top row first; one picture at a time
    uint8_t rowBytes[MaxSide * 3];         // one PPM row
};

RunRecord record = {};

void writeBytes(HANDLE file, const void* bytes, size_t count) {
    DWORD written = 0;
    WriteFile(file, bytes, static_cast<DWORD>(count), &written, nullptr);
}

void writeLine(const char* line) {
    if (record.log == nullptr) {
        record.log = CreateFileA("qelv-test.log", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (record.log == INVALID_HANDLE_VALUE) {
            record.log = nullptr;
            return;
        }
    }
    writeBytes(record.log, line, std::strlen(line));
    writeBytes(record.log, "\n", 1);
}

void writePicture(const char* path, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide) {
        return;
    }
    pictureReadPixels(record.pixels);
    const HANDLE file =
        CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    char header[64];
    const int headerBytes = std::snprintf(header, sizeof header, "P6\n%d %d\n255\n", width, height);
    writeBytes(file, header, static_cast<size_t>(headerBytes));
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* source = record.pixels + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int32_t x = 0; x < width; ++x) {
            record.rowBytes[x * 3 + 0] = source[x * 4 + 0];
            record.rowBytes[x * 3 + 1] = source[x * 4 + 1];
            record.rowBytes[x * 3 + 2] = source[x * 4 + 2];
        }
        writeBytes(file, record.rowBytes, static_cast<size_t>(width) * 3);
    }
    CloseHandle(file);
    const SongPos position = SongPosUnpack(AudioHeardPosition());
    char line[200];
    std::snprintf(line, sizeof line, "picture: %s %dx%d position %d:%d seconds %.3f", path, width, height,
                  position.order, position.row, ShowSeconds());
    writeLine(line);
}

void writeLine(const char* line, uint32_t value) {
    char text[256];
    std::snprintf(text, sizeof text, "%s 0x%08X", line, value);
    writeLine(text);
}

// The pixel format the window has: its number, colour and depth bits.
void writePixelFormat() {
    const HWND window         = win32ShowWindowHandle();
    const HDC dc              = GetDC(window);
    const int format          = GetPixelFormat(dc);
    PIXELFORMATDESCRIPTOR got = {};
    DescribePixelFormat(dc, format, sizeof got, &got);
    ReleaseDC(window, dc);
    char line[160];
    std::snprintf(line, sizeof line, "pixel format: number %d has colour bits %d depth bits %d", format,
                  got.cColorBits, got.cDepthBits);
    writeLine(line);
}

// As the window is destroyed: the last frame drawn, and the GL viewport.
void writeLastFrame() {
    if (record.frames == 0) {
        return;
    }
    writePicture("qelv-frame-last.ppm", pictureWidth(), pictureHeight());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    char line[160];
    std::snprintf(line, sizeof line, "viewport: %d %d %d %d", viewport[0], viewport[1], viewport[2],
                  viewport[3]);
    writeLine(line);
}

// After each frame is drawn, before it is shown: a line now and then, and the chosen pictures.
void writeFrame(int32_t width, int32_t height) {
    const double seconds   = ShowSeconds();
    const SongPos position = SongPosUnpack(AudioHeardPosition());
    if (record.frames == 0) {
        char line[300];
        std::snprintf(line, sizeof line, "gl: %s | %s",
                      reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                      reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        writeLine(line);
        writePicture("qelv-frame-first.ppm", width, height);
    }
    if (!record.laterFrameWritten && seconds >= LaterFrameSeconds) {
        record.laterFrameWritten = true;
        writePicture("qelv-frame-5s.ppm", width, height);
    }
    if (seconds >= record.nextLogSeconds) {
        char line[160];
        const SongPos mixed = SongPosUnpack(PlayerPosition());
        std::snprintf(line, sizeof line, "frame %lld seconds %.3f position %d:%d sound %d mixed %d:%d",
                      static_cast<long long>(record.frames), seconds, position.order, position.row,
                      AudioSoundActive() ? 1 : 0, mixed.order, mixed.row);
        writeLine(line);
        while (record.nextLogSeconds <= seconds) {
            record.nextLogSeconds += LogStepSeconds;
        }
    }
    ++record.frames;
}

int64_t recordedProcedure(PlatformWindow* window, PlatformMessage message, int64_t wParam, int64_t lParam) {
    if (message == PlatformDestroy) {
        writeLine("window: WM_DESTROY");
        writeLastFrame();
    }
    return record.procedure(window, message, wParam, lParam);
}

} // namespace

bool PlatformRegisterClass(const char* className, PlatformWindowProc procedure) {
    record.procedure = procedure;
    return backendRegisterClass(className, procedure != nullptr ? recordedProcedure : nullptr);
}

void PlatformShowWindow(PlatformWindow* window) {
    backendShowWindow(window);
    // The song is loaded by the time the window shows.
    const char* error = PlayerLoadError();
    writeLine(error == nullptr ? "song: loaded" : "song: not loaded:");
    if (error != nullptr) {
        writeLine(error);
    }
}

bool PlatformSetupPixelFormat(PlatformWindow* window, int32_t colourBits, int32_t depthBits) {
    const bool set = backendSetupPixelFormat(window, colourBits, depthBits);
    writeLine(set ? "pixel format: set for colour bits" : "pixel format: none set for colour bits",
              static_cast<uint32_t>(colourBits));
    if (set) {
        writePixelFormat();
    }
    return set;
}

bool PlatformCreateContext(PlatformWindow* window) {
    if (!backendCreateContext(window)) {
        writeLine("context: failed");
        return false;
    }
    writeLine("context: made with the picture of width", static_cast<uint32_t>(pictureWidth()));
    writeLine("context: samples", static_cast<uint32_t>(pictureSamples()));
    return true;
}

bool PlatformSetDisplayMode(PlatformWindow* window, int32_t width, int32_t height, int32_t bits) {
    const bool switched = backendSetDisplayMode(window, width, height, bits);
    writeLine(switched ? "display: switched, bits" : "display: no mode passed the test, bits",
              static_cast<uint32_t>(bits));
    return switched;
}

void PlatformRestoreDisplayMode() {
    backendRestoreDisplayMode();
    writeLine("display: restored");
}

void PlatformMessageBox(PlatformWindow* window, const char* text, const char* caption) {
    writeLine("message box:");
    writeLine(caption);
    writeLine(text);
    backendMessageBox(window, text, caption);
}

bool PlatformDispatchMessage() {
    const bool more = backendDispatchMessage();
    if (!more) {
        writeLine("loop: quit message");
    }
    return more;
}

void PlatformSwapBuffers(PlatformWindow* window) {
    writeFrame(pictureWidth(), pictureHeight());
    backendSwapBuffers(window);
}

void PlatformExit(int32_t status) {
    writeLine("exit: status", static_cast<uint32_t>(status));
    backendExit(status);
}

bool PlatformSoundOpen(PlatformWindow* window) {
    if (backendSoundOpen(window)) {
        writeLine("sound: DirectSoundCreate succeeded");
        return true;
    }
    // The backend keeps DSOUND.DLL loaded once found: where it failed shows from outside.
    const HMODULE library = GetModuleHandleA("DSOUND.DLL");
    if (library == nullptr) {
        writeLine("sound: no DSOUND.DLL");
    } else if (GetProcAddress(library, "DirectSoundCreate") == nullptr) {
        writeLine("sound: no DirectSoundCreate");
    } else {
        writeLine("sound: DirectSoundCreate failed");
    }
    return false;
}

bool PlatformSoundCreateBuffer(uint32_t bufferBytes) {
    const bool made = backendSoundCreateBuffer(bufferBytes);
    writeLine(made ? "sound: buffers made" : "sound: buffers failed", bufferBytes);
    return made;
}

PlatformSoundResult PlatformSoundPlay() {
    const PlatformSoundResult result = backendSoundPlay();
    writeLine(result == PlatformSoundOk ? "sound: playing" : "sound: Play failed");
    return result;
}
