// Fuzz target of the song compiler: an input is a source folder written as one text, each file
// after a line "@@ PATH" (PATH relative to the folder; one ending in '/' makes a folder there).
// The folder is written out afresh and built. Every source must give either an image that the
// player's loader accepts or an error naming a file of the folder ("FILE:LINE: what" or
// "FILE: what"), and must do so quickly (libFuzzer's -timeout).
#include "tests/fuzz/FuzzTarget.h"

#include "music/ModuleCheck.h"
#include "tools/song/SongCompiler.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A path the bundle may name: relative, inside the folder, of plain characters.
bool plainPath(const std::string& path) {
    if (path.empty() || path.size() > 64 || path[0] == '/' || path.find("..") != std::string::npos)
        return false;
    for (char c : path)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '-' || c == '_' || c == '/'))
            return false;
    return true;
}

// Writes the bundle's files into folder; false when it names a path it may not.
bool writeBundle(const uint8_t* data, size_t size, const fs::path& folder) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream file;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at                     = end + 1;
        if (line.rfind("@@ ", 0) == 0) {
            const std::string path = line.substr(3);
            if (!plainPath(path))
                return false;
            file.close();
            std::error_code ignored;
            if (path.back() == '/') {
                fs::create_directories(folder / path, ignored);
                continue;
            }
            fs::create_directories((folder / path).parent_path(), ignored);
            file.open(folder / path, std::ios::binary);
            continue;
        }
        if (file.is_open())
            file << line << '\n';
    }
    return true;
}

// "FILE:LINE: what" or "FILE: what", FILE inside the folder.
bool namesAPlace(const std::string& error, const std::string& folder) {
    if (error.rfind(folder + "/", 0) != 0)
        return false;
    const size_t colon = error.find(':', folder.size() + 1);
    if (colon == std::string::npos || colon + 1 >= error.size())
        return false;
    if (error[colon + 1] == ' ')
        return true;
    size_t digits = colon + 1;
    while (digits < error.size() && error[digits] >= '0' && error[digits] <= '9')
        ++digits;
    return digits > colon + 1 && error.compare(digits, 2, ": ") == 0;
}

// The folder the inputs are written to, one a process, removed when the process ends.
struct ScratchFolder {
    fs::path path = fs::temp_directory_path() / ("qelv-fuzz-song-source-" + std::to_string(getpid()));
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// What the target keeps from one input to the next.
struct Target {
    ScratchFolder scratch;
    bool lastPassed = false; // the last input built
};

Target target;

} // namespace

bool FuzzLastInputPassed() {
    return target.lastPassed;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    target.lastPassed      = false;
    const fs::path& folder = target.scratch.path;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    if (!writeBundle(data, size, folder))
        return 0;
    std::vector<uint8_t> image;
    std::string error;
    if (BuildSongImage(folder.string(), image, error)) {
        target.lastPassed = true;
        if (const char* reason = CheckModuleImage(image.data(), static_cast<uint32_t>(image.size()))) {
            std::fprintf(stderr, "loader: %s\n", reason);
            FuzzFault("a source built into an image that the player's loader refuses");
        }
    } else if (!namesAPlace(error, folder.string())) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        FuzzFault("a source's error names no file of the source");
    }
    return 0;
}
