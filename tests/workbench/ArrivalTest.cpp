// The arrival on a real headless GL context (Mesa through EGL), beside the capture tool: a fast
// arrival lands near the capture tool's very frame in every section and says it is settling until the
// frame is known to be exact; a jump back to a kept state draws again what was drawn the first time;
// the kept pictures stay within their memory; the stepping stands before the end scene. (The exact
// replay that catches a settling picture up is tried in the window: WorkbenchTest.)
// Each test runs the show once, so each runs in a process of its own (as CTest runs them).
#include "data/SongImage.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformWindow.h"
#include "platform/gl/PictureFramebuffer.h"
#include "platform/headless/HeadlessContext.h"
#include "runtime/ShowMain.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PictureDifference.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XServer.h"
#include "tests/workbench/CaptureRun.h"
#include "tools/workbench/PictureKeep.h"
#include "tools/workbench/ShowArrival.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Started {
    bool show = false;
    std::vector<uint8_t> image; // the song, decoded in place
    ModulePlayer player;
};

Started started;

const ArrivalContexts Contexts = {headlessFreshSecondContext, [] { headlessUseContext(false); },
                                  [] { headlessUseContext(true); }};

// The show's start-up on the headless picture, as the capture tool starts it, and the arrival.
// False (the test skipped) when this process already ran a show.
bool startShow(int64_t budgetBytes = int64_t{1} << 30) {
    if (started.show) {
        return false;
    }
    started.show = true;
    setenv("LP_NUM_THREADS", "4", 1); // read as the GL context is made
    SongImageMake();
    started.image.assign(SongImage, SongImage + SongImageSize);
    PlayerLoad(started.image.data(), static_cast<uint32_t>(started.image.size()), &started.player);
    PlatformClockUseSteps();
    PlatformRegisterClass("qelv", ShowWindowProc); // the show's own start-up
    PlatformCreateWindow("qelv", "qelv", HeadlessWidth, HeadlessHeight, false);
    PlayerStart(1);
    EXPECT_TRUE(ArrivalBegin(headlessLookUp, budgetBytes, &Contexts));
    return true;
}

#define START_SHOW(...)                                                                                      \
    if (!startShow(__VA_ARGS__)) {                                                                           \
        GTEST_SKIP() << "one show a process: run the tests one at a time (as CTest does)";                   \
    }

std::vector<uint8_t> picture() {
    std::vector<uint8_t> rgba(static_cast<size_t>(pictureWidth()) * pictureHeight() * 4);
    pictureReadPixels(rgba.data());
    return rgba;
}

int64_t frameAt(const char* at) {
    SongPos p = {};
    std::sscanf(at, "%d:%d", &p.order, &p.row);
    return PlanFrameAt(ArrivalPlan(), p);
}

std::vector<uint8_t> rgbOf(const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> rgb;
    rgb.reserve(rgba.size() / 4 * 3);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    }
    return rgb;
}

struct Landing {
    const char* at;
    bool knownExact; // the lead reaches back to the last clear of the picture
};

class FastArrival : public ::testing::TestWithParam<Landing> {};

} // namespace

// Cold (nothing kept but the first frame), the frames before the lead run undrawn: within PSNR 50 dB
// and a mean absolute difference of 0.2 a channel of the capture tool's frame, in every section.
TEST_P(FastArrival, LandsNearTheCaptureToolsVeryFrameAndSaysSettlingUntilItIsKnownExact) {
    CaptureRun capture(GetParam().at, std::string(QELV_BINARY_DIR) + "/arrival-capture-");
    START_SHOW();
    const int64_t target = frameAt(GetParam().at);
    ASSERT_GE(target, 0);
    ASSERT_TRUE(ArriveAt(target, ArrivalMode::Fast, nullptr));
    EXPECT_EQ(ArrivalFrame(), target + 1);
    EXPECT_EQ(ArrivalExact(), GetParam().knownExact);
    const PictureDifference d = pictureDifference(rgbOf(picture()), capture.frame().rgb, 3);
    EXPECT_GE(d.psnr, 50.0) << d;
    EXPECT_LE(d.meanAbsolute, 0.2) << d;
    std::printf("fast arrival at %s: %s\n", GetParam().at, (std::ostringstream() << d).str().c_str());
}

