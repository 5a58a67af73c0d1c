// The clear, fade and end scenes on a real headless GL picture: the clear colour, the flash and
// its shared record, To black's darkening and return, From black's opening from the first frame,
// and every show fade drawn for exactly its length (a hundredth of a second either side of the end
// tells a length from one 0.02 s longer or shorter).
#include "data/ShowRecords.h"
#include "platform/headless/HeadlessContext.h"
#include "scenes/SceneClear.h"
#include "scenes/SceneEnd.h"
#include "scenes/SceneFade.h"
#include "tests/scenes/ScenePicture.h"

#include "platform/gl/GlHeaders.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int ClearRed  = 43; // 0.17 of 255, the clear's violet
constexpr int ClearBlue = 36; // 0.14 of 255

struct Rgb {
    int red, green, blue;
};

Rgb centre() {
    const std::vector<uint8_t> rgba = readPicture();
    const uint8_t* p                = rgba.data() + (static_cast<size_t>(240) * HeadlessWidth + 320) * 4;
    return {p[0], p[1], p[2]};
}

// One frame: the clear entry, then the fade entry at seconds.
Rgb frame(const ScriptEntry& fade, double seconds) {
    clearAsTheShowDoes();
    SceneFade.render(fade, ShowTime{1, 0, seconds});
    return centre();
}

// Marks the current colour so that a frame which draws no fade leaves it standing.
constexpr float Unused = 0.123f;

// The fade's alpha in the frame at seconds, or Unused when the frame draws no fade.
float fadeAlpha(const ScriptEntry& entry, double seconds) {
    glColor4f(Unused, Unused, Unused, Unused);
    SceneFade.render(entry, ShowTime{2, 2, seconds});
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    return colour[3];
}

class SmallScenes : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(headlessOpen()); }
};

// Red of the violet clear colour under a black fade of alpha a.
int darkened(double a) {
    return static_cast<int>(ClearRed * (1.0 - a) + 0.5);
}

} // namespace

