// Every tool's command line, run as the real programs: --help and -h print the usage on standard
// output with status 0, and one table of bad command lines, each with the status and message it
// must give: usage mistakes (one line naming the mistake and pointing at --help, status 2), inputs
// that cannot be read and outputs that cannot be written (status 1), and positions a tool refuses.
#include "tests/runtime/songs/TestSongs.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestFiles.h"
#include "tools/songlib/ModuleWriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Root of the build tree: runTool and the last test put it in front of the program paths below to
// get the file to start.
const std::string Build = QELV_BINARY_DIR;
// Shared by the lines of the big table: the ToolCommandLine suite deletes and refills this folder
// when it starts, so the two tests outside that fixture keep their files in folders of their own.
const std::string Work  = std::string(QELV_BINARY_DIR) + "/tools-test";

// Paths relative to Build. Their last part is also the name a tool must give itself in its
// messages, which the table test cuts out after the last slash.
const char* const Capture   = "tools/capture/qelv-capture";
const char* const Song      = "tools/song/qelv-song";
const char* const MeshGen   = "tools/meshgen/qelv-meshgen";
const char* const GlyphGen  = "tools/glyphgen/qelv-glyphgen";
const char* const FlowerGen = "tools/flowergen/qelv-flowergen";
const char* const Show      = "tools/show/qelv-show";
const char* const Windowed  = "platform/qelv-windowed";

// The default status stays when the program could not be started, and since the tables expect 0, 1
// or 2, such a run fails its check instead of passing unnoticed.
struct ToolRun {
    int status = -1; // exit status, -1 when it did not exit normally
    std::string output, errors;
};

// Replaces what the file held. The folder must exist already, because ofstream creates files but
// no folders, so the setup calls mkdir before it writes into one.
void writeFile(const std::string& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// Building the string from the iterator range keeps zero bytes, and the binary mode of the
// overload above writes them out unchanged.
void writeFile(const std::string& file, const std::vector<uint8_t>& bytes) {
    writeFile(file, std::string(bytes.begin(), bytes.end()));
}

// The words with {work}, {source} and {song}-style names replaced by the test's files.
std::string expand(std::string word) {
    // The two placeholders that are replaced; other words in braces pass through as they stand. A
    // value must not contain its own placeholder, or the loop below would find it again without
    // end.
    const std::pair<const char*, std::string> names[] = {
        {"{work}", Work},
        {"{source}", QELV_SOURCE_DIR},
    };
    for (const auto& [name, value] : names) {
        for (size_t at = word.find(name); at != std::string::npos; at = word.find(name)) {
            word.replace(at, std::string(name).size(), value);
        }
    }
    return word;
}

// Runs the program with its output and errors kept in files of logs.
ToolRun runTool(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::string>& env = {}, const std::string& logs = Work) {
    // The names are the same for every run with the same logs folder, so runs sharing one must
    // follow each other, and tests that may run side by side need different folders.
    const std::string out = logs + "/stdout.txt", err = logs + "/stderr.txt";
    std::vector<std::string> all = {Build + "/" + program};
    for (const std::string& a : args) {
        all.push_back(expand(a));
    }
    std::vector<std::string> environment;
    for (const std::string& e : env) {
        environment.push_back(expand(e));
    }
    ToolRun run;
    // Standard error and standard output go to separate files, so a test can demand that one is
    // empty while the other holds the message.
    const pid_t pid = spawnChild(all, environment, {.log = err, .logErrorsOnly = true, .outputLog = out});
    // Nothing was started, so there is nothing to wait for or to read; files left by the run
    // before must not be taken for this one's.
    if (pid < 0) {
        return run;
    }
    int status = 0;
    // The files are read after the program has ended, when its output is complete. This also reaps
    // the child.
    waitpid(pid, &status, 0);
    // A program ended by a signal has no exit status and gives -1, so a crash cannot pass for an
    // expected failure with status 1 or 2.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = readWholeFile(out);
    run.errors = readWholeFile(err);
    return run;
}

// The files the command lines name: song images, a folder, a used frames folder, a stand-in ffmpeg
// that reads everything and exits 0 without writing.
class ToolCommandLine : public ::testing::Test {
  protected:
    // gtest calls this once before the suite's first test, not before each. Clearing the folder
    // matters for leavesNo: a failed.wav from an earlier session would otherwise look as if the
    // present run had left it.
    static void SetUpTestSuite() {
        std::system(("rm -rf '" + Work + "'").c_str());
        mkdir(Work.c_str(), 0777);
        // The table's messages depend on the shape of this song: orders 0 to 16, and rows 0 to 63
        // in order 3. Other arguments here may mean changing those lines too.
        writeFile(Work + "/song.qxm", TimelineSong(6, 125, false));
        // Two orders of one four-row pattern and no instruments: its XM export is a few hundred bytes.
        ModuleDescription tiny;
        tiny.channelCount = 1;
        // Both orders play pattern 0, so order 1 exists but ends at row 3. That is what makes the
        // flip at 1:52 in the show's rings.txt fall outside the song in the table.
        tiny.orders       = {0, 0};
        tiny.patterns     = {WriterPattern{4, {}}};
        writeFile(Work + "/tiny.qxm", WriteModule(tiny));
        mkdir((Work + "/a-folder").c_str(), 0777);
        mkdir((Work + "/used-frames").c_str(), 0777);
        // The text is no real PNG; the file is there to make the folder a used one. It takes
        // number 00000, so the table looks for frame-00001.png as the sign that a new frame was
        // added.
        writeFile(Work + "/used-frames/frame-00000.png", "an earlier capture's frame");
        mkdir((Work + "/stand-in").c_str(), 0777);
        // Descriptors 3 and 4 are read to their end at the same time, one in the background, so a
        // writer feeding both is not blocked by a full pipe or cut off by a closed one. The script
        // then waits for the background reader and reports success with no file written.
        writeFile(Work + "/stand-in/ffmpeg",
                  "#!/bin/sh\ncat <&3 >/dev/null & cat <&4 >/dev/null\nwait\nexit 0\n");
        // Without the execute permission the search through PATH would not run the script.
        chmod((Work + "/stand-in/ffmpeg").c_str(), 0755);
    }
};

} // namespace

