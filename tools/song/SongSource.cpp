// Reads the song's source folder: song.txt (header and order list), instruments.txt (sample
// shapes, envelopes and synthesis recipes), then patterns/pattern-NN.txt for every pattern up to
// the highest the order list names. Each kind of file has its reader (SourceFiles.h).
#include "tools/song/SongSource.h"

#include "tools/song/SourceFiles.h"

#include <cstdio>

bool ReadSongSource(const std::string& folder, SongSource& song, std::string& error) {
    song = SongSource{};
    if (!ReadSongFile(folder + "/song.txt", song, error))
        return false;
    if (!ReadInstrumentFile(folder + "/instruments.txt", song, error))
        return false;
    int highest = 0;
    for (uint8_t p : song.orders)
        highest = p > highest ? p : highest;
    for (uint8_t p : song.afterOrders)
        highest = p > highest ? p : highest;
    for (int p = 0; p <= highest; ++p) {
        char name[64];
        std::snprintf(name, sizeof name, "/patterns/pattern-%02d.txt", p);
        song.patterns.emplace_back();
        if (!ReadPatternFile(folder + name, p, song, song.patterns.back(), error))
            return false;
    }
    return true;
}
