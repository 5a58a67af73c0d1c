// The show's entry in the browser: the show itself, through the same start-up as on every
// platform, or, asked for by the page (--stepped), the stepped show.
#include "music/AudioOutput.h"
#include "platform/PlatformExit.h"
#include "platform/entry/WebSteppedShow.h"
#include "runtime/ShowMain.h"

#include <emscripten/emscripten.h>

#include <cstring>

// The song position being heard, order * 256 + row, for the page.
extern "C" EMSCRIPTEN_KEEPALIVE int qelvHeardPosition() {
    return AudioHeardPosition();
}

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--stepped") == 0) {
        webRunSteppedShow(argc, argv);
    }
    PlatformExit(ShowMain());
}
