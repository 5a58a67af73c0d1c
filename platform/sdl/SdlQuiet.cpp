// ALSA's error printer replaced by one that prints nothing. SDL opens libasound itself, by name, when
// it starts its ALSA driver; opened here first under the same name, it is the same library, so the
// handler set here is the one SDL's calls meet. Where there is no libasound, nothing is done.
#include "platform/sdl/SdlQuiet.h"

#include <dlfcn.h>

namespace {

// libasound's error handler: where the complaint arose, its error code and a printf format.
using AlsaErrorHandler    = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

struct {
    bool done = false;
} quiet;

void saySilently(const char*, int, const char*, int, const char*, ...) {}

} // namespace

void sdlQuietLibraries() {
    if (quiet.done) {
        return;
    }
    quiet.done  = true;
    void* alsa  = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL); // kept open for the process
    void* found = alsa != nullptr ? dlsym(alsa, "snd_lib_error_set_handler") : nullptr;
    if (found != nullptr) {
        reinterpret_cast<AlsaSetErrorHandler>(found)(saySilently);
    }
}
