// The pieces of view set-up that several scenes share: the picture's 4:3 aspect as they hand it to
// gluPerspective, the size of a pixel of the 480-line picture the show was made for, a perspective
// projection over an identity model-view, and the translucent black quad that darkens what earlier
// frames left.
#pragma once

#include <cstdint>

// 4/3 in single precision, as a double: 1.3333333730697632.
constexpr double SceneAspect = static_cast<double>(4.0f / 3.0f);

// The show was made for a picture 480 pixels high: points and lines of n pixels there are n * height
// / 480 pixels wide in a picture of another height, so that they cover the same share of it.
// Records the height of the picture being drawn (480 until set).
void setScenePictureHeight(int32_t height);
// n pixels of the 480-line picture in pixels of the picture being drawn (exactly n at 480).
float scenePixels(float n);

// Makes gluPerspective(fieldOfView, SceneAspect, nearPlane, farPlane) the projection (field of view
// in degrees, distances in eye units) and leaves the model-view matrix current and identity.
void loadPerspectiveView(double fieldOfView, double nearPlane, double farPlane);

// Draws a black quad of the given alpha (0..1) over x and y from -20 to 20 at depth z of the current
// model-view, with whatever blending, depth test and polygon mode are set.
void drawBlackQuad(float alpha, float z);
