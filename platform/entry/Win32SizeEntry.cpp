// The process entry of the 64 KiB show: the program links without the C runtime's start files, so
// this runs the static constructors (as the start files would: the last listed first), the show,
// and the end of the process itself. Windows' own DLLs, msvcrt's among them, set themselves up.
#include "runtime/ShowMain.h"

#include <windows.h>

// The linker's list of constructors: -1, the constructors, 0.
extern "C" void (*__CTOR_LIST__[])();

extern "C" void qelvSizeEntry() {
    int count = 0;
    while (__CTOR_LIST__[count + 1] != nullptr) {
        ++count;
    }
    for (; count > 0; --count) {
        __CTOR_LIST__[count]();
    }
    ExitProcess(static_cast<UINT>(ShowMain()));
}
