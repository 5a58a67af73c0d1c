// A show source loaded into the running show: its script and records equal, field for field, what
// the same source compiled into the show holds, so that the capture tool's --show data/show draws
// the show's own frames; an edited colour shows in the capture's frame of an edited copy.
#include "tools/show/LoadedShow.h"
#include "data/ShowRecords.h"
#include "data/ShowScript.h"
#include "data/SongImage.h"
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

const std::string Source = std::string(QELV_SOURCE_DIR) + "/data/show";

std::string scratch(const std::string& name) {
    return std::string(QELV_BINARY_DIR) + "/loaded-show-test-" + name;
}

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
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The fields named the same in mine and its; the record's name is what.
#define EXPECT_SAME(field) EXPECT_TRUE(sameBits(mine.field, its.field)) << what << ": " #field

void expectSameFade(const FadeParams& mine, const FadeParams& its, const std::string& what) {
    EXPECT_SAME(color);
    EXPECT_SAME(duration);
    EXPECT_SAME(rising);
    EXPECT_SAME(running);
    EXPECT_SAME(startSeconds);
    EXPECT_SAME(owner);
}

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
    for (int i = 0; i <= ShowScriptLength; ++i) {
        const ScriptEntry& mine = show.script()[i];
        const ScriptEntry& its  = ShowScript[i];
        EXPECT_EQ(mine.kind, its.kind) << "entry " << i + 1;
        EXPECT_EQ(mine.startOrder, its.startOrder);
        EXPECT_EQ(mine.startRow, its.startRow);
        EXPECT_EQ(mine.endOrder, its.endOrder);
        EXPECT_EQ(mine.endRow, its.endRow);
        EXPECT_EQ(mine.params == nullptr, its.params == nullptr) << "entry " << i + 1;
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
    fs::remove_all(folder);
    fs::copy(Source, folder);
    std::string colours    = readWholeFile(folder + "/colours.txt");
    const std::string from = "logo-near       0.78    0.78    0.26    0.6";
    ASSERT_NE(colours.find(from), std::string::npos);
    colours.replace(colours.find(from), from.size(), "logo-near       0       0.78    0.26    0.6");
    std::ofstream(folder + "/colours.txt", std::ios::binary) << colours;
    capture(folder, scratch("edited.png"), edited);
    ASSERT_EQ(edited.rgb.size(), own.rgb.size());
    size_t redder = 0, changed = 0;
    for (size_t i = 0; i < own.rgb.size(); i += 3) {
        changed += own.rgb[i] != edited.rgb[i] || own.rgb[i + 1] != edited.rgb[i + 1] ||
                   own.rgb[i + 2] != edited.rgb[i + 2];
        redder += edited.rgb[i] > own.rgb[i];
    }
    EXPECT_GT(changed, size_t{2000}) << "the logo's pixels";
    EXPECT_EQ(redder, 0u) << "taking red away makes no pixel redder";
}
