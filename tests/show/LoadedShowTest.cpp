// A show source loaded into the running show: its script and records equal, field for field, what
// the same source compiled into the show holds, so that the capture tool's --show data/show draws
// the show's own frames; an edited colour shows in the capture's frame of an edited copy.
#include "tools/show/LoadedShow.h"
#include "data/ShowRecords.h"
#include "data/ShowScript.h"
#include "data/SongImage.h"
#include "scenes/SceneDots.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ShowFrames.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XServer.h"
#include "tools/show/ShowSource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Root of the checked-in show source. The tests read it in place and edit only copies made under
// the build directory, so a run leaves these files as they were.
const std::string Source = std::string(QELV_SOURCE_DIR) + "/data/show";

// Every output of these tests carries one prefix in the build directory, so the names stay apart
// from other files there. The names are the same on each run, so leftovers from an earlier run can
// be present.
std::string scratch(const std::string& name) {
    return std::string(QELV_BINARY_DIR) + "/loaded-show-test-" + name;
}

// Fills source from the text files in folder. The song image has to be made first, because its
// bytes give the shape that ReadShowSource takes alongside the folder. The helper returns void
// since the ASSERT macros need that; a failed one leaves this helper only, and the calling test
// carries on with whatever source holds.
void readSource(const std::string& folder, ShowSource& source) {
    SongImageMake();
    SongShape shape;
    std::string error;
    ASSERT_TRUE(SongShapeOf(std::vector<uint8_t>(SongImage, SongImage + SongImageSize), shape, error))
        << error;
    ASSERT_TRUE(ReadShowSource(folder, shape, source, error)) << error;
}

// Bit for bit: a field of no padding (a number, a colour, a pointer).
template <typename T> bool sameBits(const T& a, const T& b) {
    // Comparing bytes is stricter than == for floats: 0.0 and -0.0 differ, while a NaN equals an
    // identical NaN. A type with padding must not be passed, as its padding bytes may differ
    // between equal values.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The fields named the same in mine and its; the record's name is what.
#define EXPECT_SAME(field) EXPECT_TRUE(sameBits(mine.field, its.field)) << what << ": " #field

// Run-time fields such as running, startSeconds and owner are compared too, so the compiled
// records must still be in their starting state when this is called. The same holds for the ring,
// mesh and word helpers below.
void expectSameFade(const FadeParams& mine, const FadeParams& its, const std::string& what) {
    EXPECT_SAME(color);
    EXPECT_SAME(duration);
    EXPECT_SAME(rising);
    EXPECT_SAME(running);
    EXPECT_SAME(startSeconds);
    EXPECT_SAME(owner);
}

// The events and the fired flags are left out here: the caller compares events one by one, and
// expects the fired pointers to differ from the compiled ones.
void expectSameRing(const RingParams& mine, const RingParams& its, const std::string& what) {
    EXPECT_SAME(alpha);
    EXPECT_SAME(angle);
    EXPECT_SAME(ringCount);
    EXPECT_SAME(shapesFirst);
    EXPECT_SAME(shapesStep);
    EXPECT_SAME(phaseStep);
    EXPECT_SAME(outerRadius);
    EXPECT_SAME(innerRadius);
    EXPECT_SAME(spinRate);
    EXPECT_SAME(eventCount);
}

// The vertices and indices fields are compared by their own bits and are not followed, unlike the
// colour of a word record.
void expectSameMesh(const MeshParams& mine, const MeshParams& its, const std::string& what) {
    EXPECT_SAME(vertices);
    EXPECT_SAME(indices);
    EXPECT_SAME(vertexCount);
    EXPECT_SAME(triangleCount);
    EXPECT_SAME(fieldOfView);
    EXPECT_SAME(fieldOfViewRate);
    EXPECT_SAME(nearDistance);
    EXPECT_SAME(nearRate);
    EXPECT_SAME(farDistance);
    EXPECT_SAME(farRate);
    EXPECT_SAME(positionX);
    EXPECT_SAME(positionY);
    EXPECT_SAME(positionZ);
    EXPECT_SAME(positionRateX);
    EXPECT_SAME(positionRateZ);
    EXPECT_SAME(positionRateY);
    EXPECT_SAME(rotationX);
    EXPECT_SAME(rotationY);
    EXPECT_SAME(rotationZ);
    EXPECT_SAME(rotationRateX);
    EXPECT_SAME(rotationRateY);
    EXPECT_SAME(rotationRateZ);
    EXPECT_SAME(scaleX);
    EXPECT_SAME(scaleY);
    EXPECT_SAME(scaleZ);
    EXPECT_SAME(scaleRateX);
    EXPECT_SAME(scaleRateY);
    EXPECT_SAME(scaleRateZ);
    EXPECT_SAME(color);
    EXPECT_SAME(depthTest);
    EXPECT_SAME(blend);
    EXPECT_SAME(noCulling);
    EXPECT_SAME(indexKind);
    EXPECT_SAME(lastSeconds);
}

// The window is left out because each show has its own scroll windows; the caller checks which
// records share one instead.
void expectSameWord(const WordParams& mine, const WordParams& its, const std::string& what) {
    EXPECT_SAME(text);
    EXPECT_SAME(glyphCount);
    EXPECT_SAME(phaseRate);
    EXPECT_SAME(waveFrequency);
    EXPECT_SAME(waveHeight);
    EXPECT_SAME(waveDepth);
    EXPECT_SAME(scrollSpeed);
    EXPECT_SAME(spacing);
    EXPECT_SAME(scale);
    EXPECT_SAME(tapeLength);
    EXPECT_SAME(offset);
    EXPECT_SAME(lastSeconds);
    EXPECT_SAME(phase);
    EXPECT_SAME(position);
    EXPECT_SAME(cameraRotationX);
    EXPECT_SAME(cameraRotationY);
    EXPECT_SAME(cameraRotationZ);
    EXPECT_SAME(cameraOffsetX);
    EXPECT_SAME(cameraOffsetY);
    EXPECT_SAME(cameraOffsetZ);
    // Followed through the pointer, since equal colours may sit at different addresses in the two
    // shows.
    EXPECT_TRUE(sameBits(*mine.color, *its.color)) << what << ": color";
    EXPECT_SAME(depthTest);
}

} // namespace

