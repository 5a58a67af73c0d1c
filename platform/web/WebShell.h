// What the web backend's files share beyond the platform interface: the scheduling of the fiber
// threads at each swap, the exit hook of the stepped show, and the page's start options.
#pragma once

#include <cstdint>

// Runs a thread whose sleep is over until it sleeps again (called at each buffer swap).
void webRunDueThreads();
// Sets a step PlatformExit runs first, with the exit status; null for none.
void webSetExitHook(void (*hook)(int32_t status));
