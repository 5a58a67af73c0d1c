// The name the SDL backend's messages on standard error begin with: "qelv" for the show, the
// development window's own name for it.
#pragma once

// Sets the name; the text must live as long as the process. Call before the window is made.
void sdlSetProgramName(const char* name);
// The name set, or "qelv".
const char* sdlProgramName();