TEST(LoadedShow, TheSourceLoadsAsTheRecordsTheShowCompiles) {
    ShowSource source;
    readSource(Source, source);
    LoadedShow show;
    show.load(source);
    ASSERT_EQ(show.length(), static_cast<size_t>(ShowScriptLength));
    // The bound is inclusive on purpose: the entry just past the counted ones is compared as well,
    // so the loaded script must end the same way as the compiled one.
    for (int i = 0; i <= ShowScriptLength; ++i) {
        const ScriptEntry& mine = show.script()[i];
        const ScriptEntry& its  = ShowScript[i];
        EXPECT_EQ(mine.kind, its.kind) << "entry " << i + 1;
        EXPECT_EQ(mine.startOrder, its.startOrder);
        EXPECT_EQ(mine.startRow, its.startRow);
        EXPECT_EQ(mine.endOrder, its.endOrder);
        EXPECT_EQ(mine.endRow, its.endRow);
        // The loaded entries point at records of their own, so the addresses cannot match; only
        // having a record or having none can be compared here.
        EXPECT_EQ(mine.params == nullptr, its.params == nullptr) << "entry " << i + 1;
        // The closing entry lies outside the counted ones and is not asked for a name.
        if (i < ShowScriptLength) {
            EXPECT_STREQ(show.entryName(static_cast<size_t>(i)), ShowEntryName(its)) << "entry " << i + 1;
        }
    }
    // Every record field for field; the pointers of the records to data of their own are compared by
    // what they point at.
    expectSameFade(*show.fade("flash"), Flash, "flash");
    expectSameFade(*show.fade("to-black"), ToBlack, "to-black");
    expectSameFade(*show.fade("from-black"), FromBlack, "from-black");
    EXPECT_TRUE(sameBits(show.crawler("crawlers")->period, Crawlers.period));
    EXPECT_TRUE(sameBits(show.crawler("crawlers")->elapsed, Crawlers.elapsed));
    EXPECT_TRUE(sameBits(show.crawler("crawlers")->lastSeconds, Crawlers.lastSeconds));
    const RingParams* rings[] = {&Rings1, &Rings2, &Rings3, &Rings4, &Rings5};
    for (int i = 0; i < 5; ++i) {
        const std::string name = "rings-" + std::to_string(i + 1);
        const RingParams& mine = *show.ring(name);
        expectSameRing(mine, *rings[i], name);
        for (int e = 0; e < rings[i]->eventCount; ++e) {
            EXPECT_TRUE(sameBits(mine.events[e], rings[i]->events[e])) << name << " event " << e;
            EXPECT_EQ(mine.fired[e], 0);
        }
        EXPECT_NE(mine.fired, rings[i]->fired) << "flags of its own";
        // Comparing each ring with rings-1 is enough to show that all five use one flag array.
        EXPECT_EQ(mine.fired, show.ring("rings-1")->fired) << "shared by every ring record";
    }
    const MeshParams* meshes[] = {&Mesh1, &Mesh2, &Mesh3, &Mesh4, &Mesh5, &Mesh6, &Mesh7, &Mesh8, &Mesh9};
    for (int i = 0; i < 9; ++i) {
        const std::string name = "mesh-" + std::to_string(i + 1);
        expectSameMesh(*show.mesh(name), *meshes[i], name);
    }
    const WordParams* words[] = {&Words1,  &Words2,  &Words3,  &Words4,  &Words5,  &Words6,
                                 &Words7,  &Words8,  &Words9,  &Words10, &Words11, &Words12,
                                 &Words13, &Words14, &Words15, &Words16, &Words17};
    for (int i = 0; i < 17; ++i) {
        const std::string name = "words-" + std::to_string(i + 1);
        const WordParams& mine = *show.word(name);
        const WordParams& its  = *words[i];
        expectSameWord(mine, its, name);
        // A still line draws from its text; a scrolling one from a window zero at start, shared as
        // the compiled records share theirs.
        EXPECT_EQ(mine.window == mine.text, its.window == its.text) << name;
        // Checks the sharing pair by pair: two loaded records must use the same window exactly
        // when their compiled counterparts do. For 17 records that is 136 pairs, so both a window
        // wrongly shared and one wrongly split show up.
        for (int j = 0; j < i; ++j) {
            EXPECT_EQ(mine.window == show.word("words-" + std::to_string(j + 1))->window,
                      its.window == words[j]->window)
                << name << " and words-" << j + 1;
        }
        if (mine.window != mine.text) {
            for (int c = 0; c < mine.glyphCount; ++c) {
                EXPECT_EQ(mine.window[c], 0);
            }
        }
    }
}

