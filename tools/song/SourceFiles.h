// The readers of the song source's three kinds of file, in the order ReadSongSource calls them:
// song.txt first (the patterns need its channel count), instruments.txt next (a cell's instrument
// must exist), then each pattern the order list names. Each reports its first mistake as
// "FILE:LINE: what".
#pragma once

#include "tools/song/SongSource.h"

#include <string>

// song.txt: the header settings and the order list.
bool ReadSongFile(const std::string& path, SongSource& song, std::string& error);

// instruments.txt: the instruments, their sample shapes, envelopes and synthesis recipes.
bool ReadInstrumentFile(const std::string& path, SongSource& song, std::string& error);

// patterns/pattern-NN.txt: a pattern's row count and its rows of cells.
bool ReadPatternFile(const std::string& path, int number, const SongSource& song, PatternSource& pattern,
                     std::string& error);
