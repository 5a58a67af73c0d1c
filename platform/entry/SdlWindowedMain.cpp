// The process entry of qelv-windowed (installed as qelv-workbench), the show in a window for the
// people working on it. Unlike the show it reads a command line (through the tools' helper): where
// to start, which song and show source to play, whether to follow their edits and how much to keep
// for jumps; then the workbench runs the window.
#include "platform/sdl/SdlProgramName.h"
#include "tools/common/CommandLine.h"
#include "tools/common/ToolFiles.h"
#include "tools/workbench/Workbench.h"

#include <cstdio>
#include <string>

namespace {

// The usage, in the program's name as it was called.
std::string usage(const std::string& name) {
    std::string text =
        "usage: " + name +
        " [--from ORDER:ROW] [--song FILE|DIR] [--show DIR] [--watch] [--paused] [--keep MB]\n"
        "Runs the show in a window, frame by frame as the capture tool renders it (60 a second), with its\n"
        "sound, the picture scaled to fit the window. The title bar tells the song position, frames a\n"
        "second (or paused) and the show clock; messages, the help and a timeline are drawn over the\n"
        "picture, never into it.\n"
        "\n"
        "  --from ORDER:ROW  start there, every scene as the show has it there: the frames before it are\n"
        "                    run fast, the last four seconds of them drawn (the picture says \"settling\"\n"
        "                    until an exact replay has caught it up, while paused)\n"
        "  --song FILE|DIR   play a song image, or a song source folder (as data/song) compiled here\n"
        "  --show DIR        draw the show source in DIR (as data/show), checked against the song\n"
        "  --watch           read the --song and --show again, by themselves, whenever one of their\n"
        "                    source files changes (not dotfiles, swap files or backups beside them)\n"
        "  --paused          stand still at the start, as after Space\n"
        "  --keep MB         memory for the pictures kept as the show passes (default " +
        std::to_string(WorkbenchDefaultKeptMegabytes) +
        "; 2.3 MB each at\n"
        "                    640x480, 84 MB at 1920x1440 with 4 samples)\n"
        "  -h, --help        this text\n"
        "\n"
        "Keys (those pressed during a jump wait, in order):\n";
    for (const char* const* line = WorkbenchKeys; *line != nullptr; ++line) {
        text += std::string("  ") + *line + "\n";
    }
    return text;
}

// The name the program was called by, for its messages: the last part of argv[0].
std::string programName(const char* argv0) {
    const std::string path = argv0 != nullptr && argv0[0] != 0 ? argv0 : "qelv-windowed";
    return path.substr(path.rfind('/') + 1);
}

} // namespace

int main(int argc, char** argv) {
    const std::string name = programName(argc > 0 ? argv[0] : nullptr);
    sdlSetProgramName(name.c_str());
    CommandLine line(name, usage(name), argc, argv);
    WorkbenchOptions options;
    bool songGiven = false;
    while (line.next()) {
        if (line.is("--from")) {
            line.position(options.from);
        } else if (line.is("--song")) {
            std::string path;
            songGiven    = line.text(path);
            options.song = SongAt(path);
        } else if (line.is("--show")) {
            line.text(options.show);
        } else if (line.is("--watch")) {
            options.watch = line.flag();
        } else if (line.is("--paused")) {
            options.paused = line.flag();
        } else if (line.is("--keep")) {
            int32_t megabytes = 0;
            if (line.number(0, 1 << 20, megabytes)) {
                options.keptMegabytes = megabytes;
            }
        } else {
            line.unknown();
        }
    }
    if (!line.helpAsked() && !line.failed() && options.watch && !songGiven && options.show.empty()) {
        line.fail("--watch follows the files of a --song or a --show");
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
    ShowSource show;
    if (!options.show.empty() && !ReadWorkbenchShow(options.show, image, show, error)) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return FileStatus;
    }
    const ShowSource* source = options.show.empty() ? nullptr : &show;
    if (!CheckWorkbenchStart(image, options.from, source, error)) {
        line.fail("--from " + error);
        return line.finish();
    }
    return WorkbenchMain(options, std::move(image), source);
}
