// What a thread the POSIX thread file started does last, after its entry returns: defined by the
// sound device the Linux builds link (platform/sdl/SdlSound.cpp), which frees there what its calls
// kept for the thread.
#pragma once

void threadEnd();
