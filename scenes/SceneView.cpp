// The view set-up that several scenes share: the pixel size of the picture, their perspective
// projection and the translucent black quad with which they darken the picture before drawing on it.
#include "scenes/SceneView.h"

#include "platform/gl/GlHeaders.h"

static_assert(SceneAspect == 1.3333333730697632);

namespace {
constexpr int32_t DesignHeight = 480; // pixels of the picture the show was made for

// What the view keeps: the height of the picture being drawn.
struct SceneViewState {
    int32_t pictureHeight; // pixels
};

SceneViewState view = {DesignHeight};
} // namespace

void setScenePictureHeight(int32_t height) {
    view.pictureHeight = height > 0 ? height : DesignHeight;
}

float scenePixels(float n) {
    return n * static_cast<float>(view.pictureHeight) / static_cast<float>(DesignHeight);
}

void loadPerspectiveView(double fieldOfView, double nearPlane, double farPlane) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fieldOfView, SceneAspect, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void drawBlackQuad(float alpha, float z) {
    glColor4f(0.0f, 0.0f, 0.0f, alpha);
    glBegin(GL_QUADS);
    glVertex3f(-20.0f, -20.0f, z);
    glVertex3f(20.0f, -20.0f, z);
    glVertex3f(20.0f, 20.0f, z);
    glVertex3f(-20.0f, 20.0f, z);
    glEnd();
}
