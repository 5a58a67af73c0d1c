// The frame dispatch over the show script: which entries draw, in which order, at a table of song
// positions (each entry named by its contents, so that inserting a row into the script changes
// none of the cases); the entries' names; and a frame with nothing active ending the show through
// the window's destroy message.
#include "runtime/ShowDispatch.h"

#include "data/ShowRecords.h"
#include "data/ShowScript.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "platform/PlatformWindow.h"
#include "platform/headless/HeadlessContext.h"
#include "tests/runtime/songs/TestSongs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The show script with every kind replaced by one that records which entry (1-based) rendered.
std::vector<int> rendered;
ScriptEntry recordingScript[ShowScriptLength + 1];

void initNothing(void*) {}
void renderRecord(const ScriptEntry& entry, const ShowTime&) {
    rendered.push_back(static_cast<int>(&entry - recordingScript) + 1);
}
const SceneKind Recording = {initNothing, renderRecord};

std::vector<int> activeAt(int32_t order, int32_t row) {
    for (int i = 0; i <= ShowScriptLength; ++i) {
        recordingScript[i]      = ShowScript[i];
        recordingScript[i].kind = ShowScript[i].kind != nullptr ? &Recording : nullptr;
    }
    rendered.clear();
    const int32_t count = ShowDispatch(recordingScript, ShowTime{order, row, 0.0});
    EXPECT_EQ(count, static_cast<int32_t>(rendered.size()));
    return rendered;
}

// The names of the entries drawn at order:row, in drawing order.
std::vector<std::string> namesAt(int32_t order, int32_t row) {
    std::vector<std::string> names;
    for (const int entry : activeAt(order, row)) {
        names.emplace_back(ShowEntryName(ShowScript[entry - 1]));
    }
    return names;
}

// The script entry whose params record is params, or none.
const ScriptEntry* entryWith(const void* params) {
    for (int i = 0; i < ShowScriptLength; ++i) {
        if (ShowScript[i].params == params) {
            return &ShowScript[i];
        }
    }
    return nullptr;
}

struct DispatchCase {
    int32_t order, row;
    std::vector<std::string> entries; // their names, in drawing order
};

} // namespace

TEST(ShowDispatch, DrawsTheActiveEntriesInTableOrder) {
    const DispatchCase cases[] = {
        // clang-format off
        {1, 0, {"clear", "crawlers", "mesh-1", "mesh-2", "fade-from-black"}},  // the first frame
        {1, 32, {"clear", "crawlers", "mesh-1", "mesh-2", "fade-from-black"}}, // From black's last row
        {1, 33, {"clear", "crawlers", "mesh-1", "mesh-2"}},
        {2, 0, {"clear", "crawlers", "mesh-1", "mesh-2", "rings-4", "rings-5"}}, // 1:60 to 2:63 spans the order change
        {2, 1, {"clear", "mesh-1", "mesh-2", "rings-4", "rings-5"}},             // Crawlers ended at 2:0
        {2, 2, {"clear", "mesh-1", "mesh-2", "rings-4", "rings-5", "words-1", "words-2", "fade-flash"}}, // 2:2 to 2:5 starts
        {2, 5, {"clear", "mesh-1", "mesh-2", "rings-4", "rings-5", "words-1", "words-2", "fade-flash"}}, // its inclusive end
        {2, 6, {"clear", "mesh-1", "mesh-2", "rings-4", "rings-5", "fade-flash"}}, // Flash lasts a row longer
        {3, 3, {"clear", "rings-1", "mesh-1", "mesh-2"}},
        {3, 4, {"clear", "rings-1", "mesh-3", "mesh-4"}},
        {4, 48, {"clear", "rings-1", "rings-2", "rings-3", "mesh-5", "mesh-6", "words-7", "words-8", "words-9",
                 "words-10", "words-11", "words-12", "words-13", "words-14", "words-15"}},
        {7, 0, {"clear", "crawlers", "field", "blobs"}}, // the clear's last row
        {7, 1, {"crawlers", "field", "blobs"}},
        {14, 63, {"field", "blobs", "words-16"}},
        {15, 0, {"words-17", "rings-1", "rings-2", "rings-3", "dots"}},
        {16, 62, {"words-17", "rings-1", "rings-2", "rings-3", "dots", "end"}}, // the end scene, last
        {0, 59, {}},                                                           // after the song wraps: nothing
        {0, 60, {"fade-from-black"}},
        {17, 0, {}},
        // clang-format on
    };
    for (const DispatchCase& c : cases) {
        EXPECT_EQ(namesAt(c.order, c.row), c.entries) << "at " << c.order << ":" << c.row;
    }
}

