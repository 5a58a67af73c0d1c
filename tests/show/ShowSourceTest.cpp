// The show's source read and checked: every kind of mistake in it is named as FILE:LINE: what, and
// qelv-show then writes nothing; the files it writes are the committed ones, and a committed file
// that differs is named with the line where it parts.
#include "tools/show/ShowSource.h"
#include "data/SongImage.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XServer.h"
#include "tools/show/LoadedShow.h"
#include "tools/show/ShowCpp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The committed folder is read in place; tests that change a table first copy it into the build
// directory, so a test run leaves data/show as it was.
const std::string Source = std::string(QELV_SOURCE_DIR) + "/data/show";
const std::string Tool   = std::string(QELV_BINARY_DIR) + "/tools/show/qelv-show";

// The name is fixed rather than random, so a rerun finds what the last run left behind. Callers
// clear the path before filling it, and each use needs a name of its own.
std::string scratch(const std::string& name) {
    return std::string(QELV_BINARY_DIR) + "/show-source-test-" + name;
}

// A copy of data/show at a folder of the test's own.
std::string copySource(const std::string& name) {
    const std::string folder = scratch(name);
    // fs::copy called without options refuses to overwrite an existing file, so leftovers of an
    // earlier run have to go first. It also copies just the files directly in the folder, not
    // those of subfolders.
    fs::remove_all(folder);
    fs::copy(Source, folder);
    return folder;
}

void writeFile(const std::string& path, const std::string& text) {
    // The unnamed stream closes at the end of this statement, so the text is on disk before a
    // later read or child process opens the file. Binary mode keeps each '\n' a single byte, which
    // the exact comparisons need.
    std::ofstream(path, std::ios::binary) << text;
}

// Replaces the first line holding find with replace (or adds replace as a last line when find is
// empty); returns that line's number.
int editLine(const std::string& path, const std::string& find, const std::string& replace) {
    std::string text = readWholeFile(path);
    if (find.empty()) {
        const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        writeFile(path, text + replace + "\n");
        return lines + 1;
    }
    const size_t at = text.find(find);
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded here
    // and the function leaves with 0, the file untouched.
    EXPECT_NE(at, std::string::npos) << find;
    if (at == std::string::npos)
        return 0;
    // The match may lie anywhere in its line, so the start is searched backwards from it. The
    // first match in the file wins, which is why some callers end a name with a space: "words-1 "
    // does not match inside "words-10".
    const size_t start = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
    // The newline itself stays out of the replaced range, so the number of lines is unchanged. On
    // a last line without one, end is npos and replace() stops at the end of the text.
    const size_t end   = text.find('\n', at);
    text.replace(start, end - start, replace);
    writeFile(path, text);
    // Newlines before the line's start, plus one: the third line has two before it and gives 3.
    // Text ahead of start is not altered by the replacement, so counting afterwards is sound.
    return static_cast<int>(
               std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(start), '\n')) +
           1;
}

// Gives the orders and rows that script positions are checked against. SongImageMake() runs before
// the image's bytes are copied; if the shape cannot be read, the calling test is marked failed but
// still goes on with the shape returned.
SongShape builtInSong() {
    SongShape shape;
    std::string error;
    SongImageMake();
    EXPECT_TRUE(SongShapeOf(std::vector<uint8_t>(SongImage, SongImage + SongImageSize), shape, error))
        << error;
    return shape;
}

} // namespace

TEST(ShowSource, TheCommittedSourceReadsAndWritesTheCommittedFiles) {
    ShowSource source;
    std::string error;
    ASSERT_TRUE(ReadShowSource(Source, builtInSong(), source, error)) << error;
    // The mistake table below depends on this count: a line added after 47 entries is reported
    // there as entry 48.
    EXPECT_EQ(source.script.size(), 47u);
    EXPECT_EQ(source.rings.size() + source.meshes.size() + source.words.size() + source.fades.size() +
                  source.crawlers.size(),
              5u + 9u + 17u + 3u + 1u);
    // Whole texts are compared, so a change to data/show fails here until the generated files in
    // data are written again, and so does a change of spacing in the writer.
    for (const ShowCppFile& file : WriteShowCpp(source))
        EXPECT_EQ(file.text, readWholeFile(std::string(QELV_SOURCE_DIR) + "/data/" + file.name)) << file.name;
}