TEST(ToolHelp, EveryProgramAnswersHelpWithItsUsage) {
    // A separate folder, as the fixture's setup removes Work and could take the output files away
    // in the middle of a run.
    const std::string logs = std::string(QELV_BINARY_DIR) + "/tools-help-test";
    // The result is not looked at, since the folder may be there from an earlier session; its
    // files are simply used again.
    mkdir(logs.c_str(), 0777);
    const struct {
        const char* program;
        std::vector<std::string> before; // the subcommand
        const char* usage;               // how standard output begins
    } programs[] = {
        {Capture, {}, "usage: qelv-capture "},
        {Song, {}, "usage: qelv-song COMMAND"},
        {Song, {"build"}, "usage: qelv-song build SRC_DIR"},
        {Song, {"info"}, "usage: qelv-song info [FILE.qxm]"},
        {Song, {"wav"}, "usage: qelv-song wav [FILE.qxm] -o FILE.wav"},
        {Song, {"play"}, "usage: qelv-song play [FILE.qxm|SRC_DIR]"},
        {Song, {"xm"}, "usage: qelv-song xm [FILE.qxm] -o FILE.xm"},
        {MeshGen, {}, "usage: qelv-meshgen "},
        {GlyphGen, {}, "usage: qelv-glyphgen DATA"},
        {FlowerGen, {}, "usage: qelv-flowergen SOURCE OUTPUT"},
        {Show, {}, "usage: qelv-show COMMAND"},
        {Show, {"build"}, "usage: qelv-show build SRC_DIR"},
        {Windowed, {}, "usage: qelv-windowed"},
    };
    for (const auto& p : programs) {
        for (const char* help : {"--help", "-h"}) {
            // The subcommand comes first and the help option last, so {"wav"} is run as "qelv-song
            // wav --help" and must answer with the usage of wav, not the general one.
            std::vector<std::string> args = p.before;
            args.push_back(help);
            const ToolRun run      = runTool(p.program, args, {}, logs);
            const std::string what = std::string(p.program) + " " + help;
            EXPECT_EQ(run.status, 0) << what << "\n" << run.errors;
            // rfind with position 0 can match at the very start and nowhere else, so this means
            // "begins with"; text printed before the usage fails it.
            EXPECT_EQ(run.output.rfind(p.usage, 0), 0u) << what << "\n" << run.output;
            EXPECT_EQ(run.errors, "") << what;
        }
    }
    // --help counts wherever it stands among the options.
    const ToolRun late = runTool(Capture, {"--fps", "30", "--help"}, {}, logs);
    EXPECT_EQ(late.status, 0);
    EXPECT_EQ(late.output.rfind("usage: qelv-capture ", 0), 0u) << late.output;
}

