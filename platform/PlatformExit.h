// Ending the process: one operation for the whole show, used by the destroy sequence and the end
// scene. A backend may finish its own work first (the capture tool closes its files).
#pragma once

#include <cstdint>

// Ends the process at once with status; does not return.
[[noreturn]] void PlatformExit(int32_t status);
