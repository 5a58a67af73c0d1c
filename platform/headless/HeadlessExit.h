// Ending the process without a window: the program may register one last step (the capture tool
// finishes its video and sound files there) that runs before the process ends.
#pragma once

#include <cstdint>

// Sets the step PlatformExit runs first, with the exit status; null for none.
void headlessSetExitHook(void (*hook)(int32_t status));