TEST(ShowSource, CppFloatsReadBackAsTheSameFloats) {
    // Whole numbers are written bare up to 9999999, while 16777216 needs ".0f" and 1e8 an
    // exponent. Negative zero keeps its suffix because a bare -0 is an integer in C++ and would
    // lose the sign.
    const struct {
        float value;
        const char* literal;
    } cases[] = {
        {160, "160"},    {0.01f, "0.01f"}, {-3.6f, "-3.6f"},  {2.05f, "2.05f"},     {1.04f, "1.04f"},
        {0, "0"},        {-0.0f, "-0.0f"}, {1e-7f, "1e-07f"}, {9999999, "9999999"}, {16777216, "16777216.0f"},
        {1e8f, "1e+08f"}};
    for (const auto& c : cases)
        EXPECT_EQ(CppFloat(c.value), c.literal);
}

// Each case puts one mistake into a fresh copy of the source, so no case sees the edit of another.
TEST(ShowSource, EveryMistakeIsNamedByItsFileAndLine) {
    const struct {
        const char* file;
        const char* find; // the line edited (empty: a line added at the end)
        // Takes the place of the whole line, not just of the text found, so it has to carry every
        // column except where a missing one is the mistake under test.
        const char* replace;
        // A regular expression: literal parentheses are escaped, and [0-9]+ or .* stands where a
        // line number, path or list may change with the tables. An entry number counts script
        // entries, whereas LINE counts lines of the file.
        const char* message; // what follows "FILE:LINE: "
    } cases[] = {
        {"script.txt", "blobs       7:0", "blob        7:0     14:63   -",
         "entry 40: no scene kind is called 'blob'"},
        {"script.txt", "rings       3:16", "rings       3:16    3:15    rings-2",
         "entry 4: the span ends at 3:15, before it starts at 3:16"},
        {"script.txt", "end         16:62", "end         16:62   17:0    -",
         "entry 47: the end 17:0 lies outside the song \\(its orders are 0 to 16\\)"},
        {"script.txt", "field       6:24", "field       6:24    14:64   -",
         "entry 38: the end 14:64 lies outside the song \\(order 14 has rows 0 to 63\\)"},
        {"script.txt", "clear       1:0", "clear       1:0     7:40    -",
         "entry 1: the end 7:40 is never played \\(the song plays rows 0 to 32 of order 7\\)"},
        {"script.txt", "mesh        5:14", "mesh        5:14    6:12    mesh-10",
         "entry 36: no record is called 'mesh-10' \\(a mesh entry names one of meshes.txt\\)"},
        {"script.txt", "mesh        5:14", "mesh        5:14    6:12    words-1",
         "entry 36: words-1 is a words record \\(.*words.txt:[0-9]+\\), not a mesh record"},
        {"script.txt", "mesh        5:14", "mesh        5:14    6:12    -",
         "entry 36: a mesh entry needs a record of meshes.txt"},
        {"script.txt", "dots        15:0", "dots        15:0    16:63   mesh-1",
         "entry 46: a dots entry takes no record; write '-'"},
        {"script.txt", "", "mesh        5:14    6:12    mesh-9",
         "entry 48: the same entry as line [0-9]+ \\(it would draw twice over itself\\)"},
        {"script.txt", "mesh        3:4     3:31    mesh-3", "mesh        3:4     3:31",
         "entry 20: record is missing"},
        {"script.txt", "mesh        3:4     3:31    mesh-3", "mesh        3:4     3:x     mesh-3",
         "entry 20: end takes a song position ORDER:ROW \\(each 0 to 255\\), not '3:x'"},
        {"colours.txt", "logo-far", "logo-far        0.65    0.65    0.26    1.3",
         "logo-far: alpha 1.3 lies outside 0..1 \\(mark the colour 'clamped' if the drawing is to clamp "
         "it\\)"},
        {"colours.txt", "", "wave 1 1 1 1", "wave: a colour of this name is given on line [0-9]+ already"},
        {"colours.txt", "white", "white 1 1 1", "white: alpha is missing"},
        {"colours.txt", "white", "white 1 1 1 1 bright",
         "white: 'bright' is one word too many \\(a colour may only be marked 'clamped'\\)"},
        {"fades.txt", "flash", "flash           white   0.2      up",
         "flash: direction is cover or uncover, not 'up'"},
        {"fades.txt", "to-black", "to-black        black   0        cover",
         "to-black: seconds takes a number above 0 up to 3600, not '0'"},
        {"words.txt", "words-1 ",
         "flash       T1    2      0      0.1   0       0      0       3.2    1.5    text    0,0,0           "
         " "
         "-12,4,0          still        on",
         "flash: a record of this name is given in .*fades.txt:[0-9]+ already"},
        {"words.txt", "words-3 ",
         "words-3     T11   8      0      0.1   0       0      0       3.2    1.5    text    0,0,0           "
         " "
         "-12,-1,0         still        on",
         "words-3: no text is labelled 'T11' \\(the texts are T1, .* or T10\\)"},
        {"words.txt", "words-5 ",
         "words-5     T3    5      0      0.1   0       0      2       3.2    1.5    text    0,0,0           "
         " "
         "-12,-4.5,0       still        on",
         "words-5: a line drawn straight from its text cannot scroll"},
        {"words.txt", "words-7 ",
         "words-7     T4    5      7.5    0.7   0.1     0      0       1.6    0.8    text    0,0             "
         " "
         "-12,5,0          wave         on",
         "words-7: camera rotation takes X,Y,Z, not '0,0'"},
        {"meshes.txt", "mesh-2 ",
         "mesh-2    cage  200  0.01  800  0,0,0       0,0,0          0,0,0           2,34,2          100    "
         "cage-red-faint  back",
         "mesh-2: fov takes a number above 0 and below 180, not '200'"},
        {"meshes.txt", "mesh-4 ",
         "mesh-4    cage  160  0.01  800  0,0,0       0,0,0          0,0,0           -15,-64,-2      100    "
         "cage-red-dark   back",
         "mesh-4: no colour is called 'cage-red-dark' in colours.txt"},
        {"meshes.txt", "mesh-9 ",
         "mesh-9    logo  75   0.1   600  3,0,-14     0.5,0,0        -0.1,0.2,0.1    0.2,2,-0.2      20     "
         "logo-far",
         "mesh-9: culling is missing"},
        {"meshes.txt", "mesh-8 ",
         "mesh-8    logo  75   0.01  600  0,0,-8      0,0,0          0.2,-0.2,0      -0.2,1.2,0.2    20     "
         "logo-middle     none  depth-test=on",
         "mesh-8: unknown setting 'depth-test'"},
        {"meshes.txt", "mesh-7 ",
         "mesh-7    ball  80   0.1   600  0,0,-3.6    0,0,0          -0.1,0,0        0.2,-0.2,0.5    47.5   "
         "logo-near       none",
         "mesh-7: no mesh is called 'ball' \\(the meshes are cage or logo\\)"},
        {"rings.txt", "flips 1:52", "flips 1:52 2:48 17:3", "a flip at 17:3 lies outside the song"},
        {"rings.txt", "flips 1:52", "flips 1:52 2:48 1:52", "flips names 1:52 twice"},
        {"rings.txt", "rings-5 ",
         "rings-5     0.06    0       10      1       -1      0.3     22.5    3.2     14.1",
         "rings-5: a ring would hold no shape"},
        {"crawlers.txt", "crawlers ", "crawlers      eight",
         "crawlers: period takes a number above 0 up to 3600, not "
         "'eight'"},
    };
    const SongShape song = builtInSong();
    for (const auto& c : cases) {
        const std::string folder = copySource("mistake");
        const std::string file   = folder + "/" + c.file;
        const int line           = editLine(file, c.find, c.replace);
        ShowSource source;
        std::string error;
        EXPECT_FALSE(ReadShowSource(folder, song, source, error)) << c.message;
        // Anchored at the start, so the mistake on the edited line must be the first thing
        // reported. The end is open, so further text may follow it.
        EXPECT_TRUE(
            std::regex_search(error, std::regex("^" + file + ":" + std::to_string(line) + ": " + c.message)))
            << "expected " << c.file << ":" << line << ": " << c.message << "\ngot " << error;
    }
}

