// The development window's song: the built-in image, an image file checked as the loader checks it,
// or a source folder built by the song compiler; and the fingerprint --watch compares.
#include "tools/workbench/WorkbenchSong.h"

#include "data/SongImage.h"
#include "music/ModuleCheck.h"
#include "tools/common/ToolFiles.h"
#include "tools/song/SongCompiler.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

// Finds out what kind of song a path names, loads it as image bytes, and describes its files as
// text for spotting changes. The origin chosen by SongAt steers both ReadWorkbenchSong and
// SongFingerprint.
WorkbenchSong SongAt(const std::string& path) {
    std::error_code error;
    // The error_code overload doesn't throw; a path that can't be examined counts as an image, and
    // the failure surfaces when it is read.
    return {fs::is_directory(path, error) ? SongOrigin::Folder : SongOrigin::Image, path};
}

bool ReadWorkbenchSong(const WorkbenchSong& song, std::vector<uint8_t>& image, std::string& error) {
    switch (song.origin) {
    case SongOrigin::BuiltIn:
        SongImageMake();
        image.assign(SongImage, SongImage + SongImageSize);
        return true;
    case SongOrigin::Folder:
        return BuildSongImage(song.path, image, error);
    case SongOrigin::Image:
        break;
    }
    if (!ReadInputFile(song.path, image, error)) {
        return false;
    }
    // A null result means the image passed. On failure image already holds the file's bytes, so
    // callers must go by the return value.
    if (const char* reason = CheckModuleImage(image.data(), static_cast<uint32_t>(image.size()))) {
        error = song.path + ": not a playable song image: " + reason;
        return false;
    }
    return true;
}

std::string SongFingerprint(const WorkbenchSong& song) {
    std::vector<std::string> files;
    std::error_code error;
    const auto add = [&](const fs::path& file) {
        // A file that vanishes meanwhile doesn't throw: the calls return their error values, which
        // alter the text too.
        const auto time = fs::last_write_time(file, error).time_since_epoch().count();
        files.push_back(file.string() + " " + std::to_string(fs::file_size(file, error)) + " " +
                        std::to_string(time) + "\n");
    };
    // The built-in song matches neither branch, so its fingerprint is empty and constant.
    if (song.origin == SongOrigin::Image) {
        add(song.path);
    } else if (song.origin == SongOrigin::Folder) {
        for (fs::recursive_directory_iterator it(song.path, error), end; !error && it != end;
             it.increment(error)) {
            if (it->is_regular_file(error)) {
                add(it->path());
            }
        }
    }
    // Directory iteration has no specified order; without sorting, unchanged files could give
    // different fingerprints.
    std::sort(files.begin(), files.end());
    std::string print;
    for (const std::string& file : files) {
        print += file;
    }
    return print;
}
