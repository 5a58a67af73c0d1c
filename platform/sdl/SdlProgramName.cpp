// The name the SDL backend's messages begin with.
#include "platform/sdl/SdlProgramName.h"

namespace {

struct {
    const char* name = nullptr; // none: the show's own
} program;

} // namespace

void sdlSetProgramName(const char* name) {
    program.name = name;
}

const char* sdlProgramName() {
    return program.name != nullptr ? program.name : "qelv";
}
