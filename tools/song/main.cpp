// qelv-song: builds the show's song from its readable source and looks at the result.
//   qelv-song build SRC_DIR [-o FILE.qxm] [--cpp FILE.cpp] [--check FILE.cpp]
//   qelv-song info [FILE.qxm]
//   qelv-song wav [FILE.qxm] -o FILE.wav [--from ORDER] [--to ORDER:ROW]
//   qelv-song play [FILE.qxm|SRC_DIR] [--from ORDER:ROW] [--to ORDER:ROW] [--loop]
//   qelv-song xm [FILE.qxm] -o FILE.xm
// Without a file, info, wav, play and xm read the song held in the program (data/SongImage.cpp).
#include "data/SongImage.h"
#include "music/ModuleCheck.h"
#include "music/SongPos.h"
#include "tools/common/CommandLine.h"
#include "tools/common/ToolFiles.h"
#include "tools/common/WavWriter.h"
#include "tools/song/ImageReader.h"
#include "tools/song/SongCompiler.h"
#include "tools/song/SongInfo.h"
#include "tools/song/SongPlay.h"
#include "tools/song/SongRender.h"
#include "tools/song/XmExport.h"

#include <sys/stat.h>

#include <unistd.h>

#include <cmath>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs the song tool's five commands: compiling a source folder, describing an image, rendering it
// to a WAV file, playing it and exporting it as XM. The first word picks an entry of the command
// table, whose handler reads the remaining words through a CommandLine of its own and returns the
// process's exit status. A handler reads its words first and calls finish before it opens a song;
// a result of 0 or more ends the command there. Image bytes are then turned into an ImageView,
// against which wav and play check the positions asked for, calling finish a second time to report
// a bad one.
const char* const Usage = "usage: qelv-song COMMAND [ARGUMENTS]\n"
                          "Builds the show's song from its readable source and looks at song images.\n"
                          "\n"
                          "  qelv-song build SRC_DIR [-o FILE.qxm] [--cpp FILE.cpp] [--check FILE.cpp]\n"
                          "  qelv-song info [FILE.qxm]\n"
                          "  qelv-song wav [FILE.qxm] -o FILE.wav [--from ORDER] [--to ORDER:ROW]\n"
                          "  qelv-song play [FILE.qxm|SRC_DIR] [--from ORDER:ROW] [--to ORDER:ROW] [--loop]\n"
                          "  qelv-song xm [FILE.qxm] -o FILE.xm\n"
                          "\n"
                          "Without FILE.qxm, info, wav, play and xm read the song built into the program.\n"
                          "qelv-song COMMAND --help tells more of each command.\n";

// The rule in the last line is enforced in build, so a further kind of output has to be added in
// both places.
const char* const BuildUsage =
    "usage: qelv-song build SRC_DIR [-o FILE.qxm] [--cpp FILE.cpp] [--check FILE.cpp]\n"
    "Compiles the song source in SRC_DIR (order list, patterns, instrument recipes; see\n"
    "data/song/README.md) into a QXM image.\n"
    "\n"
    "  -o FILE.qxm       write the image\n"
    "  --cpp FILE.cpp    write the C++ data file that embeds it (data/SongImage.cpp)\n"
    "  --check FILE.cpp  write nothing; fail unless FILE.cpp is what --cpp would write\n"
    "At least one of the three is needed.\n";

const char* const InfoUsage =
    "usage: qelv-song info [FILE.qxm]\n"
    "Prints the header, the order list with each order's played rows and break, and the\n"
    "instrument and sample table of a song image (of the built-in song when no file is given).\n";

const char* const WavUsage =
    "usage: qelv-song wav [FILE.qxm] -o FILE.wav [--from ORDER] [--to ORDER:ROW]\n"
    "Renders a song image (the built-in song when no file is given) through the show's own\n"
    "player and saturation to 16-bit stereo at 44.1 kHz, then prints the level of every order.\n"
    "\n"
    "  -o FILE.wav      where the sound goes\n"
    "  --from ORDER     start at row 0 of this order (default 1, where the show starts)\n"
    "  --to ORDER:ROW   end with this row (default 16:63); it must come after the start\n";