// Runs the real program twice: first building from a folder with a mistake, then checking a data
// folder in which one line was altered.
TEST(ShowSource, TheToolWritesNothingAfterAMistakeAndNamesAFileThatDiffers) {
    const std::string folder = copySource("tool");
    // The third column becomes 1.5, outside the 0 to 1 that the message expected below allows; the
    // other columns are there so that the row is complete.
    const int line           = editLine(folder + "/rings.txt", "rings-2 ",
                                        "rings-2     1.5     0       5       10      2       0.3"
                                                  "     11      3.2     4.4");
    const std::string out    = scratch("tool-out");
    fs::remove_all(out);
    fs::create_directory(out);
    // A file left from before shows both halves of the rule: the count below must stay at 1, and
    // its text must still be "old".
    writeFile(out + "/RingRecords.cpp", "old\n");
    const pid_t pid = spawnChild({Tool, "build", folder, "--cpp", out}, {}, {.log = scratch("tool.log")});
    // Without a child there is nothing to wait for, so the test ends here.
    ASSERT_GT(pid, 0);
    EXPECT_EQ(waitForChild(pid, 30), 1);
    // The whole log is compared, so the tool must print this one line and nothing else.
    EXPECT_EQ(readWholeFile(scratch("tool.log")),
              "qelv-show: " + folder + "/rings.txt:" + std::to_string(line) +
                  ": rings-2: alpha takes a number from 0 to 1, not '1.5'\n");
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(out))
        ++files;
    EXPECT_EQ(files, 1u) << "nothing but the file that was there";
    EXPECT_EQ(readWholeFile(out + "/RingRecords.cpp"), "old\n");

    // A committed file that differs from what the source gives is named with the line where it parts.
    const std::string data = scratch("tool-data");
    fs::remove_all(data);
    fs::create_directory(data);
    ShowSource source;
    std::string error;
    // Reads the committed folder, not the copy with the mistake, so the files written next match
    // what the tool will generate from Source until one is edited.
    ASSERT_TRUE(ReadShowSource(Source, builtInSong(), source, error)) << error;
    for (const ShowCppFile& file : WriteShowCpp(source))
        writeFile(data + "/" + file.name, file.text);
    // Both edits hit the same line, since the first leaves "MeshParams Mesh4" in place for the
    // second to find. Neither adds or removes a line, so meshLine is exactly where the file first
    // differs.
    editLine(data + "/MeshRecords.cpp", "MeshParams Mesh4", "MeshParams Mesh4 = meshRecord(Cage, 161);");
    const int meshLine = editLine(data + "/MeshRecords.cpp", "MeshParams Mesh4", "MeshParams Mesh4 = x;");
    const pid_t check =
        spawnChild({Tool, "build", Source, "--check", data}, {}, {.log = scratch("check.log")});
    ASSERT_GT(check, 0);
    EXPECT_EQ(waitForChild(check, 30), 1);
    // Searched for rather than compared whole, so the log may hold more than this sentence.
    EXPECT_NE(readWholeFile(scratch("check.log"))
                  .find(data + "/MeshRecords.cpp differs from what " + Source + " gives, from line " +
                        std::to_string(meshLine)),
              std::string::npos)
        << readWholeFile(scratch("check.log"));
}

