// Where the development window's song comes from: the one built into the program, a song image
// file, or a song source folder compiled in the process; reading it again after an edit, and a
// fingerprint of its files that changes when any of them does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class SongOrigin {
    BuiltIn, // data/SongImage.cpp
    Image,   // a QXM file
    Folder,  // a source folder, as data/song
};

struct WorkbenchSong {
    SongOrigin origin = SongOrigin::BuiltIn;
    std::string path; // the file or folder, empty for the built-in song
};

// What a path names: a folder is a song source, anything else an image file.
WorkbenchSong SongAt(const std::string& path);
// Reads (or compiles) the song into image; false with the reason ("FILE:LINE: what" for a source).
bool ReadWorkbenchSong(const WorkbenchSong& song, std::vector<uint8_t>& image, std::string& error);
// The names, sizes and modification times of the song's files: equal as long as none changed.
std::string SongFingerprint(const WorkbenchSong& song);
