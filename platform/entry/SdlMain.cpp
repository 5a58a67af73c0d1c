// The show's process entry on Linux. The status ShowMain returns ends the process at once, as the
// destroy sequence does: the audio thread may still be running, so no static destructors run.
#include "platform/PlatformExit.h"
#include "runtime/ShowMain.h"

int main() {
    PlatformExit(ShowMain());
}