TEST(ShowDispatch, AnEntryEndingBeforeItStartsIsNeverActive) {
    const ScriptEntry backwards = {&Recording, 3, 10, 3, 5, nullptr};
    for (int32_t row = 0; row < 64; ++row) {
        EXPECT_FALSE(ScriptEntryActive(backwards, 3, row)) << row;
    }
    const ScriptEntry single = {&Recording, 3, 10, 3, 10, nullptr};
    EXPECT_FALSE(ScriptEntryActive(single, 3, 9));
    EXPECT_TRUE(ScriptEntryActive(single, 3, 10));
    EXPECT_FALSE(ScriptEntryActive(single, 3, 11));
    EXPECT_FALSE(ScriptEntryActive(single, 2, 200)); // lexicographic: order first
}

TEST(ShowDispatch, EveryEntryHasANameThatTellsItFromTheOthersDrawnWithIt) {
    // A kind of one use is named for the kind, one of several for its params record.
    EXPECT_STREQ(ShowEntryName(ShowScript[0]), "clear"); // the script starts with the clear
    ASSERT_NE(entryWith(&Flash), nullptr);
    EXPECT_STREQ(ShowEntryName(*entryWith(&Flash)), "fade-flash");
    ASSERT_NE(entryWith(&Rings1), nullptr);
    EXPECT_STREQ(ShowEntryName(*entryWith(&Rings1)), "rings-1");
    EXPECT_STREQ(ShowEntryName(ShowScript[ShowScriptLength]), "");
    for (int32_t order = 0; order <= 16; ++order) {
        for (int32_t row = 0; row < 64; ++row) {
            const std::vector<int> active = activeAt(order, row);
            for (size_t a = 0; a < active.size(); ++a) {
                const std::string name = ShowEntryName(ShowScript[active[a] - 1]);
                EXPECT_FALSE(name.empty()) << "entry " << active[a];
                for (size_t b = 0; b < a; ++b) {
                    EXPECT_NE(name, ShowEntryName(ShowScript[active[b] - 1]))
                        << "entries " << active[b] << " and " << active[a] << " at " << order << ":" << row;
                }
            }
        }
    }
}

namespace {
int destroyMessages = 0;
int64_t recordingProc(PlatformWindow* window, PlatformMessage message, int64_t, int64_t) {
    if (message == PlatformCreate) {
        EXPECT_TRUE(PlatformCreateContext(window));
        ShowInit(window);
    } else if (message == PlatformDestroy) {
        ++destroyMessages;
    }
    return 0;
}
ModulePlayer dispatchPlayer;
} // namespace

TEST(ShowDispatch, AFrameWithNothingActiveDestroysTheWindow) {
    // A loaded song that has not started stands at 0:0, where no entry is active.
    std::vector<uint8_t> song = TimelineSong(6, 125, false);
    PlayerLoad(song.data(), static_cast<uint32_t>(song.size()), &dispatchPlayer);
    ASSERT_EQ(PlayerLoadError(), nullptr);
    ASSERT_EQ(PlayerPosition(), 0);

    ASSERT_TRUE(PlatformRegisterClass("qelv", recordingProc));
    PlatformWindow* window = PlatformCreateWindow("qelv", "qelv", 640, 480, false);
    ASSERT_NE(window, nullptr);
    ShowFrame();
    EXPECT_EQ(destroyMessages, 1);

    // Seconds run on from the init pass, whatever the song does.
    const double first = ShowSeconds();
    EXPECT_GE(first, 0.0);
    EXPECT_GE(ShowSeconds(), first);
}
