// The show's timeline at run time: the init pass over the show script, the frame dispatch that
// draws every entry whose span holds the song position, the show clock and the viewport.
#pragma once

#include "runtime/ShowTypes.h"

struct PlatformWindow;

// For the tools that draw a show source of their own: the script ShowInit, ShowFrame and the
// stepping loop walk from now on, until the end of the process (the built-in ShowScript until
// then; the show itself never names another). Before ShowInit, or between two frames.
void ShowUseScript(const ScriptEntry* script);
// The script the show walks.
const ScriptEntry* ShowActiveScript();

// Keeps the window, runs every script entry's init in table order, sets the default GL state and
// starts the show clock. Once, with the GL context current.
void ShowInit(PlatformWindow* window);
// Draws one frame at the song position being heard; destroys the kept window when no entry is
// active there.
void ShowFrame();
// Seconds since ShowInit ended.
double ShowSeconds();
// glViewport(0, 0, width, height); the scenes draw their points and lines for a picture that high.
void SetViewport(int32_t width, int32_t height);

// True when (order, row) lies within the entry's span, both ends included.
bool ScriptEntryActive(const ScriptEntry& entry, int32_t order, int32_t row);
// Renders, in table order up to the terminator, every entry of script active at the time's
// position; returns how many were rendered.
int32_t ShowDispatch(const ScriptEntry* script, const ShowTime& time);
