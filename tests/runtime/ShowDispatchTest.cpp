// The frame dispatch over the show script: which entries draw, in which order, at a table of song
// positions; the entries' names; and a frame with nothing active ending the show through the window's
// destroy message.
#include "runtime/ShowDispatch.h"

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

struct DispatchCase {
    int32_t order, row;
    std::vector<int> entries; // in drawing order
};

} // namespace

TEST(ShowDispatch, DrawsTheActiveEntriesInTableOrder) {
    const DispatchCase cases[] = {
        {1, 0, {1, 2, 6, 7, 8}},  // the first frame
        {1, 32, {1, 2, 6, 7, 8}}, // From black's last row
        {1, 33, {1, 2, 6, 7}},
        {2, 0, {1, 2, 6, 7, 9, 10}},          // 1:60 to 2:63 spans the order change
        {2, 1, {1, 6, 7, 9, 10}},             // Crawlers ended at 2:0
        {2, 2, {1, 6, 7, 9, 10, 11, 12, 13}}, // 2:2 to 2:5 starts
        {2, 5, {1, 6, 7, 9, 10, 11, 12, 13}}, // its inclusive end
        {2, 6, {1, 6, 7, 9, 10, 13}},         // Flash lasts a row longer
        {3, 3, {1, 3, 6, 7}},
        {3, 4, {1, 3, 20, 21}},
        {4, 48, {1, 3, 4, 5, 22, 23, 25, 26, 27, 28, 29, 30, 31, 32, 33}},
        {7, 0, {1, 37, 38, 40}}, // the clear's last row
        {7, 1, {37, 38, 40}},
        {14, 63, {38, 40, 41}},
        {15, 0, {42, 43, 44, 45, 46}},
        {16, 62, {42, 43, 44, 45, 46, 47}}, // the end scene, last
        {0, 59, {}},                        // after the song wraps: nothing
        {0, 60, {8}},
        {17, 0, {}},
    };
    for (const DispatchCase& c : cases) {
        EXPECT_EQ(activeAt(c.order, c.row), c.entries) << "at " << c.order << ":" << c.row;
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
    EXPECT_STREQ(ShowEntryName(ShowScript[0]), "clear");
    EXPECT_STREQ(ShowEntryName(ShowScript[12]), "fade-flash");
    EXPECT_STREQ(ShowEntryName(ShowScript[42]), "rings-1");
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
