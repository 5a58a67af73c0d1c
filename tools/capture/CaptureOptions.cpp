// Command-line parsing of qelv-capture, and the checks of its song positions.
#include "tools/capture/CaptureOptions.h"

#include "music/ModuleFormat.h"
#include "platform/gl/PictureSetting.h"

namespace {

// Gives the ORDER:ROW form the options themselves take, so {2, 16} reads "2:16" in a message.
std::string text(SongPos position) {
    return std::to_string(position.order) + ":" + std::to_string(position.row);
}

// A mistake when position lies outside the song: past its order list, or past the rows of its
// order's pattern.
void checkInSong(CommandLine& line, const char* option, SongPos position, const ModuleHeader& song) {
    // The cast lets one comparison cover both ends: a negative order would turn into a huge
    // unsigned number and fail the check below.
    const auto order = static_cast<uint32_t>(position.order);
    if (order >= song.orderCount) {
        line.fail(std::string(option) + " " + text(position) +
                  " lies past the song's order list (orders 0 to " + std::to_string(song.orderCount - 1) +
                  ")");
        // Leaving here keeps the lookup below from indexing the order list with an order outside
        // it.
        return;
    }
    // The order list gives a pattern number, and the table entry for that pattern leads to its row
    // count. If order 3 plays pattern 7 and that has 64 rows, 3:63 passes and 3:64 is a mistake.
    const uint32_t rows = ReadU32(song.patternTable[song.orders[order]]);
    if (static_cast<uint32_t>(position.row) >= rows) {
        line.fail(std::string(option) + " " + text(position) + " lies past the end of order " +
                  std::to_string(order) + " (rows 0 to " + std::to_string(rows - 1) + ")");
    }
}

} // namespace

// The ranges and defaults here are plain text, so a change to a limit in ParseCaptureOptions or a
// default in CaptureOptions has to be made here too.
const char* CaptureUsage() {
    return "usage: qelv-capture [--fps N] [--size WxH] [--samples N] [--at ORDER:ROW --png FILE]\n"
           "                    [--frames DIR] [--video FILE.mp4] [--wav FILE.wav] [--to ORDER:ROW]\n"
           "                    [--song FILE.qxm] [--show DIR]\n"
           "Renders the show offline, deterministically, from 1:0 through a headless GL context.\n"
           "\n"
           "  --fps N              frames a second, 1 to 1000 (default 60)\n"
           "  --size WxH           the picture's size, 4:3 (default 640x480; such as 1920x1440)\n"
           "  --samples N          samples a pixel, 1 to 64 (default 1 at 640x480, else 4), as\n"
           "                       many as the driver offers\n"
           "  --at ORDER:ROW       with --png: the frame drawn at that position (or the first after it)\n"
           "  --png FILE           where that frame goes\n"
           "  --frames DIR         every frame as DIR/frame-NNNNN.png (DIR new or empty)\n"
           "  --video FILE.mp4     H.264 (High, yuv420p, CRF 16) with AAC sound through ffmpeg\n"
           "  --wav FILE.wav       the soundtrack of the frames rendered\n"
           "  --to ORDER:ROW       stop at the first frame at or past that position\n"
           "  --song FILE.qxm      play another song image instead of the built-in one\n"
           "  --show DIR           draw the show source in DIR (as data/show) instead of the built-in\n"
           "                       script and records\n"
           "  -h, --help           this text\n"
           "\n"
           "With no output option it renders the whole show to qelv.mp4. Progress goes to standard\n"
           "error. Ctrl-C or SIGTERM stops at the frame being drawn and finishes the files so far;\n"
           "another one a second or more later ends it at once.\n"
           "Files are written under a temporary name and take their own only when whole.\n";
}

// Works in two steps: the loop reads each option by itself, then the checks after it compare
// options with each other. Those wait for the end because the options may come in any order.
void ParseCaptureOptions(CommandLine& line, CaptureOptions& options) {
    options = CaptureOptions{};
    while (line.next()) {
        if (line.is("--fps")) {
            line.number(1, 1000, options.fps);
        } else if (line.is("--size")) {
            std::string size;
            PictureRefusal why;
            // The size is parsed only when the option had a value, and the reason is read only
            // after a refusal.
            if (line.text(size) && !parsePictureSize(size.c_str(), &options.width, &options.height, &why)) {
                line.fail(std::string("--size ") + why.text);
            }
        } else if (line.is("--samples")) {
            line.number(1, 64, options.samples);
        } else if (line.is("--at")) {
            // The flag is kept apart from the position because 0:0, the default, is also a
            // position a user could type.
            options.atGiven = line.position(options.at);
        } else if (line.is("--to")) {
            options.toGiven = line.position(options.to);
        } else if (line.is("--png")) {
            line.text(options.png);
        } else if (line.is("--frames")) {
            line.text(options.framesDir);
        } else if (line.is("--video")) {
            line.text(options.video);
        } else if (line.is("--wav")) {
            line.text(options.wav);
        } else if (line.is("--song")) {
            line.text(options.song);
        } else if (line.is("--show")) {
            line.text(options.show);
        } else {
            line.unknown();
        }
    }
    // After a mistake the options may be half filled, so comparing them could report a second,
    // misleading one. The default output is not set on this path either.
    if (line.failed() || line.helpAsked()) {
        return;
    }
    // True when exactly one of the two is given. An empty file name counts as no --png.
    if (options.atGiven != !options.png.empty()) {
        line.fail("--at and --png go together");
    }
    // The capture starts where the show does: a stop before that would end it at once.
    if (options.toGiven && SongPosBefore(options.to, CaptureStart)) {
        line.fail("--to " + text(options.to) + " lies before the show's start at " + text(CaptureStart));
    }
    if (options.atGiven && SongPosBefore(options.at, CaptureStart)) {
        line.fail("--at " + text(options.at) + " lies before the show's start at " + text(CaptureStart));
    }
    // The capture would stop before it reached the frame for --png, as with --at 2:0 --to 1:32.
    if (options.atGiven && options.toGiven && SongPosBefore(options.to, options.at)) {
        line.fail("--at " + text(options.at) + " lies past --to " + text(options.to));
    }
    // A lone --png with its --at counts as an output, so asking for one picture makes no video.
    if (options.png.empty() && options.framesDir.empty() && options.video.empty() && options.wav.empty()) {
        options.video = "qelv.mp4";
    }
}

int32_t CaptureSamples(const CaptureOptions& options) {
    // Zero can only mean that the option was absent, since --samples takes no number below 1.
    if (options.samples > 0) {
        return options.samples;
    }
    // Both sides must match for the single sample; 1920x1440 gets PictureSharpSamples.
    return options.width == 640 && options.height == 480 ? 1 : PictureSharpSamples;
}

// Separate from the parsing because it needs the song's header, and --song, which may choose that
// song, is itself one of the options parsed. Positions not given are skipped, so their 0:0
// defaults are not checked.
void CheckCapturePositions(CommandLine& line, const CaptureOptions& options, const ModuleHeader& song) {
    if (options.atGiven) {
        checkInSong(line, "--at", options.at, song);
    }
    if (options.toGiven) {
        checkInSong(line, "--to", options.to, song);
    }
}