TEST(LoadedShow, TheCaptureToolDrawsTheSourceItIsGivenAndTheShowsOwnFramesFromDataShow) {
    // The show's own frame at 5:20 (the logo over the cage) and the capture of data/show there.
    ShowFrame own, fromSource, edited;
    ASSERT_TRUE(captureShowFrame("5:20", 30, "loaded-show-own", own));
    // Runs the capture tool as a child process on the given show folder and reads its PNG back
    // into frame. The tool's log goes beside the PNG and is printed if the exit status is not 0. A
    // failed ASSERT returns from the lambda only, leaving frame unfilled for the comparisons that
    // follow.
    const auto capture = [](const std::string& show, const std::string& png, ShowFrame& frame) {
        const pid_t pid =
            spawnChild({captureToolPath(), "--fps", "30", "--show", show, "--at", "5:20", "--png", png}, {},
                       {.log = png + ".log"});
        ASSERT_GT(pid, 0);
        ASSERT_EQ(waitForChild(pid, 120), 0) << readWholeFile(png + ".log");
        ASSERT_TRUE(readPngRgb(png, frame));
    };
    capture(Source, scratch("source.png"), fromSource);
    EXPECT_EQ(fromSource.rgb, own.rgb) << "data/show draws the show's own frame";

    // The logo near the eye in green instead of its yellow: its pixels lose red, nothing else moves.
    const std::string folder = scratch("edited");
    // Clears what an earlier run left, because fs::copy without options throws when a target file
    // already exists.
    fs::remove_all(folder);
    fs::copy(Source, folder);
    std::string colours    = readWholeFile(folder + "/colours.txt");
    const std::string from = "logo-near       0.78    0.78    0.26    0.6";
    // The text has to match the file down to its spacing. Stopping here keeps npos from reaching
    // replace, which would throw.
    ASSERT_NE(colours.find(from), std::string::npos);
    colours.replace(colours.find(from), from.size(), "logo-near       0       0.78    0.26    0.6");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the capture tool opens it.
    std::ofstream(folder + "/colours.txt", std::ios::binary) << colours;
    capture(folder, scratch("edited.png"), edited);
    // The loop below indexes both pictures by the size of the show's own, so the sizes must agree
    // first.
    ASSERT_EQ(edited.rgb.size(), own.rgb.size());
    size_t redder = 0, changed = 0;
    // Steps one pixel at a time, three bytes each; i is the red byte, the only one the redder
    // count looks at.
    for (size_t i = 0; i < own.rgb.size(); i += 3) {
        changed += own.rgb[i] != edited.rgb[i] || own.rgb[i + 1] != edited.rgb[i + 1] ||
                   own.rgb[i + 2] != edited.rgb[i + 2];
        redder += edited.rgb[i] > own.rgb[i];
    }
    EXPECT_GT(changed, size_t{2000}) << "the logo's pixels";
    EXPECT_EQ(redder, 0u) << "taking red away makes no pixel redder";
}

