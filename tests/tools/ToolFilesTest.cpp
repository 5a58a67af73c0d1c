// The tools' shared helpers on real files: an output keeps a temporary name until it is whole, a
// link or a device target is honoured, inputs are read within their bound, the WAV writer states
// its sizes; and the command-line reader's handling of "--", "=" values and numbers.
#include "tools/common/ToolFiles.h"
#include "tests/support/TestFiles.h"
#include "tools/common/CommandLine.h"
#include "tools/common/WavWriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// The stream is flushed and closed when the function returns, so the file is whole for whatever
// reads it next. An existing file is truncated first, and binary mode writes the bytes as given.
void writeText(const std::string& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// A fresh folder for each test (CTest runs them side by side).
class ToolFiles : public ::testing::Test {
  protected:
    // The folder carries the running test's name, so tests running at the same time do not share
    // one. What an earlier run left is removed first: mkdir does not empty a folder that exists.
    // The quotes keep a build path with spaces together as one shell word.
    void SetUp() override {
        folder = std::string(QELV_BINARY_DIR) + "/tool-files-test-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::system(("rm -rf '" + folder + "'").c_str());
        mkdir(folder.c_str(), 0777);
    }
    // Without a trailing slash: tests append "/name" to it, or pass it as it stands where a folder
    // has to be refused.
    std::string folder;
};

// Each byte goes through uint8_t before it is widened. Where char is signed, the 0xAC of 44100
// (bytes 44 AC 00 00) would otherwise become 0xFFFFFFAC and spoil the upper bits. The caller makes
// sure that at + 3 lies within bytes.
uint32_t le32(const std::string& bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

} // namespace

TEST_F(ToolFiles, AnOutputTakesItsNameOnlyWhenCommitted) {
    // Both ways an output can end run on the same target. Each round writes the old text again,
    // because the committing round leaves the new text behind.
    for (const bool commit : {true, false}) {
        const std::string target = folder + "/song.xm";
        writeText(target, "the old file");
        OutputFile out;
        std::string error;
        ASSERT_TRUE(OutputOpen(out, target, error)) << error;
        // Beside the target, marked as a part, with the target's extension (encoders go by it).
        EXPECT_EQ(out.writing.rfind(folder + "/song.part-", 0), 0u) << out.writing;
        EXPECT_EQ(out.writing.substr(out.writing.size() - 3), ".xm");
        ASSERT_TRUE(OutputWrite(out, "the new file", 12, error)) << error;
        // Everything is written by now, yet a reader of the target must still see the old file:
        // only the commit may change it.
        EXPECT_EQ(readWholeFile(target), "the old file");
        // Copied before the commit or the abandon, so that the last check does not depend on what
        // they leave in out.
        const std::string temporary = out.writing;
        if (commit) {
            ASSERT_TRUE(OutputCommit(out, error)) << error;
            EXPECT_EQ(readWholeFile(target), "the new file");
        } else {
            OutputAbandon(out);
            EXPECT_EQ(readWholeFile(target), "the old file");
        }
        // Neither ending may leave the temporary file behind.
        EXPECT_FALSE(pathExists(temporary));
    }
}

TEST_F(ToolFiles, AReplacedFileKeepsItsPermissionsAndALinkStaysALink) {
    const std::string real = folder + "/real.txt", link = folder + "/link.txt";
    writeText(real, "old");
    // A new file under the common umask 022 would get 0644, so finding 0640 afterwards shows that
    // the mode was carried over from the replaced file.
    chmod(real.c_str(), 0640);
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    std::string error;
    ASSERT_TRUE(WriteOutputFile(link, std::string("new"), error)) << error;
    EXPECT_EQ(readWholeFile(real), "new");
    struct stat status = {};
    // lstat looks at the link itself, where stat would follow it. A plain file put in the link's
    // place would fail the S_ISLNK check. The stat below follows the link on purpose, to read the
    // mode of the real file.
    ASSERT_EQ(lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    ASSERT_EQ(stat(real.c_str(), &status), 0);
    // The mask drops the file type bits: a regular file's 0100640 becomes 0640.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// A device cannot be replaced by a temporary file and a rename, which would put a plain file under
// its name. Folders and paths with a missing parent must fail with a message that starts with the
// path.
TEST_F(ToolFiles, ADeviceIsWrittenInPlaceAndItsErrorsCount) {
    std::string error;
    EXPECT_TRUE(WriteOutputFile("/dev/null", std::string("anything"), error)) << error;
    // On Linux /dev/full refuses data with ENOSPC. With so few bytes a buffered writer meets the
    // error only when it flushes or closes, so that step has to be checked as well.
    EXPECT_FALSE(WriteOutputFile("/dev/full", std::string("a few bytes"), error));
    EXPECT_EQ(error, "/dev/full: cannot be written (No space left on device)");
    EXPECT_FALSE(WriteOutputFile(folder, std::string("x"), error));
    EXPECT_EQ(error, folder + ": is a folder");
    EXPECT_FALSE(WriteOutputFile(folder + "/none/x.txt", std::string("x"), error));
    EXPECT_EQ(error, folder + "/none/x.txt: cannot be written (No such file or directory)");
}

// The bound is inclusive: 1000 bytes pass and 1001 fail.
TEST_F(ToolFiles, InputsAreReadWholeWithinTheirBound) {
    const std::string exact = folder + "/exact.bin", over = folder + "/over.bin";
    writeText(exact, std::string(1000, 'x'));
    writeText(over, std::string(1001, 'x'));
    // /dev/zero has no end and states no useful size, so its case passes only if the bound is kept
    // while reading, not just by a look at the file size beforehand.
    const struct {
        std::string path;
        bool reads;
        std::string error;
    } cases[] = {
        {exact, true, ""},
        {over, false, over + ": too large (more than 1000 bytes)"},
        {"/dev/zero", false, "/dev/zero: too large (more than 1000 bytes)"},
        {folder, false, folder + ": is a folder"},
        {folder + "/none", false, folder + "/none: cannot be read (No such file or directory)"},
    };
    for (const auto& c : cases) {
        std::string bytes, error;
        EXPECT_EQ(ReadInputFile(c.path, bytes, error, 1000), c.reads) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
        // A refused input leaves no partial bytes: the size must be 0 even where 1000 bytes could
        // have been read.
        EXPECT_EQ(bytes.size(), c.reads ? 1000u : 0u) << c.path;
    }
}

TEST_F(ToolFiles, AWavFileStatesItsSizesWhetherWrittenAtOnceOrStreamed) {
    const std::vector<int16_t> values = {1, -1, 32767, -32768, 256, 0};
    const std::string whole = folder + "/whole.wav", streamed = folder + "/streamed.wav";
    std::string error;
    ASSERT_TRUE(WriteWavFile(whole, values, error)) << error;

    WavWriter wav;
    ASSERT_TRUE(WavBegin(wav, streamed, error)) << error;
    // The counts are single values, not stereo frames: 4 + 2 covers the six values, the same data
    // that WriteWavFile was given whole.
    ASSERT_TRUE(WavAppend(wav, values.data(), 4, error)) << error;
    ASSERT_TRUE(WavAppend(wav, values.data() + 4, 2, error)) << error;
    EXPECT_FALSE(pathExists(streamed)); // not before it is finished
    ASSERT_TRUE(WavFinish(wav, error)) << error;

    for (const std::string& file : {whole, streamed}) {
        const std::string bytes = readWholeFile(file);
        // A 44-byte header and six values of two bytes, 56 bytes in all. The size is asserted
        // first because the reads below index into the string unchecked.
        ASSERT_EQ(bytes.size(), 44u + 12u) << file;
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        // The RIFF size leaves out its own first 8 bytes: 56 - 8 = 48.
        EXPECT_EQ(le32(bytes, 4), 36u + 12u);
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(le32(bytes, 24), 44100u);
        EXPECT_EQ(bytes.substr(36, 4), "data");
        EXPECT_EQ(le32(bytes, 40), 12u);
        // 32767 and -32768, little-endian.
        EXPECT_EQ(static_cast<uint8_t>(bytes[48]), 0xFF);
        // The third value begins at byte 44 + 2 * 2 = 48. 32767 is 0x7FFF, stored as FF 7F, and
        // -32768 is 0x8000, stored as 00 80.
        EXPECT_EQ(static_cast<uint8_t>(bytes[49]), 0x7F);
        EXPECT_EQ(static_cast<uint8_t>(bytes[50]), 0x00);
        EXPECT_EQ(static_cast<uint8_t>(bytes[51]), 0x80);
    }
}

TEST_F(ToolFiles, ACommittedFileIsComparedWithWhatItsSourceGives) {
    const std::string committed = folder + "/committed.cpp";
    writeText(committed, "one\ntwo\nthree\n");
    const struct {
        std::string path, text;
        CommittedFile result;
        int line; // where they part, when they do
        std::string error;
    } cases[] = {
        {committed, "one\ntwo\nthree\n", CommittedFile::Same, 0, ""},
        {committed, "one\ntwo\nthree!\n", CommittedFile::Differs, 3, ""},
        {committed, "one\ntwo\n", CommittedFile::Differs, 3, ""},
        {committed, "", CommittedFile::Differs, 1, ""},
        {folder, "x", CommittedFile::Unreadable, 0, folder + ": is a folder"},
    };
    for (const auto& c : cases) {
        int line = 0;
        std::string error;
        EXPECT_EQ(CompareCommittedFile(c.path, c.text, line, error), c.result) << c.text;
        // The line is compared only for a difference, the one result for which the cases state it.
        if (c.result == CommittedFile::Differs) {
            EXPECT_EQ(line, c.line) << c.text;
        }
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(CommandLineReader, ReadsOptionsValuesAndPositionalWordsAsTheyStand) {
    // A word after "--" is positional even if it looks like an option, and so is a lone "-". "-3"
    // is taken as the value of --fps and then refused as negative, while "--at" in the same place
    // counts as a missing value. The number of 21 digits exceeds 64 bits and must be refused, not
    // wrapped.
    const struct {
        std::vector<const char*> words;
        std::string read; // what the loop below makes of them
    } cases[] = {
        {{"--fps", "30", "in.qxm"}, "fps=30 word=in.qxm "},
        {{"--fps=30", "--", "--fps", "-"}, "fps=30 word=--fps word=- "},
        {{"--at", "16:63", "--at=0:255"}, "at=16:63 at=0:255 "},
        {{"--fps", "+3"}, "mistake: --fps wants a whole number from 1 to 1000, not \"+3\""},
        {{"--fps", "-3"}, "mistake: --fps wants a whole number from 1 to 1000, not \"-3\", which is negative"},
        {{"--fps", "--at"}, "mistake: --fps needs a value"},
        {{"--at", "-1:0"},
         "mistake: --at wants ORDER:ROW, each a whole number from 0 to 255 (for example "
         "7:0), not \"-1:0\", which is negative"},
        {{"--fps", "999999999999999999999"},
         "mistake: --fps wants a whole number from 1 to 1000, not "
         "\"999999999999999999999\""},
        {{"--at", "7:"},
         "mistake: --at wants ORDER:ROW, each a whole number from 0 to 255 (for example "
         "7:0), not \"7:\""},
        {{"--quiet=no"}, "mistake: --quiet takes no value"},
        {{"--frob\n"}, "mistake: unknown option \"--frob\\x0A\""},
        {{"in.qxm", "-h", "--frob"}, "word=in.qxm help"},
    };
    for (const auto& c : cases) {
        // The reader gets a full argv, so the program's name goes before the words of the case.
        std::vector<const char*> argv = {"tool"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        CommandLine line("tool", "usage: tool\n", static_cast<int>(argv.size()), argv.data());
        std::string read;
        while (line.next()) {
            int32_t fps = 0;
            SongPos at  = {};
            // When the value is bad, number() returns false and control falls through to the last
            // branch. The failed() test there keeps unknown() from being called for an option that
            // is known but already has its mistake.
            if (line.is("--fps") && line.number(1, 1000, fps)) {
                read += "fps=" + std::to_string(fps) + " ";
            } else if (line.is("--at") && line.position(at)) {
                read += "at=" + std::to_string(at.order) + ":" + std::to_string(at.row) + " ";
            } else if (line.is("--quiet")) {
                line.flag();
            } else if (line.positional()) {
                read += "word=" + line.word() + " ";
            } else if (!line.failed()) {
                line.unknown();
            }
        }
        // "-h" ends the reading: in the last case the "--frob" after it is not reported.
        if (line.helpAsked()) {
            read += "help";
        }
        line.finish(); // an "=value" left on the last option counts too
        if (line.failed()) {
            // A mistake replaces whatever was read before it, so such a case expects only the
            // message.
            read = "mistake: " + line.mistake();
        }
        EXPECT_EQ(read, c.read);
    }
}
