// qelv-show: builds the show's script and params records from their readable source.
//   qelv-show build SRC_DIR [--cpp DATA_DIR] [--check DATA_DIR] [--song FILE.qxm|SONG_DIR]
#include "data/SongImage.h"
#include "tools/common/CommandLine.h"
#include "tools/common/ToolFiles.h"
#include "tools/show/ShowCpp.h"
#include "tools/show/ShowSource.h"
#include "tools/song/SongCompiler.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs the command build, which reads a show's source, checks it against a song, and compares or
// writes the C++ files generated from it. main looks up the first word in Commands and hands the
// arguments after it to that command with its own usage text. build then works in one direction:
// arguments, song image, song shape, show source, generated texts, comparison, writing. The first
// step that fails ends the run with a message and a status, so no output is opened before the
// source has been read and accepted.
const char* const Usage =
    "usage: qelv-show COMMAND [ARGUMENTS]\n"
    "Builds the show's script and params records from their readable source.\n"
    "\n"
    "  qelv-show build SRC_DIR [--cpp DATA_DIR] [--check DATA_DIR] [--song FILE.qxm|SONG_DIR]\n"
    "\n"
    "qelv-show COMMAND --help tells more of each command.\n";

const char* const BuildUsage =
    "usage: qelv-show build SRC_DIR [--cpp DATA_DIR] [--check DATA_DIR] [--song FILE.qxm|SONG_DIR]\n"
    "Reads the show's source in SRC_DIR (script.txt, colours.txt and the files of params records;\n"
    "see data/show/README.md), checks it against the song, and writes the C++ data files the show\n"
    "compiles (ShowScript.h, ShowScript.cpp, ShowRecords.h, ShowEntryNames.cpp, CrawlerRecord.cpp,\n"
    "FadeRecords.cpp, RingRecords.cpp, MeshRecords.cpp, WordRecords.cpp).\n"
    "\n"
    "  --cpp DATA_DIR    write the files into DATA_DIR (data/); nothing is written after a mistake\n"
    "  --check DATA_DIR  write nothing; fail unless the files in DATA_DIR are what --cpp would write\n"
    "  --song SONG       check the spans against this song image or song source folder rather than\n"
    "                    the song built into the program\n"
    "Without --cpp or --check it only reads and checks the source.\n";

// Hands the status back so that a caller can report and leave in one return; mistakes in the
// source give 1, and trouble with the generated files gives FileStatus.
int fail(const std::string& message, int status = 1) {
    std::fprintf(stderr, "qelv-show: %s\n", message.c_str());
    return status;
}