// Puts run-time state into one loaded show, loads an edited copy of the source into a second, and
// carries the state across. Three outcomes are told apart: state copied as it stands, values moved
// by the difference between the old and new source, and settings taken from the new source alone.
TEST(LoadedShow, AReloadCarriesTheRunTimeStateOverAndMovesWhatDriftsByTheEdit) {
    ShowSource a;
    readSource(Source, a);
    LoadedShow before;
    before.load(a);
    // The show some way in: rings-1 turned and flipped, the logo drifted, the echo scrolled, a fade
    // running, the wipe timer going and the flip at 2:48 fired.
    RingParams& rings = *before.ring("rings-1");
    // The source angle is 0, so 30 is all turning done while running. The edit raises the source
    // angle to 10, hence the 40 expected after the carry.
    rings.angle       = 30;
    rings.spinRate    = -rings.spinRate;
    // Index 1 is the 2:48 flip in the old list, where 1:52 comes first.
    rings.fired[1]    = 1;
    MeshParams& logo  = *before.mesh("mesh-9");
    // The source starts the logo at x = 3, so it has drifted by 5. With the start edited to 4, the
    // carry must give 8 + (4 - 3) = 9.
    logo.positionX    = 8;
    logo.lastSeconds  = 10;
    WordParams& echo  = *before.word("words-11");
    echo.offset       = -1.5f;
    echo.position     = 7;
    // Written through words-11 only; the check after the carry reads it through words-12, which
    // uses the same window.
    std::memcpy(echo.window, "abc", 3);
    FadeParams& fade                    = *before.fade("to-black");
    fade.running                        = 1;
    fade.startSeconds                   = 5;
    fade.owner                          = &before.script()[17]; // entry 18, 2:40 to 2:44
    before.crawler("crawlers")->elapsed = 3;

    // The edit: rings-1 spins 3 degrees a frame from an angle of 10, the logo starts a unit further
    // right, the fade lasts a second, a first flip and an entry before all others are gone and come.
    const std::string folder = scratch("carry");
    fs::remove_all(folder);
    fs::copy(Source, folder);
    // Rewrites one file of the copied folder, changing the first match only. Edits add up across
    // calls, so the later removal of the dots entry is made on top of these.
    const auto replace = [&](const std::string& file, const std::string& from, const std::string& to) {
        std::string text = readWholeFile(folder + "/" + file);
        ASSERT_NE(text.find(from), std::string::npos) << from;
        text.replace(text.find(from), from.size(), to);
        std::ofstream(folder + "/" + file, std::ios::binary) << text;
    };
    replace("rings.txt", "rings-1     0.02    0       5       10      2       0.3     10.5    3.2     2.05",
            "rings-1     0.02    10      5       10      2       0.3     10.5    3.2     3");
    // Dropping 1:52 moves 2:48 from index 1 to index 0, so a flag carried by index instead of by
    // time would land on the wrong flip.
    replace("rings.txt", "flips 1:52 2:48", "flips 2:48");
    replace("meshes.txt", "mesh-9    logo  75   0.1   600  3,0,-14",
            "mesh-9    logo  75   0.1   600  4,0,-14");
    replace("fades.txt", "to-black        black   0.5", "to-black        black   1");
    // The added line comes ahead of the to-black entry and shifts it from index 17 to 18, so the
    // fade's owner has to be found again in the new script.
    replace("script.txt", "clear       1:0     7:0     -",
            "clear       1:0     7:0     -\nclear       1:0     1:1     -");
    ShowSource b;
    readSource(folder, b);
    LoadedShow after;
    after.load(b);
    // The carry comes after load, as it adjusts records that already hold the edited source. It
    // returns the script indices of entries whose kind the earlier show lacked.
    EXPECT_TRUE(after.carryFrom(before).empty()) << "every kind was there before";

    EXPECT_EQ(after.ring("rings-1")->angle, 40.0f) << "turned on by the edit's 10 degrees";
    // The old rate had gone from 2.05 to -2.05; the new source's 3 takes over that sign.
    EXPECT_EQ(after.ring("rings-1")->spinRate, -3.0f) << "the new spin, flipped as the old one was";
    EXPECT_EQ(after.ring("rings-2")->spinRate, before.ring("rings-2")->spinRate);
    EXPECT_EQ(after.ring("rings-1")->fired[0], 1) << "2:48, now the first flip, fired already";
    EXPECT_EQ(after.ring("rings-1")->eventCount, 4);
    EXPECT_EQ(after.mesh("mesh-9")->positionX, 9.0f) << "where it drifted, a unit further";
    EXPECT_EQ(after.mesh("mesh-9")->positionRateX, 0.5f);
    EXPECT_EQ(after.mesh("mesh-9")->lastSeconds, 10.0);
    EXPECT_EQ(after.word("words-11")->offset, -1.5f);
    EXPECT_EQ(after.word("words-11")->position, 7);
    EXPECT_EQ(after.word("words-11")->tapeLength, 46) << "set as the scene's init sets it";
    EXPECT_EQ(std::string(after.word("words-12")->window, 3), "abc") << "the echo's shared window";
    EXPECT_EQ(after.fade("to-black")->running, 1);
    EXPECT_EQ(after.fade("to-black")->startSeconds, 5.0);
    // The start time is kept but the length is the edited one, so a fade begun at 5 s now runs to
    // 6 s instead of 5.5 s.
    EXPECT_EQ(after.fade("to-black")->duration, 1.0f);
    // The owner must point into the new show's script; the old address belongs to the entries of
    // before.
    EXPECT_EQ(after.fade("to-black")->owner, &after.script()[18]) << "entry 18 is 19 now";
    EXPECT_EQ(after.crawler("crawlers")->elapsed, 3.0f);

    // A kind the running show never had: its entries are given for their init.
    replace("script.txt", "dots        15:0    16:63   -\n", "");
    ShowSource c;
    readSource(folder, c);
    LoadedShow withoutDots;
    withoutDots.load(c);
    // A new show is loaded from b, which still holds the dots entry in memory although the file
    // has lost it. The show after already carries state from the first reload.
    LoadedShow again;
    again.load(b);
    const std::vector<size_t> fresh = again.carryFrom(withoutDots);
    // Has to stop the test on failure, since the next line indexes fresh[0].
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(again.script()[fresh[0]].kind, &SceneDots);
}
