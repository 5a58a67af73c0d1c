// A malformed source names the file and the line of its first mistake.
#include "tools/song/SongCompiler.h"
#include "tools/song/SongSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Checks that the song reader and the image builder refuse broken sources with the right message,
// and that the reader takes the effects listed here. Most tests look up a line number by its
// prefix in the original folder, copy the folder with that line replaced, and run ReadSongSource()
// or BuildSongImage() on the copy. Replacements are one line for one line, so a number found in
// the original also holds in the copy and in the expected message. The original folder is only
// ever read.
const fs::path SongFolder = fs::path(QELV_SOURCE_DIR) / "data" / "song";

// A copy of data/song in a fresh folder under the build tree, with lines of one file replaced.
fs::path copyWithLines(const std::string& tag, const std::string& file,
                       const std::vector<std::pair<int, std::string>>& replacements) {
    const fs::path dir = fs::path(QELV_BINARY_DIR) / "song-source-tests" / tag;
    // Clears what an earlier run or an earlier case with the same tag left, so no old edit
    // survives into this copy.
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(SongFolder, dir, fs::copy_options::recursive);
    std::ifstream in(dir / file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    // Closed before the same file is opened again for writing, which truncates it.
    in.close();
    for (const auto& [line, text] : replacements) {
        EXPECT_LE(line, static_cast<int>(lines.size()));
        lines[static_cast<size_t>(line - 1)] = text;
    }
    std::ofstream out(dir / file);
    // Writes each string by its length, so a NUL byte inside a replacement reaches the file. The
    // stream closes on return, before a caller reads the copy.
    for (const std::string& l : lines)
        out << l << "\n";
    return dir;
}

fs::path copyWithLine(const std::string& tag, const std::string& file, int line, const std::string& text) {
    return copyWithLines(tag, file, {{line, text}});
}

// The line number of the first line of a file that starts with a prefix.
int lineStarting(const fs::path& path, const std::string& prefix) {
    // A file that cannot be opened yields no lines and gives 0, the same as a missing prefix.
    // Callers therefore assert a number above 0 before using it.
    std::ifstream in(path);
    int n = 0;
    for (std::string l; std::getline(in, l);) {
        ++n;
        if (l.rfind(prefix, 0) == 0)
            return n;
    }
    return 0;
}

} // namespace