TEST_F(SmallScenes, ClearPaintsTheVioletAndSwitchesTheDepthTestOff) {
    glEnable(GL_DEPTH_TEST);
    clearAsTheShowDoes();
    const Rgb c = centre();
    EXPECT_EQ(c.red, ClearRed);
    EXPECT_EQ(c.green, 0);
    EXPECT_EQ(c.blue, ClearBlue);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLfloat depth = 0.0f;
    glReadPixels(10, 10, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_FLOAT_EQ(depth, 1.0f);
}

TEST_F(SmallScenes, FlashLastsAFifthOfASecondAndFlashesAgainForItsSecondEntry) {
    FadeParams flash         = Flash;
    const ScriptEntry first  = {&SceneFade, 2, 2, 2, 6, &flash};
    const ScriptEntry second = {&SceneFade, 4, 0, 4, 4, &flash};
    SceneFade.init(&flash);
    SceneFade.init(&flash);

    EXPECT_EQ(frame(first, 10.0).green, 255);      // white at the start
    EXPECT_NEAR(frame(first, 10.1).green, 127, 2); // half way
    EXPECT_NEAR(frame(first, 10.2).green, 0, 1);   // the last step, alpha 0
    EXPECT_EQ(frame(first, 10.25).green, 0);       // over: the clear colour alone
    EXPECT_EQ(frame(first, 10.25).red, ClearRed);
    EXPECT_EQ(frame(first, 30.0).green, 0); // the run does not restart for its owner

    // The record's second entry begins a run of its own on its first frame.
    EXPECT_EQ(frame(second, 40.0).green, 255);
    EXPECT_NEAR(frame(second, 40.15).green, 64, 2);
    EXPECT_EQ(frame(second, 40.3).green, 0);
}

TEST_F(SmallScenes, AnEntryMeetingARunInProgressContinuesItThenBeginsItsOwn) {
    FadeParams flash         = Flash;
    const ScriptEntry first  = {&SceneFade, 2, 2, 2, 6, &flash};
    const ScriptEntry second = {&SceneFade, 4, 0, 4, 4, &flash};
    SceneFade.init(&flash);
    EXPECT_EQ(frame(first, 1.0).green, 255);
    EXPECT_NEAR(frame(second, 1.1).green, 127, 2); // same start time as the first entry's run
    EXPECT_EQ(frame(second, 1.25).green, 0);       // the run ends; nothing drawn
    EXPECT_EQ(frame(second, 1.26).green, 255);     // then its own run
}

TEST_F(SmallScenes, ToBlackDarkensOverHalfASecondThenShowsThePictureAgain) {
    FadeParams toBlack      = ToBlack;
    const ScriptEntry entry = {&SceneFade, 2, 40, 2, 44, &toBlack};
    SceneFade.init(&toBlack);
    EXPECT_EQ(frame(entry, 5.0).red, ClearRed); // alpha 0
    EXPECT_NEAR(frame(entry, 5.25).red, darkened(0.5), 1);
    EXPECT_EQ(frame(entry, 5.5).red, 0);        // full black at the duration
    EXPECT_EQ(frame(entry, 5.6).red, ClearRed); // the run is over
    EXPECT_EQ(frame(entry, 9.0).red, ClearRed);
}

TEST_F(SmallScenes, FromBlackOpensOverFourSecondsFromTheFirstFrame) {
    FadeParams fromBlack    = FromBlack;
    const ScriptEntry entry = {&SceneFade, 0, 60, 1, 32, &fromBlack};
    SceneFade.init(&fromBlack);
    // The first frame comes 3 s after the show clock started: the fade is measured from it.
    EXPECT_EQ(frame(entry, 3.0).red, 0);
    EXPECT_NEAR(frame(entry, 4.0).red, darkened(0.75), 1);
    EXPECT_NEAR(frame(entry, 5.0).red, darkened(0.5), 1);
    EXPECT_EQ(frame(entry, 7.1).red, ClearRed);
}

TEST_F(SmallScenes, InitStopsARunButKeepsOwnerAndStart) {
    FadeParams flash        = Flash;
    const ScriptEntry entry = {&SceneFade, 2, 2, 2, 6, &flash};
    frame(entry, 1.0);
    ASSERT_EQ(flash.running, 1);
    SceneFade.init(&flash);
    EXPECT_EQ(flash.running, 0);
    EXPECT_EQ(flash.owner, &entry);
    EXPECT_EQ(flash.startSeconds, 1.0);
    // Kinds without a record take none.
    SceneClear.init(nullptr);
    SceneEnd.init(nullptr);
    SceneFade.init(nullptr);
}

TEST_F(SmallScenes, EachShowFadeIsDrawnForExactlyItsLength) {
    struct Case {
        const char* name;
        const FadeParams* record;
        double length; // seconds
        bool covers;   // the alpha rises from 0 to 1
    };
    const Case cases[] = {
        {"the flash", &Flash, 0.2, false},
        {"to black", &ToBlack, 0.5, true},
        {"from black", &FromBlack, 4.0, false},
    };
    constexpr double Start = 10.0;
    for (const Case& c : cases) {
        FadeParams fade         = *c.record;
        const ScriptEntry entry = {&SceneFade, 2, 2, 2, 6, &fade};
        SceneFade.init(&fade);
        // The alpha of the run at t seconds after its start.
        auto alphaAt = [&](double t) {
            return static_cast<float>(c.covers ? t / c.length : 1.0 - t / c.length);
        };

        EXPECT_FLOAT_EQ(fadeAlpha(entry, Start), alphaAt(0.0)) << c.name;
        EXPECT_FLOAT_EQ(fadeAlpha(entry, Start + c.length / 2), 0.5f) << c.name << ", half way";
        const double lastDrawn = c.length - 0.01;
        EXPECT_NEAR(fadeAlpha(entry, Start + lastDrawn), alphaAt(lastDrawn), 1e-6)
            << c.name << ", near the end";
        EXPECT_EQ(fade.running, 1) << c.name << " stopped before its length";
        EXPECT_EQ(fadeAlpha(entry, Start + c.length + 0.01), Unused) << c.name << " went on past its length";
        EXPECT_EQ(fade.running, 0) << c.name;
    }
}

TEST(SceneEndDeathTest, EndsTheProcessWithStatusZero) {
    const ScriptEntry entry = {&SceneEnd, 16, 62, 16, 63, nullptr};
    EXPECT_EXIT(SceneEnd.render(entry, ShowTime{16, 62, 100.0}), ::testing::ExitedWithCode(0), "");
}