// Runs the table line by line through runTool and checks status, message, forbidden words and
// leftover files. The checks are EXPECTs, so one wrong line does not hide the ones after it. Lines
// with 4294967296 and 4294967297 are 2^32 and 2^32 + 1: cut to 32 bits they would become 0 and 1,
// inside the allowed 0 to 255, so they show whether the range is checked on the full number.
TEST_F(ToolCommandLine, EachBadCommandLineGetsItsStatusAndMessage) {
    const struct {
        const char* program;
        std::vector<std::string> args;
        int status;
        // Looked for anywhere in the text, so a line can give the end of a path, such as
        // "a-folder: is a folder", without the build folder in front of it.
        const char* says;                // on standard error
        // Looked for on standard output as well, where a claim such as "wrote" could also appear.
        // The fields from here on have defaults, but they are filled by position: a line that sets
        // leavesNo must first give nullptr and {} for these two.
        const char* neverSays = nullptr; // nowhere on standard error, when given
        std::vector<std::string> env{};  // entries replacing the environment's
        const char* leavesNo = nullptr;  // a file that must not exist after the run, when given
    } lines[] = {
        // clang-format off
        // Usage mistakes: one line, status 2.
        {Capture, {"--speed", "2"}, 2, "unknown option \"--speed\""},
        {Capture, {"--fps"}, 2, "--fps needs a value"},
        {Capture, {"--fps", "0"}, 2, "--fps wants a whole number from 1 to 1000, not \"0\""},
        {Capture, {"--fps=30x"}, 2, "--fps wants a whole number from 1 to 1000, not \"30x\""},
        {Capture, {"--png", "--at", "7:0"}, 2, "--png needs a value"},
        {Capture, {"--fps", "-1"}, 2, "--fps wants a whole number from 1 to 1000, not \"-1\", which is negative"},
        {Capture, {"--fps=-30"}, 2, "not \"-30\", which is negative"},
        {Capture, {"--at", "-3:0", "--png", "x.png"}, 2, "--at wants ORDER:ROW, each a whole number from 0 to 255 (for example 7:0), not \"-3:0\", which is negative"},
        {Song, {"wav", "-o", "{work}/w.wav", "--from", "-2"}, 2, "--from wants a whole number from 0 to 255, not \"-2\", which is negative", nullptr, {}, "{work}/w.wav"},
        {Capture, {"--at", "7:0"}, 2, "--at and --png go together"},
        {Capture, {"--at", "7:256", "--png", "x.png"}, 2, "--at wants ORDER:ROW"},
        {Capture, {"--to", "4294967296:0"}, 2, "not \"4294967296:0\""},
        {Capture, {"--to", "0:0"}, 2, "--to 0:0 lies before the show's start at 1:0"},
        {Capture, {"--at", "9:0", "--png", "x.png", "--to", "5:0"}, 2, "--at 9:0 lies past --to 5:0"},
        {Capture, {"--song", "{work}/song.qxm", "--to", "20:0"}, 2, "--to 20:0 lies past the song's order list (orders 0 to 16)"},
        {Capture, {"--song", "{work}/song.qxm", "--at", "3:64", "--png", "x.png"}, 2, "--at 3:64 lies past the end of order 3 (rows 0 to 63)"},
        {Song, {}, 2, "a command is needed: build, info, wav, play or xm"},
        {Song, {"frob"}, 2, "unknown command \"frob\""},
        {Song, {"build"}, 2, "the source folder SRC_DIR is missing"},
        {Song, {"build", "{source}/data/song"}, 2, "nothing to do: give -o, --cpp or --check"},
        {Song, {"info", "a.qxm", "b.qxm"}, 2, "unexpected argument \"b.qxm\""},
        {Song, {"wav"}, 2, "an output file (-o FILE) is needed"},
        {Song, {"xm", "-o"}, 2, "-o needs a value"},
        {Song, {"wav", "-o", "{work}/w.wav", "--from", "4294967297"}, 2, "--from wants a whole number from 0 to 255, not \"4294967297\"", nullptr, {}, "{work}/w.wav"},
        {Song, {"wav", "-o", "{work}/w.wav", "--to", "4294967296:0"}, 2, "--to wants ORDER:ROW", nullptr, {}, "{work}/w.wav"},
        {Song, {"wav", "-o", "{work}/w.wav", "--from", "20"}, 2, "--from 20 lies past the song's order list (orders 0 to 16)", nullptr, {}, "{work}/w.wav"},
        {Song, {"wav", "-o", "{work}/w.wav", "--from", "5", "--to", "2:0"}, 2, "--to 2:0 comes before --from 5", nullptr, {}, "{work}/w.wav"},
        {MeshGen, {"a", "b"}, 2, "unexpected argument \"b\""},
        {MeshGen, {"--check=yes"}, 2, "--check takes no value"},
        {GlyphGen, {}, 2, "the data folder DATA is missing"},
        {GlyphGen, {"--sheet", "{source}/data"}, 2, "--sheet needs the picture to write (PGM) after DATA"},
        {GlyphGen, {"--check", "--sheet", "d", "p"}, 2, "--check and --sheet do not go together"},
        {FlowerGen, {}, 2, "the description SOURCE is missing"},
        {FlowerGen, {"--check", "{source}/data/flower/flower.txt"}, 2, "--check needs the FILE to compare after SOURCE"},
        {FlowerGen, {"a", "b", "c"}, 2, "unexpected argument \"c\""},
        {Show, {}, 2, "a command is needed: build"},
        {Show, {"build"}, 2, "the source folder SRC_DIR is missing"},
        {Show, {"build", "{source}/data/show", "--cpp"}, 2, "--cpp needs a value"},
        {Show, {"build", "{work}/a-folder"}, 1, "a-folder/colours.txt: cannot be read"},
        {Capture, {"--show", "{work}/a-folder", "--to", "1:2"}, 1, "a-folder/colours.txt: cannot be read"},
        {Capture, {"--song", "{source}/CMakeLists.txt", "--show", "{source}/data/show", "--to", "1:2"}, 1, "CMakeLists.txt: not a QXM image"},
        {Capture, {"--song", "{work}/tiny.qxm", "--show", "{source}/data/show", "--to", "1:2"}, 1, "data/show/rings.txt:6: a flip at 1:52 lies outside the song (order 1 has rows 0 to 3)"},
        {Windowed, {"--full-screen"}, 2, "unknown option \"--full-screen\""},
        {Windowed, {"--from", "17:0"}, 2, "--from 17:0 lies past the song's order list (orders 0 to 16)"},
        {Windowed, {"--from", "0:5"}, 2, "--from 0:5 comes before the show's start at 1:0"},
        {Windowed, {"--from", "16:62"}, 2, "--from 16:62 is where the show ends"},
        {Windowed, {"--watch"}, 2, "--watch follows the files of a --song"},
        {Windowed, {"--song", "{work}/a-folder"}, 1, "a-folder/song.txt"},
        {Windowed, {"--show", "{work}/a-folder"}, 1, "a-folder/colours.txt: cannot be read"},
        {Windowed, {"--song", "{work}/tiny.qxm", "--show", "{source}/data/show"}, 1, "data/show/rings.txt:6: a flip at 1:52 lies outside the song (order 1 has rows 0 to 3)"},
        {Song, {"play", "--from", "3:64"}, 2, "--from 3:64 lies past the end of order 3 (rows 0 to 63)"},
        {Song, {"play", "--from", "5:0", "--to", "2:0"}, 2, "--to 2:0 comes before --from 5:0"},
        // Inputs that cannot be read, and outputs that cannot be written: status 1.
        {Song, {"info", "{work}/a-folder"}, 1, "a-folder: is a folder"},
        {Capture, {"--song", "{work}/a-folder"}, 1, "a-folder: is a folder"},
        {Song, {"info", "/dev/zero"}, 1, "/dev/zero: too large (more than 16 MiB)"},
        {Capture, {"--song", "/dev/zero"}, 1, "/dev/zero: too large (more than 16 MiB)"},
        {Song, {"build", "{source}/data/song", "--check", "/dev/zero"}, 1, "/dev/zero: too large"},
        {Song, {"info", "{work}/no-such.qxm"}, 1, "no-such.qxm: cannot be read (No such file or directory)"},
        {FlowerGen, {"--check", "{source}/data/flower/flower.txt", "{work}/a-folder"}, 1, "a-folder: is a folder"},
        {Song, {"xm", "{work}/tiny.qxm", "-o", "/dev/full"}, 1, "/dev/full: cannot be written (No space left on device)", "bytes", {}, nullptr},
        {Song, {"xm", "-o", "{work}/no-such-folder/song.xm"}, 1, "no-such-folder/song.xm: cannot be written"},
        {Capture, {"--song", "{work}/song.qxm", "--wav", "/dev/full", "--to", "1:2"}, 1, "/dev/full: cannot be written", "wrote", {}, nullptr},
        // A write failure says what failed, not that a position was never reached.
        {Capture, {"--song", "{work}/song.qxm", "--at", "1:2", "--png", "{work}/no-such-folder/x.png", "--wav", "{work}/failed.wav"}, 1, "no-such-folder/x.png: cannot be written", "never reached", {}, "{work}/failed.wav"},
        // A used frames folder is refused, not mixed with the new frames.
        {Capture, {"--song", "{work}/song.qxm", "--frames", "{work}/used-frames", "--to", "1:2"}, 1, "used-frames: the folder already holds files", nullptr, {}, "{work}/used-frames/frame-00001.png"},
        // An encoder that ends well without writing leaves no video and no claim of one.
        {Capture, {"--song", "{work}/song.qxm", "--video", "{work}/stand-in.mp4", "--to", "1:2"}, 1, "ffmpeg ended without writing a whole", "wrote", {"PATH={work}/stand-in:/usr/bin:/bin"}, "{work}/stand-in.mp4"},
    };
    for (const auto& l : lines) {
        // Built from the words as the table has them, before expansion, so a failure message can
        // be searched for in the table.
        std::string what = l.program;
        for (const std::string& a : l.args) {
            what += " " + a;
        }
        const ToolRun run = runTool(l.program, l.args, l.env);
        EXPECT_EQ(run.status, l.status) << what << "\n" << run.errors;
        EXPECT_NE(run.errors.find(l.says), std::string::npos) << what << "\n" << run.errors;
        if (l.neverSays != nullptr) {
            EXPECT_EQ(run.errors.find(l.neverSays), std::string::npos) << what << "\n" << run.errors;
            EXPECT_EQ(run.output.find(l.neverSays), std::string::npos) << what << "\n" << run.output;
        }
        if (l.status == 2) {
            // One line, naming the program and pointing at its --help; nothing on standard output.
            const std::string name = std::string(l.program).substr(std::string(l.program).rfind('/') + 1);
            // A known subcommand is part of the name in the message: {"wav"} must give "qelv-song
            // wav: ", while no command at all or "frob" gives "qelv-song: ". Another line with an
            // unknown command needs the same exception as "frob". The comparison goes through
            // std::string to compare the text, not the pointers.
            const bool command     = (l.program == std::string(Song) || l.program == std::string(Show)) &&
                                 !l.args.empty() && l.args[0] != "frob";
            const std::string program = command ? name + " " + l.args[0] : name;
            EXPECT_EQ(run.errors.rfind(program + ": ", 0), 0u) << what << "\n" << run.errors;
            // The first line break must be the last character, which means exactly one line. Empty
            // text would slip through here, as npos equals 0 - 1 in size_t, but the check above
            // already fails on it.
            EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << what << "\n" << run.errors;
            // The line break in the searched text ties the hint to the end of the message, as the
            // check above allows just the one at the end.
            EXPECT_NE(run.errors.find("see " + program + " --help\n"), std::string::npos) << what << "\n"
                                                                                          << run.errors;
            EXPECT_EQ(run.output, "") << what;
        }
        if (l.leavesNo != nullptr) {
            // The folder is not cleared between lines, so a file made by an earlier line counts as
            // well: had one of the w.wav lines written its file, the later ones naming it would
            // fail too.
            EXPECT_FALSE(pathExists(expand(l.leavesNo))) << what << " left " << expand(l.leavesNo);
        }
    }
    // No run left a temporary file behind in the work folder.
    const std::string left = Work + "/left.txt";
    // Lists the names in the two folders, without going deeper, and counts those containing
    // ".part-". grep -c prints 0 when nothing matches, though its own status is then 1, so the
    // test reads the printed number instead of the status.
    std::system(
        ("ls '" + Work + "' '" + Work + "/used-frames' | grep -c '\\.part-' > '" + left + "'").c_str());
    EXPECT_EQ(readWholeFile(left), "0\n");
}

