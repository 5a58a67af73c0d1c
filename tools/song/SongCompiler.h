// The song compiler: a parsed source becomes the module writer's description (with every sample
// synthesised), then a QXM image; and the image becomes the embedded C++ data file.
#pragma once

#include "tools/song/SongSource.h"
#include "tools/songlib/ModuleWriter.h"

#include <cstdint>
#include <string>
#include <vector>

// Fills a module description from a source; false with a message when a recipe gives no usable
// sample ("instruments.txt:LINE: ...") or the writer's checks find a mistake the parser cannot see.
bool DescribeSong(const SongSource& song, ModuleDescription& description, std::string& error);

// Reads a source folder and builds its image; false with "FILE:LINE: what" or the writer's message.
bool BuildSongImage(const std::string& folder, std::vector<uint8_t>& image, std::string& error);

// Reads a source folder and builds its image and the text of data/SongImage.cpp that holds it as
// the programs do: the image's score (everything before the sample block) and the instruments'
// recipes, from which each program makes the whole image at start-up (music/SynthSong.h). False
// with a message, as BuildSongImage, or when the score and recipes would not make that same image.
bool BuildEmbeddedSong(const std::string& folder, std::vector<uint8_t>& image, std::string& text,
                       std::string& error);
