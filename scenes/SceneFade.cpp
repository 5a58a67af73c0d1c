// SceneFade: one full-screen quad of the fade colour, its alpha rising or falling over the run.
// A run begins on the first active frame of an entry that is not the record's owner.
#include "scenes/SceneFade.h"

#include "platform/gl/GlHeaders.h"

namespace {

void initFade(void* params) {
    if (params != nullptr) {
        static_cast<FadeParams*>(params)->running = 0;
    }
}

void renderFade(const ScriptEntry& entry, const ShowTime& time) {
    FadeParams& p    = *static_cast<FadeParams*>(entry.params);
    const double now = time.seconds;
    if (p.running == 0 && p.owner != &entry) {
        p.running      = 1;
        p.startSeconds = now;
        p.owner        = &entry;
    }
    if (p.running == 0) {
        return;
    }
    const double t = now - p.startSeconds;
    if (t > p.duration) {
        p.running = 0;
        return;
    }
    double a = t / p.duration;
    if (p.rising == 0) {
        a = 1.0 - a;
    }

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(p.color.red, p.color.green, p.color.blue, static_cast<float>(a));
    glBegin(GL_QUADS);
    glVertex3f(-10.0f, -10.0f, -1.0f);
    glVertex3f(10.0f, -10.0f, -1.0f);
    glVertex3f(10.0f, 10.0f, -1.0f);
    glVertex3f(-10.0f, 10.0f, -1.0f);
    glEnd();
    glPopMatrix();
}

} // namespace

const SceneKind SceneFade = {initFade, renderFade};
