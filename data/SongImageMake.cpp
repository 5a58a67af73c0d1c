// The song's image made once, at start-up, from the score and recipes the program holds.
#include "data/SongImage.h"

namespace {

struct SongImageState {
    bool made; // SongImage holds the image (or was made and has been decoded since)
};
SongImageState songImage = {};

} // namespace

void SongImageMake() {
    if (!songImage.made) {
        SynthSongImage(SongSynth, SongImage); // the held recipes are trusted: they make their sample
        songImage.made = true;
    }
}
