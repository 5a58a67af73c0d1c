// Keeps the libraries under SDL from printing their own complaints on standard error, where a
// newcomer reads them as the show's errors: ALSA's eight lines when there is no sound card. The
// backend says once, in its own words, what is missing instead.
#pragma once

// Call before SDL starts its audio; later calls do nothing.
void sdlQuietLibraries();