const char* const PlayUsage =
    "usage: qelv-song play [FILE.qxm|SRC_DIR] [--from ORDER:ROW] [--to ORDER:ROW] [--loop]\n"
    "Plays a song image, or a song source folder compiled here (the built-in song when none is\n"
    "given), through the sound device with the show's own player. The status tells the song\n"
    "position, the time played of the whole stretch and a meter per channel ('#' its mix volume,\n"
    "'.' the rest while it sounds, blank while it is silent, 'mute' while it is left out), and on a\n"
    "terminal the current row of every channel as the patterns write it.\n"
    "\n"
    "  --from ORDER:ROW  start as this row is read (default 1:0, where the show starts)\n"
    "  --to ORDER:ROW    end with this row (default: the last row of the order list)\n"
    "  --loop            from the start again at the end, until stopped\n"
    "\n"
    "Keys, when standard input is a terminal:\n"
    "  Space        pause and go on\n"
    "  Left, Right  to the first row of the order before or after\n"
    "  Up, Down     8 rows back or on\n"
    "  L            hold the order playing (again: let it go)\n"
    "  R            read the song again (compile the folder) and play it from the next row\n"
    "  1 to 8       leave the channel out of the mix, or take it back\n"
    "  Shift+1..8   solo the channel (again: every channel); S, then the digit, does the same\n"
    "  0            every channel\n"
    "  Q, Escape    stop (so do Ctrl-C and SIGTERM)\n"
    "The terminal is put back as it was however the player ends; keys typed never reach the shell.\n";

const char* const XmUsage = "usage: qelv-song xm [FILE.qxm] -o FILE.xm\n"
                            "Exports a song image (the built-in song when no file is given) as an\n"
                            "Extended Module that trackers open.\n";

// Returns the status it was given, so that a caller can report and leave in one statement. The
// default of 1 serves errors in the song itself; callers pass FileStatus when a file cannot be
// read or written.
int fail(const std::string& message, int status = 1) {
    std::fprintf(stderr, "qelv-song: %s\n", message.c_str());
    return status;
}

// The image named on the command line, or the built-in one; false with a message and the exit
// status to give.
bool loadImage(const std::string& path, std::vector<uint8_t>& image, std::string& error, int& status) {
    // Set before anything can fail, so a malformed image gives 1 and only an unreadable file
    // changes it to FileStatus.
    status = 1;
    if (path.empty()) {
        // SongImageMake has to run before the bytes are copied. The copy gives the caller a vector
        // of its own, just as reading a file does.
        SongImageMake();
        image.assign(SongImage, SongImage + SongImageSize);
        return true;
    }
    if (!ReadInputFile(path, image, error)) {
        status = FileStatus;
        return false;
    }
    // The loader's own checks name what is wrong with a malformed image.
    if (const char* reason = CheckModuleImage(image.data(), static_cast<uint32_t>(image.size()))) {
        // CheckModuleImage returns a null pointer for a good image, so this is reached only with a
        // reason to print.
        error = path + ": not a playable song image: " + reason;
        return false;
    }
    return true;
}

// The name a message gives the song of path: the path, or "built-in song" for the one built in.
std::string songName(const std::string& path) {
    return path.empty() ? std::string("built-in song") : path;
}

// The image at path (empty: the built-in one), read into view. -1 when it is; otherwise the exit
// status, after saying why.
int readSong(const std::string& path, std::vector<uint8_t>& image, ImageView& view) {
    std::string error;
    int status = 0;
    // loadImage's messages go out as they are; the song's name is put in front only of ReadImage's
    // message below.
    if (!loadImage(path, image, error, status))
        return fail(error, status);
    if (!ReadImage(image, view, error))
        return fail(songName(path) + ": " + error);
    // Not 0, because 0 is an exit status that finish can hand back to end a command successfully.
    return -1;
}

// After a command's words are read: the usage status, or readSong's; -1 when the command goes on.
int finishAndReadSong(CommandLine& line, const std::string& path, std::vector<uint8_t>& image,
                      ImageView& view) {
    // Comes before the song is read, so a usage error or a request for help never waits on a file
    // or gets hidden by a file error.
    if (const int status = line.finish(); status >= 0)
        return status;
    return readSong(path, image, view);
}

// The song image a command reads (empty: the built-in one) and the file it writes.
struct ImageCommand {
    std::string input, output;
};

