// PlatformExit on Windows: ExitProcess, which also ends the audio thread and lets the system undo
// a full-screen display mode.
#include "platform/PlatformExit.h"

#include "platform/win32/Win32TestHook.h"

#include <windows.h>

void PlatformExit(int32_t status) {
    win32TestLog("exit: status", static_cast<uint32_t>(status));
    ExitProcess(static_cast<UINT>(status));
}
