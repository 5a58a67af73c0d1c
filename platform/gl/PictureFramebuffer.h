// The picture that keeps its image: an offscreen colour+depth framebuffer of any size the show draws
// into and that persists from frame to frame, optionally multisampled (then resolved into a plain
// picture for showing and reading), shown by a scaled copy to the window at each swap. Shared by
// every backend (it needs only a current GL context and a way to look up GL entry points).
#pragma once

#include <cstdint>

// Looks up a GL entry point by name (eglGetProcAddress, SDL_GL_GetProcAddress, wglGetProcAddress).
using GlProcLoader = void* (*)(const char* name);

// Pixel buffers the picture can be read into without waiting (see pictureReadBegin), and how many
// reads may be begun and not yet mapped at once.
inline constexpr int32_t PictureReadSlots     = 16;
inline constexpr int32_t PictureReadsInFlight = 4;

// Creates the picture at width x height with a depth buffer of depthBits (32, else the nearest the
// driver renders: 24, then 16), binds it for drawing and reading and sets the viewport to it. With
// samples above 1 the picture is multisampled with that many samples, or the most the driver
// offers below it (plain when it offers none). False when the context offers no framebuffer
// objects. Calling it again only rebinds.
bool pictureCreate(GlProcLoader load, int32_t width, int32_t height, int32_t depthBits, int32_t samples = 1);
// Forgets the picture after its context was destroyed, so that pictureCreate makes a new one.
void pictureForget();
// Gives the picture a new size (its content is lost) and rebinds it.
void pictureResize(int32_t width, int32_t height);
// Gives the picture a new size and samples (as pictureCreate chooses them; its content is lost),
// rebinds it and sets the viewport to it; false when no storage could be had.
bool pictureReshape(int32_t width, int32_t height, int32_t samples);
// Width and height of the picture, in pixels.
int32_t pictureWidth();
int32_t pictureHeight();
// Depth bits of the picture's depth buffer, 0 before pictureCreate.
int32_t pictureDepthBits();
// Samples a pixel of the picture holds: 1 for a plain picture, 0 before pictureCreate.
int32_t pictureSamples();
// Copies width * height * 4 bytes of the picture, RGBA, top row first.
void pictureReadPixels(uint8_t* rgba);
// Starts copying the picture as it stands for pixel buffer slot (0 to PictureReadSlots - 1) and
// returns without waiting for the drawing to finish; at most PictureReadsInFlight reads may be
// begun and not yet mapped. False when the context has no pixel buffers.
bool pictureReadBegin(int32_t slot);
// Reads slot's copy into its pixel buffer (waiting for the copy only if the drawing before it is
// still going on) and lends its width * height * 4 bytes, RGBA, top row first, until
// pictureReadEnd; null when the copy cannot be had. The picture's size must not change between.
const uint8_t* pictureReadMap(int32_t slot);
// Hands slot's bytes back, so that the slot can take the next copy.
void pictureReadEnd(int32_t slot);
// True when reads of the picture are copied by drawing (framebuffer fetch into mapped buffers), so
// that neither beginning nor mapping a read waits for the drawing after it; false when copies are
// blitted (a multisampled picture, or a driver without the means).
bool pictureCopiesByFetch();
// Where the picture is shown in a window: the largest rectangle of its shape that fits, centred
// (pixels, x and y from the lower left corner).
struct PicturePlace {
    int32_t x, y, width, height;
};
PicturePlace picturePlacement(int32_t windowWidth, int32_t windowHeight);
// Copies the picture to the window's back buffer, scaled to fit with its shape kept (black bars),
// then binds the picture again. The caller swaps.
void picturePresent(int32_t windowWidth, int32_t windowHeight);
