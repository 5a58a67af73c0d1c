// The test build's record of a run, written into the current directory: qelv-test.log (start-up
// and sound set-up steps, the pixel format and GL renderer, a line about every quarter second of
// frames with the song position heard, whether the sound device plays and the position mixed) and
// the pictures of the first frame, of the first frame at or after 5 s of show time and of the last
// frame (qelv-frame-first.ppm, qelv-frame-5s.ppm, qelv-frame-last.ppm).
#include "platform/win32/Win32TestHook.h"

#include "music/AudioOutput.h"
#include "music/Player.h"
#include "platform/gl/PictureFramebuffer.h"
#include "runtime/ShowDispatch.h"

#include <windows.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr double LogStepSeconds    = 0.25; // show time between two frame lines
constexpr double LaterFrameSeconds = 5.0;  // show time of the second picture
constexpr int32_t MaxSide          = 2048; // pixels, the largest picture written

struct TestRecord {
    HANDLE log;             // qelv-test.log, or null before the first line
    int64_t frames;         // frames drawn so far
    double nextLogSeconds;  // show time of the next frame line
    bool laterFrameWritten; // qelv-frame-5s.ppm exists
};

TestRecord record = {};
uint8_t pixels[MaxSide * MaxSide * 4]; // RGBA, top row first; one picture at a time
uint8_t rowBytes[MaxSide * 3];         // one PPM row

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
    pictureReadPixels(pixels);
    const HANDLE file =
        CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    char header[64];
    const int headerBytes = std::snprintf(header, sizeof header, "P6\n%d %d\n255\n", width, height);
    writeBytes(file, header, static_cast<size_t>(headerBytes));
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* source = pixels + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int32_t x = 0; x < width; ++x) {
            rowBytes[x * 3 + 0] = source[x * 4 + 0];
            rowBytes[x * 3 + 1] = source[x * 4 + 1];
            rowBytes[x * 3 + 2] = source[x * 4 + 2];
        }
        writeBytes(file, rowBytes, static_cast<size_t>(width) * 3);
    }
    CloseHandle(file);
    const SongPos position = SongPosUnpack(AudioHeardPosition());
    char line[200];
    std::snprintf(line, sizeof line, "picture: %s %dx%d position %d:%d seconds %.3f", path, width, height,
                  position.order, position.row, ShowSeconds());
    writeLine(line);
}

} // namespace

void win32TestLog(const char* line) {
    writeLine(line);
}

void win32TestLog(const char* line, uint32_t value) {
    char text[256];
    std::snprintf(text, sizeof text, "%s 0x%08X", line, value);
    writeLine(text);
}

void win32TestPixelFormat(void* dc, int format) {
    PIXELFORMATDESCRIPTOR got = {};
    DescribePixelFormat(static_cast<HDC>(dc), format, sizeof got, &got);
    char line[160];
    std::snprintf(line, sizeof line, "pixel format: number %d has colour bits %d depth bits %d", format,
                  got.cColorBits, got.cDepthBits);
    writeLine(line);
}

void win32TestShown() {
    const char* error = PlayerLoadError();
    writeLine(error == nullptr ? "song: loaded" : "song: not loaded:");
    if (error != nullptr) {
        writeLine(error);
    }
}

void win32TestDestroyed() {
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

void win32TestFrame(int32_t width, int32_t height) {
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