// An empty folder adds no slash, as "/name" would point at the root instead of the current folder.
std::string inFolder(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The song the spans are checked against: the built-in one, an image, or a source folder built here.
bool readSong(const std::string& song, std::vector<uint8_t>& image, std::string& error) {
    if (song.empty()) {
        // SongImage is filled at run time, so it has to be made before it is copied.
        SongImageMake();
        image.assign(SongImage, SongImage + SongImageSize);
        return true;
    }
    std::error_code folder;
    // With an error code the test does not throw: a path that does not exist counts as no folder
    // and goes on to ReadInputFile, whose message is then shown.
    if (std::filesystem::is_directory(song, folder))
        return BuildSongImage(song, image, error);
    return ReadInputFile(song, image, error);
}

int build(CommandLine& line) {
    std::string source, cpp, check, song;
    while (line.next()) {
        if (line.is("--cpp"))
            line.text(cpp);
        else if (line.is("--check"))
            line.text(check);
        else if (line.is("--song"))
            line.text(song);
        else if (line.positional() && source.empty())
            source = line.word();
        else
            line.unknown();
    }
    // Said only when no other mistake was found and no help was asked for, so that it does not
    // stand in for either.
    if (!line.helpAsked() && !line.failed() && source.empty())
        line.fail("the source folder SRC_DIR is missing");
    // A negative status means go on; zero or more is the exit status to leave with.
    if (const int status = line.finish(); status >= 0)
        return status;

    std::vector<uint8_t> image;
    std::string error;
    SongShape shape;
    if (!readSong(song, image, error))
        return fail(error);
    if (!SongShapeOf(image, shape, error))
        return fail((song.empty() ? std::string("built-in song") : song) + ": " + error);
    ShowSource show;
    if (!ReadShowSource(source, shape, show, error))
        return fail(error);
    const std::vector<ShowCppFile> files = WriteShowCpp(show);
    const size_t records =
        show.crawlers.size() + show.fades.size() + show.rings.size() + show.meshes.size() + show.words.size();
    const std::string figures = std::to_string(show.script.size()) + " entries, " + std::to_string(records) +
                                " records, " + std::to_string(show.colours.size()) + " colours";

    if (!check.empty()) {
        for (const ShowCppFile& file : files) {
            const std::string path = inFolder(check, file.name);
            int differing          = 0;
            // The first file that differs or cannot be read ends the check. A difference gives
            // status 1 and an unreadable file FileStatus, so a calling script can tell them apart.
            switch (CompareCommittedFile(path, file.text, differing, error)) {
            case CommittedFile::Same:
                break;
            case CommittedFile::Differs:
                return fail(path + " differs from what " + source + " gives, from line " +
                            std::to_string(differing) + "; rebuild it with qelv-show build " + source +
                            " --cpp " + check);
            case CommittedFile::Unreadable:
                return fail(error, FileStatus);
            }
        }
        std::printf("%s matches %s (%zu files: %s)\n", check.c_str(), source.c_str(), files.size(),
                    figures.c_str());
    }
    // With both options given, this is reached only after the comparison has passed.
    if (!cpp.empty()) {
        // Every file is written whole under a temporary name before any takes its own.
        std::vector<OutputFile> outputs(files.size());
        for (size_t i = 0; i < files.size(); ++i) {
            if (!OutputOpen(outputs[i], inFolder(cpp, files[i].name), error) ||
                !OutputWrite(outputs[i], files[i].text.data(), files[i].text.size(), error)) {
                // Output i is abandoned too, since it may have been opened before its write
                // failed. A failure at i = 2 abandons 0, 1 and 2; the later ones were not opened
                // yet.
                for (size_t j = 0; j <= i; ++j)
                    OutputAbandon(outputs[j]);
                return fail(error, FileStatus);
            }
        }
        for (size_t i = 0; i < files.size(); ++i)
            if (!OutputCommit(outputs[i], error)) {
                // Outputs before i already have their own names and stay. A failure at i = 2 keeps
                // 0 and 1 and abandons 3 onwards.
                for (size_t j = i + 1; j < files.size(); ++j)
                    OutputAbandon(outputs[j]);
                return fail(error, FileStatus);
            }
        std::printf("wrote %zu files into %s from %s: %s\n", files.size(), cpp.c_str(), source.c_str(),
                    figures.c_str());
    }
    if (check.empty() && cpp.empty())
        std::printf("%s: %s\n", source.c_str(), figures.c_str());
    return 0;
}

struct Command {
    const char* name;
    const char* usage;
    int (*run)(CommandLine& line);
};

// main finds commands through this table, but its two messages spell out "build" by hand, so a new
// command needs both changed.
const Command Commands[] = {{"build", BuildUsage, build}};

} // namespace

int main(int argc, char** argv) {
    CommandLine line("qelv-show", Usage, argc, argv);
    if (line.next()) {
        for (const Command& c : Commands)
            if (line.positional() && line.word() == c.name) {
                // A second reader over the same arguments: the 2 skips the program's name and the
                // command word, and --help after the command now shows that command's usage.
                CommandLine words(std::string("qelv-show ") + c.name, c.usage, argc, argv, 2);
                return c.run(words);
            }
        if (line.positional())
            line.fail("unknown command " + Quoted(line.word()) + " (the command is build)");
        else
            line.unknown();
    } else if (!line.helpAsked()) {
        // next() also returns false when help was asked for, which is no mistake.
        line.fail("a command is needed: build");
    }
    return line.finish();
}
