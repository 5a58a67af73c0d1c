// What the Windows backend's files share: the show's one window, as the sound device needs it for
// its cooperative level.
#pragma once

#include <windows.h>

// The show's window, or null before it exists.
HWND win32ShowWindowHandle();
