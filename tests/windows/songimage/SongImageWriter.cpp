// qelv-test-song-image.exe: makes the song image as the Windows show does at start-up and writes it
// to song-image.qxm in the working directory, for the tests to hold against the Linux one.
#include "data/SongImage.h"

#include <cstdio>

int main() {
    SongImageMake();
    std::FILE* file = std::fopen("song-image.qxm", "wb");
    if (file == nullptr) {
        return 1;
    }
    const bool written = std::fwrite(SongImage, 1, SongImageSize, file) == SongImageSize;
    return std::fclose(file) == 0 && written ? 0 : 1;
}
