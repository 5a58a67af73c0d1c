// The show's three fades run for exactly their lengths: a fade is drawn, with the alpha its share
// of the run gives, until the run's length has passed, and not a frame longer. A hundredth of a
// second either side of the end tells a length from one 0.02 s longer or shorter.
#include "data/ShowRecords.h"
#include "platform/headless/HeadlessContext.h"
#include "scenes/SceneFade.h"

#include "platform/gl/GlHeaders.h"
#include <gtest/gtest.h>

namespace {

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

TEST(FadeTiming, EachShowFadeIsDrawnForExactlyItsLength) {
    ASSERT_TRUE(headlessOpen());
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

} // namespace