// One compile yields both the image and the C++ text, so whatever -o, --cpp and --check work with
// comes from the same reading of the source.
int build(CommandLine& line) {
    std::string source, output, cpp, check;
    while (line.next()) {
        if (line.is("-o")) {
            line.text(output);
        } else if (line.is("--cpp")) {
            line.text(cpp);
        } else if (line.is("--check")) {
            line.text(check);
        } else if (line.positional() && source.empty()) {
            // Only the first plain word is the folder; a second one finds source filled and goes
            // to line.unknown().
            source = line.word();
        } else {
            line.unknown();
        }
    }
    // Missing arguments are complained about only when nothing else is wrong and no help was asked
    // for, so an earlier error is not joined by a misleading second one.
    if (!line.helpAsked() && !line.failed()) {
        if (source.empty()) {
            line.fail("the source folder SRC_DIR is missing");
        } else if (output.empty() && cpp.empty() && check.empty()) {
            line.fail("nothing to do: give -o, --cpp or --check");
        }
    }
    if (const int status = line.finish(); status >= 0) {
        return status;
    }
    std::vector<uint8_t> image;
    std::string text, error;
    if (!BuildEmbeddedSong(source, image, text, error))
        return fail(error);
    // Comparing comes before writing: with --check and --cpp naming the same file, the old
    // contents are compared, and a difference returns before they are overwritten.
    if (!check.empty()) {
        int differing = 0;
        switch (CompareCommittedFile(check, text, differing, error)) {
        case CommittedFile::Same:
            break;
        case CommittedFile::Differs:
            // A difference returns the default status 1, whereas a file that cannot be read
            // returns FileStatus.
            return fail(check + " differs from what " + source +
                        " builds; rebuild it with qelv-song build SRC_DIR --cpp FILE.cpp");
        case CommittedFile::Unreadable:
            return fail(error, FileStatus);
        }
        std::printf("%s matches %s (%zu bytes of image)\n", check.c_str(), source.c_str(), image.size());
    }
    // The image is written before the C++ file, so when the second write fails the new image file
    // is already there.
    if (!output.empty() && !WriteOutputFile(output, image.data(), image.size(), error))
        return fail(error, FileStatus);
    if (!cpp.empty() && !WriteOutputFile(cpp, text, error))
        return fail(error, FileStatus);
    // Printed after both writes, so the size appears only when everything asked for has been
    // written.
    if (!output.empty())
        std::printf("%s: %zu bytes\n", output.c_str(), image.size());
    return 0;
}

int info(CommandLine& line) {
    std::string input;
    while (line.next()) {
        if (line.positional() && input.empty())
            input = line.word();
        else
            line.unknown();
    }
    std::vector<uint8_t> image;
    ImageView view;
    if (const int status = finishAndReadSong(line, input, image, view); status >= 0)
        return status;
    // Written with fputs because the description is text, not a format: a percent sign in it
    // prints as it is.
    std::fputs(DescribeImage(view).c_str(), stdout);
    return 0;
}

// Reads "[FILE.qxm] -o OUT" with the options handled by extra (which returns false for a word it
// does not know), and requires the output.
template <typename Extra> void readImageCommand(CommandLine& line, ImageCommand& command, Extra extra) {
    // extra is asked last, after -o and the first plain word, so it cannot take over either. When
    // it knows the current word it has to read that option's value itself and return true; false
    // sends the word to line.unknown().
    while (line.next()) {
        if (line.is("-o"))
            line.text(command.output);
        else if (line.positional() && command.input.empty())
            command.input = line.word();
        else if (!extra())
            line.unknown();
    }
    if (!line.helpAsked() && !line.failed() && command.output.empty())
        line.fail("an output file (-o FILE) is needed");
}

std::string positionText(uint32_t order, uint32_t row) {
    return std::to_string(order) + ":" + std::to_string(row);
}

std::string orderListText(const ImageView& view) {
    // Orders count from 0, so a list of 17 is described as orders 0 to 16.
    return " lies past the song's order list (orders 0 to " + std::to_string(view.orderCount - 1) + ")";
}

// An option's position against the song: an order of its list and a row of that order's pattern;
// false after saying what is wrong.
bool checkPosition(CommandLine& line, const ImageView& view, const char* option, SongPos position) {
    // The fields are signed. A negative order or row turns into a very large unsigned number here,
    // so the upper limits below refuse it as well.
    const auto order     = static_cast<uint32_t>(position.order);
    const auto row       = static_cast<uint32_t>(position.row);
    const std::string at = std::string(option) + " " + positionText(order, row);
    if (order >= view.orderCount) {
        line.fail(at + orderListText(view));
        return false;
    }
    const uint32_t pattern = view.orders[order];
    // An order can name a pattern the image does not hold. It then counts as having no rows, which
    // refuses every row instead of indexing past the patterns.
    const uint32_t rows    = pattern < view.patterns.size() ? view.patterns[pattern].rowCount : 0;
    // With 64 rows, row 63 passes and row 64 is refused.
    if (row >= rows) {
        line.fail(at + " lies past the end of order " + std::to_string(order) + " (rows 0 to " +
                  std::to_string(rows == 0 ? 0 : rows - 1) + ")");
        return false;
    }
    return true;
}

