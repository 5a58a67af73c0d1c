// PlatformExit on Windows: ExitProcess, which also ends the audio thread and lets the system undo
// a full-screen display mode.
#include "platform/PlatformExit.h"

#include <windows.h>

void PlatformExit(int32_t status) {
    ExitProcess(static_cast<UINT>(status));
}
