// The show's process entry on Windows: a GUI program with no command line of its own.
#include "runtime/ShowMain.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return ShowMain();
}