// --from and --to against the song: orders of its list, a row of the order's pattern, and the end
// after the start.
void checkRender(CommandLine& line, const ImageView& view, const RenderRequest& request, bool toGiven) {
    const auto from = static_cast<uint32_t>(request.fromOrder);
    if (from >= view.orderCount) {
        line.fail("--from " + std::to_string(from) + orderListText(view));
        return;
    }
    const SongPos to = {static_cast<int32_t>(request.toOrder), static_cast<int32_t>(request.toRow)};
    // The end is tested only when it was given, and its own position has to be valid first, so one
    // mistake gives one message. Comparing orders is enough because the start is at row 0: with
    // --from 5, an end of 4:63 is refused and 5:0 is accepted.
    if (toGiven && checkPosition(line, view, "--to", to) && request.toOrder < from) {
        line.fail("--to " + positionText(request.toOrder, request.toRow) + " comes before --from " +
                  std::to_string(from));
    }
}

// Renders in one pass: the callback take sends the sound to the file and adds up a level for each
// order as it goes by. The table at the end joins those levels to the row positions and row start
// frames that the render leaves in result.
int wav(CommandLine& line) {
    ImageCommand command;
    RenderRequest request;
    bool toGiven = false;
    readImageCommand(line, command, [&] {
        if (line.is("--from")) {
            // 0 to 255 only limits what can be typed; checkRender compares the order with the
            // song's real list once that has been read.
            line.number(0, 255, request.fromOrder);
        } else if (line.is("--to")) {
            // Starts at zeros so that there are defined values to copy below even when position
            // cannot read the word.
            SongPos to      = {};
            toGiven         = line.position(to);
            request.toOrder = static_cast<uint32_t>(to.order);
            request.toRow   = static_cast<uint32_t>(to.row);
        } else {
            return false;
        }
        return true;
    });
    std::vector<uint8_t> image;
    ImageView view;
    if (const int status = finishAndReadSong(line, command.input, image, view); status >= 0)
        return status;
    checkRender(line, view, request, toGiven);
    // Asked again because checkRender may have recorded a failure since the first time.
    if (const int usage = line.finish(); usage >= 0) {
        return usage;
    }
    // A file that cannot be written at an offset (a pipe, a device) gets the length in its header
    // from a silent render beforehand; a plain file has it written in at the end.
    struct stat target  = {};
    // A path that stat cannot find counts as a plain file, since the output will be created there.
    const bool seekable = stat(command.output.c_str(), &target) != 0 || S_ISREG(target.st_mode);
    RenderResult result;
    std::string error;
    uint64_t expectedValues = 0;
    if (!seekable) {
        // The callback drops the sound and always lets the render go on; only the frame count is
        // wanted. The real render below repeats the same request, so its length matches this one.
        if (!RenderSong(image, request, result, error,
                        [](const int16_t*, uint32_t, uint16_t, std::string&) { return true; }))
            return fail(songName(command.input) + ": " + error);
        // Two values per stereo frame: 44,100 frames make 88,200 values. For a plain file the
        // count stays 0.
        expectedValues = result.frames * 2;
    }

    // The sound streams into the file through a small buffer while each order's level adds up.
    struct OrderLevel {
        int32_t order;
        double sum;   // of the squared 16-bit values
        int32_t peak; // largest magnitude of the 16-bit values
    };
    std::vector<OrderLevel> levels;
    std::vector<int16_t> buffered;
    // 8192 values, which is 4096 stereo frames or 16,384 bytes.
    constexpr size_t BufferValues = 2 * 4096;
    buffered.reserve(BufferValues);
    WavWriter wav;
    // RenderSong returns false both when it fails itself and when take stops it. This flag tells
    // the two apart, so that a write error gets FileStatus and no song name.
    bool writeFailed = false;
    if (!WavBegin(wav, command.output, error, expectedValues))
        return fail(error, FileStatus);
    const auto take = [&](const int16_t* pcm, uint32_t frames, uint16_t position, std::string& why) {
        const int32_t order = SongPosUnpack(position).order;
        // An entry covers an unbroken run of one order. An order that comes back after another one
        // gets a second entry, and the table below splits the rows in the same way.
        if (levels.empty() || levels.back().order != order)
            levels.push_back({order, 0.0, 0});
        OrderLevel& level = levels.back();
        for (uint32_t k = 0; k < 2 * frames; ++k) {
            level.sum += static_cast<double>(pcm[k]) * pcm[k];
            // Widened before taking the magnitude: 32768, the magnitude of -32768, does not fit in
            // 16 bits.
            level.peak = std::max(level.peak, std::abs(static_cast<int32_t>(pcm[k])));
        }
        // The whole block goes in before the size is tested, so the buffer can pass BufferValues
        // for a moment; no block is ever split.
        buffered.insert(buffered.end(), pcm, pcm + 2 * frames);
        if (buffered.size() < BufferValues)
            return true;
        // The message goes into why, RenderSong's own error argument, and the false returned below
        // stops the render.
        writeFailed = !WavAppend(wav, buffered.data(), buffered.size(), why);
        buffered.clear();
        return !writeFailed;
    };
    if (!RenderSong(image, request, result, error, take)) {
        // The unfinished file is given up before the message, whether the song or the writing
        // failed.
        WavAbandon(wav);
        return writeFailed ? fail(error, FileStatus) : fail(songName(command.input) + ": " + error);
    }
    // Writes what is left after the last full buffer, fewer than BufferValues values. Without it
    // the end of the song would be missing from the file.
    if (!WavAppend(wav, buffered.data(), buffered.size(), error)) {
        WavAbandon(wav);
        return fail(error, FileStatus);
    }
    if (!WavFinish(wav, error))
        return fail(error, FileStatus);

    const uint64_t frames = result.frames;
    const uint64_t values = 2 * frames;
    // The casts match %llu, as uint64_t is a different type from unsigned long long on some
    // platforms.
    std::printf("%s: %llu frames, %.2f s, %zu rows; mix peak %d, %llu of %llu values saturated (%.4f%%)\n",
                command.output.c_str(), static_cast<unsigned long long>(frames),
                static_cast<double>(frames) / 44100.0, result.positions.size(), result.peak,
                static_cast<unsigned long long>(result.saturated), static_cast<unsigned long long>(values),
                values == 0 ? 0.0
                            : 100.0 * static_cast<double>(result.saturated) / static_cast<double>(values));
    // Level of each order: RMS and peak of the 16-bit output, in dB of full scale.
    std::printf("order  start s  rows   RMS dBFS  peak dBFS\n");
    // i is the first row of the current run and j the first row after it, so j - i is the run's
    // row count. This works because levels and result.positions are both in playing order.
    size_t i = 0;
    for (const OrderLevel& level : levels) {
        size_t j = i;
        while (j < result.positions.size() && SongPosUnpack(result.positions[j]).order == level.order)
            ++j;
        // A run ends where the next one starts; the last has no next row and ends at the total
        // frame count.
        const uint64_t from = result.rowFrames[i],
                       to   = j < result.rowFrames.size() ? result.rowFrames[j] : frames;
        // The sum covers both channels, so it is divided by two values per frame. A stretch
        // without frames gives 0 instead of a division by zero.
        const double rms    = to > from ? std::sqrt(level.sum / static_cast<double>(2 * (to - from))) : 0.0;
        // 32768 is full scale: an RMS of 16384 is half of it and prints as -6.0. Silence prints as
        // -999.0, since the logarithm of 0 is not a finite number.
        std::printf("%5d  %7.2f  %4zu  %9.1f  %9.1f\n", level.order, static_cast<double>(from) / 44100.0,
                    j - i, rms > 0 ? 20.0 * std::log10(rms / 32768.0) : -999.0,
                    level.peak > 0 ? 20.0 * std::log10(level.peak / 32768.0) : -999.0);
        i = j;
    }
    return 0;
}