// Follows one row through three stages: the parsed source, the loaded record and the generated C++
// text.
TEST(ShowSource, AMeshsSettingsAfterItsColumnsReachTheCppAndTheLoadedRecord) {
    const std::string folder = copySource("settings");
    // The optional settings are key=value words after the culling column. The values differ from
    // one another, so a rate stored in the wrong field would show.
    editLine(
        folder + "/meshes.txt", "mesh-9 ",
        "mesh-9    logo  75   0.1   600  3,0,-14     0.5,0,0        -0.1,0.2,0.1    0.2,2,-0.2      20     "
        "logo-far        none  depth=on blend=off fov-rate=2 near-rate=0.5 far-rate=-1 scale-rate=1,2,3");
    ShowSource source;
    std::string error;
    ASSERT_TRUE(ReadShowSource(folder, builtInSong(), source, error)) << error;
    // Relies on mesh-9 being the last row of meshes.txt.
    const MeshSource& m = source.meshes.back();
    EXPECT_TRUE(m.depthTest);
    EXPECT_FALSE(m.blend);
    // 2, 0.5 and -1 have exact binary forms, so exact equality is right here and no tolerance is
    // needed.
    EXPECT_EQ(m.fieldOfViewRate, 2.0f);
    EXPECT_EQ(m.nearRate, 0.5f);
    EXPECT_EQ(m.farRate, -1.0f);
    EXPECT_EQ(m.scaleRate.z, 3.0f);
    LoadedShow show;
    show.load(source);
    const MeshParams& loaded = *show.mesh("mesh-9");
    // The loaded record holds the switches as 1 and 0 and the scale rate as separate numbers, so
    // 1,2,3 puts 2 in scaleRateY.
    EXPECT_EQ(loaded.depthTest, 1);
    EXPECT_EQ(loaded.blend, 0);
    EXPECT_EQ(loaded.fieldOfViewRate, 2.0f);
    EXPECT_EQ(loaded.farRate, -1.0f);
    EXPECT_EQ(loaded.scaleRateY, 2.0f);
    std::string meshes;
    // If no file has this name, meshes stays empty and the ASSERT below stops the test before
    // substr gets a bad position.
    for (const ShowCppFile& file : WriteShowCpp(source))
        if (file.name == "MeshRecords.cpp")
            meshes = file.text;
    const size_t row = meshes.find("MeshParams Mesh9");
    ASSERT_NE(row, std::string::npos);
    // Cut down to the one row, so that equal values in another mesh's row cannot satisfy the
    // search.
    const std::string line = meshes.substr(row, meshes.find('\n', row) - row);
    // 2, 0.5f and -1 are the view, near and far rates, then comes the scale rate, and the closing
    // 1 and 0 are depth on and blend off. The spaces are matched too, so a new column width in the
    // writer needs a change here.
    EXPECT_NE(line.find("1,         2,       0.5f,     -1,      {1, 2, 3}, 1,    0);"), std::string::npos)
        << line;
}
