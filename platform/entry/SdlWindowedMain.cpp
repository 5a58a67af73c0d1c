// The process entry of qelv-windowed, the show in a 640x480 window for the people working on it.
// Unlike the show it reads a command line (through the tools' helper): where to start, which song
// to play and whether to follow its edits; then the workbench runs the window.
#include "platform/sdl/SdlProgramName.h"
#include "tools/common/CommandLine.h"
#include "tools/common/ToolFiles.h"
#include "tools/workbench/Workbench.h"

#include <cstdio>
#include <string>

namespace {

// NAME stands for the program's name, as it was called (qelv-windowed in a build folder,
// qelv-workbench once installed).
const char* const Usage =
    "usage: NAME [--from ORDER:ROW] [--song FILE|DIR] [--watch] [--paused]\n"
    "Runs the show in a 640x480 window whose picture and viewport follow its size, for the people\n"
    "working on it. The title bar tells where the show stands: the song position, frames a second, the\n"
    "script entries drawn and the show clock.\n"
    "\n"
    "  --from ORDER:ROW  start there, every scene as the show has it there: the show is replayed from\n"
    "                    1:0 offscreen (the title bar shows how far), then goes on with sound\n"
    "  --song FILE|DIR   play a song image, or a song source folder (as data/song) compiled here\n"
    "  --watch           read the --song again, by itself, whenever one of its files changes\n"
    "  --paused          stand still at the start, as after Space\n"
    "  -h, --help        this text\n"
    "\n"
    "Keys: Space pauses and goes on; . while paused draws one more frame of 1/60 s; Left and Right go\n"
    "to the start of the order before or after (replayed as --from does); L holds the music in its\n"
    "order (again: lets go); R reads the song again and plays it from the next row; Escape ends.\n";

// The name the program was called by, for its messages: the last part of argv[0].
std::string programName(const char* argv0) {
    const std::string path = argv0 != nullptr && argv0[0] != 0 ? argv0 : "qelv-windowed";
    return path.substr(path.rfind('/') + 1);
}

} // namespace

int main(int argc, char** argv) {
    const std::string name = programName(argc > 0 ? argv[0] : nullptr);
    std::string usage      = Usage;
    usage.replace(usage.find("NAME"), 4, name);
    sdlSetProgramName(name.c_str());
    CommandLine line(name, usage, argc, argv);
    WorkbenchOptions options;
    bool songGiven = false;
    while (line.next()) {
        if (line.is("--from")) {
            line.position(options.from);
        } else if (line.is("--song")) {
            std::string path;
            songGiven    = line.text(path);
            options.song = SongAt(path);
        } else if (line.is("--watch")) {
            options.watch = line.flag();
        } else if (line.is("--paused")) {
            options.paused = line.flag();
        } else {
            line.unknown();
        }
    }
    if (!line.helpAsked() && !line.failed() && options.watch && !songGiven) {
        line.fail("--watch follows the files of a --song");
    }
    if (const int status = line.finish(); status >= 0) {
        return status;
    }
    std::vector<uint8_t> image;
    std::string error;
    if (!ReadWorkbenchSong(options.song, image, error)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return FileStatus;
    }
    if (!CheckWorkbenchStart(image, options.from, error)) {
        line.fail("--from " + error);
        return line.finish();
    }
    return WorkbenchMain(options, std::move(image));
}
