// The picture that keeps its image: an offscreen colour+depth framebuffer the show draws into and
// that persists from frame to frame, shown by a scaled copy to the window at each swap. Shared by
// every backend (it needs only a current GL context and a way to look up GL entry points).
#pragma once

#include <cstdint>

// Looks up a GL entry point by name (eglGetProcAddress, SDL_GL_GetProcAddress, wglGetProcAddress).
using GlProcLoader = void* (*)(const char* name);

// Creates the picture at width x height with a depth buffer of depthBits (32, else the nearest the
// driver renders: 24, then 16), binds it for drawing and reading and sets the viewport to it.
// False when the context offers no framebuffer objects. Calling it again only rebinds.
bool pictureCreate(GlProcLoader load, int32_t width, int32_t height, int32_t depthBits);
// Forgets the picture after its context was destroyed, so that pictureCreate makes a new one.
void pictureForget();
// Gives the picture a new size (its content is lost) and rebinds it.
void pictureResize(int32_t width, int32_t height);
// Width and height of the picture, in pixels.
int32_t pictureWidth();
int32_t pictureHeight();
// Depth bits of the picture's depth buffer, 0 before pictureCreate.
int32_t pictureDepthBits();
// Copies width * height * 4 bytes of the picture, RGBA, top row first.
void pictureReadPixels(uint8_t* rgba);
// Copies the picture to the window's back buffer, scaled to fit with its shape kept (black bars),
// then binds the picture again. The caller swaps.
void picturePresent(int32_t windowWidth, int32_t windowHeight);
