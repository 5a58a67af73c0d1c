// The one last step a program may ask PlatformExit to run before the process ends, for the
// backends that offer it (headless: the capture tool finishes its video and sound files there; web:
// the stepped show tells the page how the show ended).
#pragma once

#include <cstdint>

// Sets the step, given the exit status; null for none.
void exitStepSet(void (*step)(int32_t status));
// Runs the step once, if one is set (a step that ends the show itself does not run it twice), then
// flushes the C streams.
void exitStepRun(int32_t status);
