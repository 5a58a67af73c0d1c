// Command-line parsing of qelv-capture.
#include "tools/capture/CaptureOptions.h"

#include <cstdlib>
#include <cstring>

namespace {

bool parseNumber(const char* text, int32_t low, int32_t high, int32_t* value) {
    if (text == nullptr || *text == '\0') {
        return false;
    }
    char* end         = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (*end != '\0' || parsed < low || parsed > high) {
        return false;
    }
    *value = static_cast<int32_t>(parsed);
    return true;
}

} // namespace

bool ParseSongPos(const char* text, SongPos* position) {
    const char* colon = std::strchr(text, ':');
    if (colon == nullptr) {
        return false;
    }
    const std::string order(text, colon);
    return parseNumber(order.c_str(), 0, 255, &position->order) &&
           parseNumber(colon + 1, 0, 255, &position->row);
}

const char* CaptureUsage() {
    return "usage: qelv-capture [--fps N] [--at ORDER:ROW --png FILE] [--frames DIR] [--video FILE.mp4]\n"
           "                    [--wav FILE.wav] [--to ORDER:ROW] [--song FILE]\n"
           "Renders the show offline at N frames a second (default 60). With no output option it\n"
           "renders the whole show to qelv.mp4.\n";
}

bool ParseCaptureOptions(int argc, const char* const* argv, CaptureOptions* options, std::string* error) {
    *options = CaptureOptions{};
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const char* value      = i + 1 < argc ? argv[i + 1] : nullptr;
        auto needValue         = [&]() {
            if (value == nullptr) {
                *error = name + " needs a value";
                return false;
            }
            ++i;
            return true;
        };
        if (name == "--fps") {
            if (!needValue()) {
                return false;
            }
            if (!parseNumber(value, 1, 1000, &options->fps)) {
                *error = std::string("--fps wants a whole number from 1 to 1000, not \"") + value + "\"";
                return false;
            }
        } else if (name == "--at" || name == "--to") {
            if (!needValue()) {
                return false;
            }
            SongPos position = {};
            if (!ParseSongPos(value, &position)) {
                *error = name + " wants ORDER:ROW (for example 7:0), not \"" + value + "\"";
                return false;
            }
            if (name == "--at") {
                options->atGiven = true;
                options->at      = position;
            } else {
                options->toGiven = true;
                options->to      = position;
            }
        } else if (name == "--png" || name == "--frames" || name == "--video" || name == "--wav" ||
                   name == "--song") {
            if (!needValue()) {
                return false;
            }
            std::string& target = name == "--png"      ? options->png
                                  : name == "--frames" ? options->framesDir
                                  : name == "--video"  ? options->video
                                  : name == "--wav"    ? options->wav
                                                       : options->song;
            target              = value;
        } else {
            *error = "unknown option \"" + name + "\"";
            return false;
        }
    }
    if (options->atGiven != !options->png.empty()) {
        *error = "--at and --png go together";
        return false;
    }
    if (options->png.empty() && options->framesDir.empty() && options->video.empty() &&
        options->wav.empty()) {
        options->video = "qelv.mp4";
    }
    return true;
}