// Standard output that cannot be written is a failure with its reason, whatever the tool printed
// there: its usage, a song's description, the level table of a render.
TEST(ToolStandardOutput, StandardOutputThatCannotBeWrittenFailsWithTheReason) {
    // A folder of its own: the fixture above clears its own when its tests start, side by side.
    const std::string work = std::string(QELV_BINARY_DIR) + "/tools-full-test";
    mkdir(work.c_str(), 0777);
    writeFile(work + "/song.qxm", TimelineSong(6, 125, false));
    const struct {
        const char* program;
        // Paths are joined in directly here, because this test calls spawnChild itself and the
        // placeholders are not replaced.
        std::vector<std::string> args;
        // Includes the subcommand where one is given, as in "qelv-song info".
        const char* name; // how the message begins
    } runs[] = {
        {Capture, {"--help"}, "qelv-capture"},
        {Song, {"--help"}, "qelv-song"},
        {Song, {"info", work + "/song.qxm"}, "qelv-song info"},
        {Song, {"wav", work + "/song.qxm", "-o", work + "/out.wav", "--to", "1:2"}, "qelv-song wav"},
        {MeshGen, {"--help"}, "qelv-meshgen"},
        {GlyphGen, {"--help"}, "qelv-glyphgen"},
        {FlowerGen, {"--help"}, "qelv-flowergen"},
        {Show, {"build", std::string(QELV_SOURCE_DIR) + "/data/show"}, "qelv-show build"},
        {Windowed, {"--help"}, "qelv-windowed"},
    };
    const std::string errors = work + "/stderr.txt";
    for (const auto& r : runs) {
        std::vector<std::string> all = {Build + "/" + r.program};
        all.insert(all.end(), r.args.begin(), r.args.end());
        // /dev/full can be opened, but writing to it fails with "No space left on device". Short
        // text such as a usage may sit in a buffer until it is flushed, so the failure can come as
        // late as the end of the program. runTool does not fit, as it sends the output to a file
        // of its own.
        const pid_t pid = spawnChild(all, {}, {.log = errors, .logErrorsOnly = true, .outputLog = "/dev/full"});
        // An ASSERT, because going on with -1 would make waitpid wait for any child instead of
        // this one.
        ASSERT_GT(pid, 0);
        int status = 0;
        waitpid(pid, &status, 0);
        const std::string said = readWholeFile(errors);
        // The exit status has a meaning only after a normal end, so that is asked first; a program
        // ended by a signal fails here.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << r.name << "\n" << said;
        // The message may stand after other text on standard error, but must run unbroken from the
        // program's name to the line break, with the system's reason in it.
        EXPECT_NE(said.find(std::string(r.name) + ": standard output cannot be written (No space left on device)\n"),
                  std::string::npos)
            << said;
    }
}
