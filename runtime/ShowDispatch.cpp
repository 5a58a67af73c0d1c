// The init pass, the frame dispatch over the show script, and the show clock. Nothing here
// allocates; the dispatch walks all 47 entries every frame.
#include "runtime/ShowDispatch.h"

#include "data/ShowScript.h"
#include "music/AudioOutput.h"
#include "music/SongPos.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformWindow.h"
#include "scenes/SceneView.h"

#include "platform/gl/GlHeaders.h"

namespace {

struct ShowState {
    PlatformWindow* window;    // the window ShowInit received
    int64_t clockStart;        // clock count at the end of the init pass
    const ScriptEntry* script; // the script a tool gave to walk, or none: the built-in one
};

ShowState show = {};

} // namespace

void ShowUseScript(const ScriptEntry* script) {
    show.script = script;
}

const ScriptEntry* ShowActiveScript() {
    return show.script != nullptr ? show.script : ShowScript;
}

void ShowInit(PlatformWindow* window) {
    show.window = window;
    for (const ScriptEntry* entry = ShowActiveScript(); entry->kind != nullptr; ++entry) {
        entry->kind->init(entry->params);
    }
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90.0, 1.0, 0.01, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    show.clockStart = PlatformClockCount();
}

double ShowSeconds() {
    const int64_t now = PlatformClockCount();
    return static_cast<double>(now - show.clockStart) / static_cast<double>(PlatformClockFrequency());
}

void SetViewport(int32_t width, int32_t height) {
    glViewport(0, 0, width, height);
    setScenePictureHeight(height);
}

bool ScriptEntryActive(const ScriptEntry& entry, int32_t order, int32_t row) {
    const SongPos at = {order, row};
    return !SongPosBefore(at, {entry.startOrder, entry.startRow}) &&
           !SongPosBefore({entry.endOrder, entry.endRow}, at);
}

int32_t ShowDispatch(const ScriptEntry* script, const ShowTime& time) {
    int32_t rendered = 0;
    for (const ScriptEntry* entry = script; entry->kind != nullptr; ++entry) {
        if (ScriptEntryActive(*entry, time.order, time.row)) {
            entry->kind->render(*entry, time);
            ++rendered;
        }
    }
    return rendered;
}

void ShowFrame() {
    // The position of the sound being heard, not of the newest mix (that one is a buffer ahead).
    const SongPos position = SongPosUnpack(AudioHeardPosition());
    const ShowTime time    = {position.order, position.row, ShowSeconds()};
    if (ShowDispatch(ShowActiveScript(), time) == 0) {
        PlatformDestroyWindow(show.window);
    }
}
