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

// The text of data/SongImage.cpp holding an image.
std::string EmbeddedImageSource(const std::vector<uint8_t>& image);