INSTANTIATE_TEST_SUITE_P(EverySection, FastArrival,
                         ::testing::Values(Landing{"2:40", true}, Landing{"5:30", true},
                                           Landing{"6:40", true}, Landing{"7:20", true},
                                           Landing{"9:38", false}, Landing{"13:30", false},
                                           Landing{"16:0", false}),
                         [](const auto& param) {
                             std::string name     = param.param.at;
                             name[name.find(':')] = '_';
                             return "At" + name;
                         });

namespace {

struct Stretch {
    const char* from;
    const char* to;
    int32_t mostDiffering; // pixels a frame drawn again may differ in, by a level or two
    bool toTheEnd;         // then on to the show's end
};

class JumpBack : public ::testing::TestWithParam<Stretch> {};

} // namespace

// A stretch drawn frame by frame, then jumps back into it: each frame drawn again from the state kept
// before it is the frame drawn the first time. Where the blob scene draws, a few pixels may differ by
// a level or two: Mesa splits its long vertex streams where its immediate-mode buffer fills, and where
// that buffer stands is the driver's, not the show's state. At the stretch's end the stepping goes on
// to the show's end, where it stands before the end scene.
TEST_P(JumpBack, DrawsFromTheKeptStateWhatWasDrawnTheFirstTime) {
    START_SHOW();
    ASSERT_TRUE(ArriveAt(frameAt(GetParam().from), ArrivalMode::Fast, nullptr));
    const int64_t last = frameAt(GetParam().to);
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> drawn;
    while (ArrivalFrame() <= last) {
        ASSERT_EQ(ArrivalStep(), ArrivalStepped::Drawn);
        if ((ArrivalFrame() - 1) % 47 == 23) {
            drawn.emplace_back(ArrivalFrame() - 1, picture());
        }
    }
    ASSERT_GE(drawn.size(), 4u);
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        ASSERT_TRUE(ArriveAt(it->first, ArrivalMode::Fast, nullptr));
        const PictureDifference d = pictureDifference(picture(), it->second, 4);
        EXPECT_LE(d.largest, GetParam().mostDiffering > 0 ? 3 : 0) << "frame " << it->first << ": " << d;
        EXPECT_LE(d.pixels, static_cast<size_t>(GetParam().mostDiffering))
            << "frame " << it->first << ": " << d;
    }
    if (GetParam().toTheEnd) {
        const ShowPlan& plan = ArrivalPlan();
        ASSERT_GT(plan.endFrame, 0);
        EXPECT_EQ(PlanFrames(plan), plan.endFrame);
        ASSERT_TRUE(ArriveAt(plan.endFrame - 1, ArrivalMode::Fast, nullptr));
        EXPECT_EQ(SongPosPack(PlanPosition(plan, plan.endFrame - 1)), SongPosPack({16, 61}));
        EXPECT_EQ(ArrivalStep(), ArrivalStepped::ShowEnds);
        EXPECT_EQ(ArrivalFrame(), plan.endFrame) << "nothing was stepped";
    }
}

INSTANTIATE_TEST_SUITE_P(Stretches, JumpBack,
                         ::testing::Values(Stretch{"2:30", "3:40", 0, false},
                                           Stretch{"15:50", "16:30", 0, true},
                                           Stretch{"9:10", "9:59", 40, false}),
                         [](const auto& param) {
                             std::string name     = std::string("From") + param.param.from;
                             name[name.find(':')] = '_';
                             return name;
                         });

TEST(Arrival, KeptPicturesStayWithinTheirMemoryOrderStartsLast) {
    const int64_t budget = 10 * int64_t{640} * 480 * 8; // ten plain 640x480 pictures with their depth
    START_SHOW(budget);
    EXPECT_EQ(KeptPictureBytes(), int64_t{640} * 480 * 8);
    ASSERT_TRUE(ArriveAt(frameAt("6:0"), ArrivalMode::Exact, nullptr));
    EXPECT_LE(ArrivalPictureBytes(), budget);
    EXPECT_EQ(ArrivalPictureBytes(), budget) << "as many pictures as fit are kept";
    // Every order's start from 2 on still has its picture; the states of every half second stay too.
    for (const char* order : {"2:0", "3:0", "4:0", "5:0", "6:0"}) {
        bool kept = false;
        for (const ArrivalMark& mark : ArrivalMarks()) {
            kept = kept || (mark.frame == frameAt(order) && mark.picture && mark.exact);
        }
        EXPECT_TRUE(kept) << "the start of order " << order << " (frame " << frameAt(order) << ")";
    }
    EXPECT_GE(ArrivalMarks().size(), static_cast<size_t>(frameAt("6:0") / ArrivalKeepEvery));
}
