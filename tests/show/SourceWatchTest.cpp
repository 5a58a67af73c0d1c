// The watch over a song or show source folder: a write to an editor's swap file, a backup, a
// dotfile or any file the source is not made of is no change; a write to one of its files is, once,
// when the files have stayed still for a look, however many saves came in a burst.
#include "tools/show/SourceWatch.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string copyOf(const char* source, const std::string& name) {
    const std::string folder = std::string(QELV_BINARY_DIR) + "/source-watch-test-" + name;
    fs::remove_all(folder);
    fs::copy(std::string(QELV_SOURCE_DIR) + "/" + source, folder, fs::copy_options::recursive);
    return folder;
}

void save(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::app) << text;
}

} // namespace

TEST(SourceWatch, OnlyTheSourcesOwnFilesCountAndABurstOfSavesIsOneChange) {
    const std::string song = copyOf("data/song", "song"), show = copyOf("data/show", "show");
    EXPECT_EQ(SourceFilesOf(song).size(), 2u + 16u) << "song.txt, instruments.txt and 16 patterns";
    EXPECT_EQ(SourceFilesOf(show).size(), 7u);
    EXPECT_TRUE(SourceFilesOf(song + "/patterns").empty()) << "no source there";

    using Clock = SourceWatch::Clock;
    SourceWatch watch({song, show}, std::chrono::milliseconds(500));
    Clock::time_point now = Clock::now();
    const auto look       = [&] {
        now += std::chrono::milliseconds(500);
        return watch.changed(now);
    };
    // What editors leave beside the files, and files of no source.
    for (const std::string& other :
         {song + "/patterns/.pattern-04.txt.swp", song + "/patterns/pattern-04.txt~", song + "/#song.txt#",
          song + "/.song.txt.un~", show + "/.meshes.txt.swp", show + "/meshes.txt~", show + "/notes.txt",
          song + "/patterns/pattern-4b.txt"}) {
        save(other, "x");
        EXPECT_FALSE(look()) << other;
        EXPECT_FALSE(look()) << other;
    }
    // Three saves of a pattern, one look apart: one change, when they stop.
    for (int i = 0; i < 3; ++i) {
        save(song + "/patterns/pattern-04.txt", "\n");
        EXPECT_FALSE(look()) << "save " << i;
    }
    EXPECT_TRUE(look()) << "still for a look after the last save";
    EXPECT_FALSE(look()) << "reported once";
    // A show table counts too, and a look sooner than the interval does not look.
    save(show + "/colours.txt", "\n");
    EXPECT_FALSE(look());
    EXPECT_FALSE(watch.changed(now + std::chrono::milliseconds(100)));
    EXPECT_TRUE(look());
}