TEST(SongSource, AMistakeIsReportedWithItsFileAndLine) {
    const fs::path patterns = SongFolder / "patterns" / "pattern-03.txt";
    const int row5          = lineStarting(patterns, "05 |");
    const int tempoLine     = lineStarting(SongFolder / "song.txt", "tempo");
    // The space after the 1 keeps the prefix from matching an instrument 10 or 11.
    const int kickLine      = lineStarting(SongFolder / "instruments.txt", "instrument 1 ");
    ASSERT_GT(row5, 0);
    ASSERT_GT(tempoLine, 0);
    ASSERT_GT(kickLine, 0);
    const std::string empty = " ... .. ... ... |";
    std::string sevenCells  = "05 |";
    for (int c = 0; c < 7; ++c)
        sevenCells += empty;
    // Drops the bar after the seventh cell; left in place, it would open an eighth, blank cell.
    sevenCells.pop_back();
    // A row whose first cell is given and whose other seven are empty.
    const auto row5With = [](const std::string& cell) {
        std::string row = "05 | " + cell;
        for (int c = 0; c < 7; ++c)
            row += " | ... .. ... ...";
        return row;
    };
    // Two texts joined by a NUL byte: a reader that stops at the NUL reads "tempo 122", "v4".
    const auto withNul = [](const std::string& before, const std::string& after) {
        // The NUL is built as a one-character string because a literal "\0" would be taken as
        // empty and add nothing.
        return before + std::string(1, '\0') + after;
    };
    const std::string badNote   = row5With("H-4 01 v40 ...");
    const std::string badEffect = row5With("C-4 01 v40 Z1");
    const int restartLine       = lineStarting(SongFolder / "song.txt", "restart");
    const int toneLine          = lineStarting(SongFolder / "instruments.txt", "    tone shape=sine hz=190");
    ASSERT_GT(restartLine, 0);
    ASSERT_GT(toneLine, 0);
    struct Case {
        const char* name;
        std::string file;
        int line;
        std::string text;
        std::string expect; // part of the message after "FILE:LINE: "
    };
    // Each case breaks one line and leaves the rest of the song as it is, so the first mistake
    // found must be that one. The number cases cover different ways to go wrong: 1e-300 is an
    // ordinary double but far too small, 1e-310 is below the normal range of a double, 1e999 is
    // above its largest value of about 1.8e308, and 1e308 still fits. nan is neither below nor
    // above any limit, so a plain range comparison could miss it.
    const Case cases[] = {
        {"note", "patterns/pattern-03.txt", row5, badNote, "bad note 'H-4'"},
        {"effect", "patterns/pattern-03.txt", row5, badEffect, "bad effect 'Z1'"},
        {"cells", "patterns/pattern-03.txt", row5, sevenCells, "one cell per channel"},
        {"row", "patterns/pattern-03.txt", row5, "07 | x", "expected row 5"},
        {"tempo", "song.txt", tempoLine, "tempo 12", "tempo takes one whole number"},
        {"setting", "song.txt", tempoLine, "tempi 122", "unknown setting 'tempi'"},
        {"recipe", "instruments.txt", kickLine + 1, "    wave shape=saw colour=red",
         "recipe parameter colour"},
        {"numbering", "instruments.txt", kickLine, "instrument 2 kick", "numbered 1, 2, 3"},
        {"restartPastTheOrders", "song.txt", restartLine, "restart 17", "restart names order 17"},
        {"effectLetterZ", "patterns/pattern-03.txt", row5, row5With("C-4 01 v40 Z99"), "bad effect 'Z99'"},
        {"effectLetterB", "patterns/pattern-03.txt", row5, row5With("C-4 01 v40 B03"), "bad effect 'B03'"},
        {"extendedE5", "patterns/pattern-03.txt", row5, row5With("C-4 01 v40 E51"), "bad effect 'E51'"},
        {"breakToHexRow", "patterns/pattern-03.txt", row5, row5With("C-4 01 v40 D1A"), "bad effect 'D1A'"},
        {"nulInAWord", "song.txt", tempoLine, withNul("tempo 122", "5"), "NUL byte"},
        {"nulInACell", "patterns/pattern-03.txt", row5, row5With(withNul("C-4 01 v4", " ...")), "NUL byte"},
        {"tinyDecay", "instruments.txt", toneLine, "    tone decay=1e-300", "recipe parameter decay"},
        {"shortDecay", "instruments.txt", toneLine, "    tone decay=0.00001", "recipe parameter decay"},
        {"tinyGlide", "instruments.txt", toneLine, "    tone to=40 glide=1e-300", "recipe parameter glide"},
        {"tinyNoiseDecay", "instruments.txt", toneLine, "    noise decay=1e-310", "recipe parameter decay"},
        {"tinyBright", "instruments.txt", toneLine, "    wave bright=1e-300", "recipe parameter bright"},
        {"infiniteHz", "instruments.txt", toneLine, "    tone hz=1e999", "recipe parameter hz"},
        {"gainNotANumber", "instruments.txt", toneLine, "    tone gain=nan", "recipe parameter gain"},
        {"hugeOctave", "instruments.txt", toneLine, "    wave octave=1e6", "recipe parameter octave"},
        {"halfAVoice", "instruments.txt", toneLine, "    wave voices=2.5", "recipe parameter voices"},
        {"hugeDrive", "instruments.txt", toneLine, "    drive amount=1e308", "recipe parameter amount"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name is also the folder name, so the broken copy of each case stays in the
        // build tree to look at after a failure.
        const fs::path dir = copyWithLine(c.name, c.file, c.line, c.text);
        SongSource song;
        std::string error;
        EXPECT_FALSE(ReadSongSource(dir.string(), song, error));
        const std::string where = (dir / c.file).string() + ":" + std::to_string(c.line) + ": ";
        // Searching backwards from position 0 can only match at the very start, so the message
        // must begin with the file and line.
        EXPECT_EQ(error.rfind(where, 0), 0u) << error;
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        std::vector<uint8_t> image;
        // The builder must refuse the same folder and hand back no partial image.
        EXPECT_FALSE(BuildSongImage(dir.string(), image, error));
        EXPECT_TRUE(image.empty());
    }
}

TEST(SongSource, EveryEffectOfThePlayerIsRead) {
    // Each effect the notation lists, in a cell of pattern 3, row 5, becomes its effect number and
    // parameter: the extended group E x y as 36 + x with parameter y.
    const fs::path patterns = SongFolder / "patterns" / "pattern-03.txt";
    const int row5          = lineStarting(patterns, "05 |");
    ASSERT_GT(row5, 0);
    struct Case {
        const char* text;
        uint8_t effect, param;
    };
    // The first character is read as a base-36 digit: A is 10, K is 20, R is 27. The extended
    // effects follow on after Z, which is 35, so EA2 becomes 36 + 10 = 46 with parameter 2.
    const Case cases[] = {{"037", 0, 0x37},  {"108", 1, 0x08},  {"2FF", 2, 0xFF},  {"310", 3, 0x10},
                          {"452", 4, 0x52},  {"5A0", 5, 0xA0},  {"60F", 6, 0x0F},  {"8B0", 8, 0xB0},
                          {"920", 9, 0x20},  {"A0F", 10, 0x0F}, {"C30", 12, 0x30}, {"D32", 13, 0x32},
                          {"F03", 15, 0x03}, {"K00", 20, 0x00}, {"R12", 27, 0x12}, {"E12", 37, 2},
                          {"E21", 38, 1},    {"EA2", 46, 2},    {"EB1", 47, 1},    {"EC2", 48, 2},
                          {"ED1", 49, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string row = "05 | C-4 01 v40 " + std::string(c.text);
        // Fills the other seven channels with empty cells, since a row needs one cell per channel.
        for (int channel = 1; channel < 8; ++channel)
            row += " | ... .. ... ...";
        const fs::path dir = copyWithLine("everyEffect", "patterns/pattern-03.txt", row5, row);
        SongSource song;
        std::string error;
        // ASSERT, because the checks below index into the patterns, which a failed read may not
        // have filled.
        ASSERT_TRUE(ReadSongSource(dir.string(), song, error)) << error;
        // Pattern 3, row 5, first channel: the cell that the replaced line wrote.
        EXPECT_EQ(song.patterns[3].rows[5][0].effect, c.effect);
        EXPECT_EQ(song.patterns[3].rows[5][0].param, c.param);
    }
}

TEST(SongSource, ARecipeThatGivesSilenceIsNamedWithItsInstrumentsLine) {
    const int kickLine = lineStarting(SongFolder / "instruments.txt", "instrument 1 ");
    fs::path dir;
    {
        // Every recipe line of the kick at gain 0.
        dir = copyWithLine("silent", "instruments.txt", kickLine, "instrument 1 kick");
        std::ifstream in(dir / "instruments.txt");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        in.close();
        for (size_t i = static_cast<size_t>(kickLine);
             i < lines.size() && lines[i].rfind("instrument", 0) != 0; ++i)
            if (lines[i].find("tone ") != std::string::npos || lines[i].find("noise ") != std::string::npos)
                lines[i] += " gain=0";
        // Leaving this block closes the stream and flushes the edited file; the build below must
        // not start before that.
        std::ofstream out(dir / "instruments.txt");
        for (const std::string& l : lines)
            out << l << "\n";
    }
    std::vector<uint8_t> image;
    std::string error;
    EXPECT_FALSE(BuildSongImage(dir.string(), image, error));
    // No single recipe line is at fault when the sum is silent, so the message carries the
    // instrument's own line. The whole text is compared, not just its start.
    EXPECT_EQ(error, (dir / "instruments.txt").string() + ":" + std::to_string(kickLine) +
                         ": instrument 1: the recipe gives silence");
}

TEST(SongSource, ASongTooHeavyToSynthesiseQuicklyIsRefusedAtTheStepThatTipsIt) {
    // A one-shot kick of 2^20 values with a 16-voice wave of 512 partials: minutes of synthesis.
    const fs::path instruments = SongFolder / "instruments.txt";
    const int kickLine         = lineStarting(instruments, "instrument 1 ");
    const int sampleLine       = lineStarting(instruments, "    sample 8bit end 1252 loop none");
    const int toneLine         = lineStarting(instruments, "    tone shape=sine hz=190");
    ASSERT_GT(kickLine, 0);
    // The sample line is found by its text alone; this check proves that it belongs to the kick
    // and not to a later instrument.
    ASSERT_EQ(sampleLine, kickLine + 1);
    ASSERT_GT(toneLine, 0);
    // Both lines must change in the same copy: the length and the voices multiply. 2^20 values
    // times 16 voices times 512 partials is about 8.6 thousand million terms.
    const fs::path dir = copyWithLines("heavy", "instruments.txt",
                                       {{sampleLine, "    sample 8bit end 1048576 loop none"},
                                        {toneLine, "    wave voices=16 partials=512 octave=-10"}});
    SongSource song;
    std::string error;
    // The source itself reads without error, so the refusal below comes from the build and not
    // from a limit on a single parameter.
    ASSERT_TRUE(ReadSongSource(dir.string(), song, error)) << error;
    std::vector<uint8_t> image;
    EXPECT_FALSE(BuildSongImage(dir.string(), image, error));
    // The message must point at the wave line, the step that goes over the limit, and not at the
    // instrument or its sample line.
    const std::string where = (dir / "instruments.txt").string() + ":" + std::to_string(toneLine) + ": ";
    EXPECT_EQ(error.rfind(where, 0), 0u) << error;
    EXPECT_NE(error.find("synthesis"), std::string::npos) << error;
}

TEST(SongSource, AnInstrumentWhoseDesignNoteDoesNotMoveItsSampleIsNamed) {
    // A transpose that makes the design note play at step 0 leaves no playback rate to tune the
    // recipe to (the synthesis divided by it, and a detuned wave's voices overflowed 64 bits): the
    // kick (C-4, tones and noise) and the warm pad (C-5, a wave of three voices).
    const fs::path instruments = SongFolder / "instruments.txt";
    struct Case {
        const char* instrument;
        const char* transpose;
        const char* expect;
    };
    // One case for each kind of recipe, each with a transpose low enough to bring its design note
    // down to step 0.
    const Case cases[] = {
        {"instrument 1 ", "    transpose -20480",
         "instrument 1: its design note C-4 plays the sample at step 0"},
        {"instrument 3 ", "    transpose -32768",
         "instrument 3: its design note C-5 plays the sample at step 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instrument);
        const int instrumentLine = lineStarting(instruments, c.instrument);
        ASSERT_GT(instrumentLine, 0);
        // The instrument's own transpose line, the first after its instrument line.
        std::ifstream in(instruments);
        int transposeLine = 0, n = 0;
        // ++n stands left of the && so that it counts every line, including those before the
        // instrument. The search relies on the instrument having a transpose line of its own;
        // otherwise it would run on into the next one.
        for (std::string l; std::getline(in, l) && transposeLine == 0;)
            if (++n > instrumentLine && l.rfind("    transpose", 0) == 0)
                transposeLine = n;
        ASSERT_GT(transposeLine, 0);
        const fs::path dir = copyWithLine("still", "instruments.txt", transposeLine, c.transpose);
        std::vector<uint8_t> image;
        std::string error;
        EXPECT_FALSE(BuildSongImage(dir.string(), image, error));
        // The replaced line is the transpose, but the error is expected at the instrument line, so
        // the two numbers are kept apart.
        const std::string where =
            (dir / "instruments.txt").string() + ":" + std::to_string(instrumentLine) + ": " + c.expect;
        EXPECT_EQ(error.rfind(where, 0), 0u) << error;
    }
}

TEST(SongSource, AFileThatCannotBeReadIsNamed) {
    // What stands where a source file belongs: a folder, an endless device, or nothing.
    enum class Put { Folder, EndlessDevice, Nothing };
    struct Case {
        const char* file;
        Put put;
        const char* expect; // the message after "PATH: "
    };
    // /dev/zero never reaches an end, so that case only finishes if the reader stops by the amount
    // it has read. pattern-12.txt is simply removed, and its message ends in the system's own
    // error text.
    const Case cases[] = {
        {"song.txt", Put::Folder, "is a folder"},
        {"instruments.txt", Put::Folder, "is a folder"},
        {"patterns/pattern-03.txt", Put::Folder, "is a folder"},
        {"patterns/pattern-03.txt", Put::EndlessDevice, "too large (more than 16 MiB)"},
        {"patterns/pattern-12.txt", Put::Nothing, "cannot be read (No such file or directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path dir = fs::path(QELV_BINARY_DIR) / "song-source-tests" / "unreadable";
        // Every case uses this one folder. remove_all deletes a symbolic link itself and does not
        // follow it, so the device link of an earlier case goes without touching /dev/zero.
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy(SongFolder, dir, fs::copy_options::recursive);
        // The copied file has to go first: neither a folder nor a link can be created where a file
        // of that name still stands.
        fs::remove(dir / c.file);
        if (c.put == Put::Folder)
            fs::create_directories(dir / c.file / "inside");
        else if (c.put == Put::EndlessDevice)
            fs::create_symlink("/dev/zero", dir / c.file);
        SongSource song;
        std::string error;
        EXPECT_FALSE(ReadSongSource(dir.string(), song, error));
        // The file fails as a whole, so the message has no line number and must match exactly.
        EXPECT_EQ(error, (dir / c.file).string() + ": " + c.expect);
    }
}