// Differs from the other image commands in that the input may also be a source folder, so it picks
// between compiling and loading itself instead of going through readSong.
int play(CommandLine& line) {
    std::string input;
    PlayRequest request;
    while (line.next()) {
        if (line.is("--from")) {
            line.position(request.from);
        } else if (line.is("--to")) {
            // Holds whether a position was really read, and so decides below whether request.to is
            // looked at.
            request.toGiven = line.position(request.to);
        } else if (line.is("--loop")) {
            request.loop = line.flag();
        } else if (line.positional() && input.empty()) {
            input = line.word();
        } else {
            line.unknown();
        }
    }
    if (const int status = line.finish(); status >= 0) {
        return status;
    }
    std::vector<uint8_t> image;
    std::string error;
    int status = 0;
    std::error_code folder;
    // The overload with an error code does not throw. A path that cannot be examined counts as no
    // folder and goes on to loadImage, which reports what is wrong with it.
    if (!input.empty() && std::filesystem::is_directory(input, folder)) {
        if (!BuildSongImage(input, image, error))
            return fail(error);
    } else if (!loadImage(input, image, error, status)) {
        return fail(error, status);
    }
    ImageView view;
    if (!ReadImage(image, view, error))
        return fail(songName(input) + ": " + error);
    // Each test runs only if the one before it passed, so a single message comes out. Without --to
    // the chain ends after the start has been checked.
    if (checkPosition(line, view, "--from", request.from) && request.toGiven &&
        checkPosition(line, view, "--to", request.to) && SongPosBefore(request.to, request.from)) {
        line.fail(
            "--to " +
            positionText(static_cast<uint32_t>(request.to.order), static_cast<uint32_t>(request.to.row)) +
            " comes before --from " +
            positionText(static_cast<uint32_t>(request.from.order), static_cast<uint32_t>(request.from.row)));
    }
    // The second call reports a position refused just above; the first came before the song was
    // known.
    if (const int usage = line.finish(); usage >= 0) {
        return usage;
    }
    // The path as typed, empty for the built-in song, so the player can read the same file or
    // folder again.
    request.reload = input;
    // Keys are taken only from a terminal. With input from a pipe or file, -1 stands in for the
    // descriptor, so that data is not mistaken for key presses.
    request.keys   = isatty(STDIN_FILENO) != 0 ? STDIN_FILENO : -1;
    if (PlaySong(image, request, stdout, error) != 0)
        return fail(error);
    return 0;
}

int xm(CommandLine& line) {
    ImageCommand command;
    // Returning false for every word means that -o and one input file are all this command
    // accepts.
    readImageCommand(line, command, [] { return false; });
    std::vector<uint8_t> image;
    ImageView view;
    if (const int status = finishAndReadSong(line, command.input, image, view); status >= 0)
        return status;
    // Leaves the starting order at its default, ShowFirstOrder, so the exported list begins where
    // the show does.
    const std::vector<uint8_t> file = ExportXm(view);
    std::string error;
    if (!WriteOutputFile(command.output, file.data(), file.size(), error))
        return fail(error, FileStatus);
    std::printf("%s: %zu bytes, %u patterns, %u instruments\n", command.output.c_str(), file.size(),
                view.patternCount, view.instrumentCount);
    return 0;
}

struct Command {
    const char* name;
    const char* usage;
    // Gets a CommandLine that starts after the command's own word and returns the exit status.
    int (*run)(CommandLine& line);
};

// A new command needs its entry here and a mention in Usage and in both messages in main, which
// spell the names out.
const Command Commands[] = {
    {"build", BuildUsage, build}, {"info", InfoUsage, info}, {"wav", WavUsage, wav},
    {"play", PlayUsage, play},    {"xm", XmUsage, xm},
};

} // namespace

// Uses two CommandLine objects: this one reads only the first word and speaks for the tool as a
// whole, while the chosen command gets one with its own name and usage text.
int main(int argc, char** argv) {
    CommandLine line("qelv-song", Usage, argc, argv);
    if (line.next()) {
        for (const Command& c : Commands) {
            if (line.positional() && line.word() == c.name) {
                // Reading starts at argument 2: in "qelv-song info a.qxm", argument 0 is the
                // program, 1 is info and 2 is the file.
                CommandLine words(std::string("qelv-song ") + c.name, c.usage, argc, argv, 2);
                return c.run(words);
            }
        }
        // Reached when no command matched: a plain word is reported as an unknown command,
        // anything else as an unknown option.
        if (line.positional()) {
            line.fail("unknown command " + Quoted(line.word()) +
                      " (the commands are build, info, wav, play and xm)");
        } else {
            line.unknown();
        }
    } else if (!line.helpAsked()) {
        // Only when there was no word at all and no help was asked for; a plain request for help
        // passes straight on to finish.
        line.fail("a command is needed: build, info, wav, play or xm");
    }
    return line.finish();
}
