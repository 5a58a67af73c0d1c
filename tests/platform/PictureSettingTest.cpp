// The picture a person asks for through QELV_PICTURE: sizes of the show's shape, "native" for the
// display's height, and the refusals, each quoting the setting (cut short when it is too long).
#include "platform/gl/PictureSetting.h"

#include <gtest/gtest.h>

#include <string>

// Each row goes through parsePictureSetting once, and both the picture and the refusal text are
// checked whether or not the setting is taken. The 1081 row pins the rounding of native: 1081 is
// no multiple of 3, so the height drops to 1080 and the width is 1080 * 4 / 3 = 1440.
TEST(PictureSetting, SettingsGiveTheirPictureAndRefusalsQuoteTheSetting) {
    const struct {
        const char* setting;
        int32_t displayHeight;
        bool taken;
        PictureSetting picture; // the plain 640x480 one when refused
        const char* refusal;    // the whole text, or empty when taken
    } cases[] = {
        {nullptr, 1080, true, {640, 480, 1}, ""},
        {"", 1080, true, {640, 480, 1}, ""},
        {"1920x1440", 1080, true, {1920, 1440, 4}, ""},
        {"native", 1080, true, {1440, 1080, 4}, ""},
        {"native", 1081, true, {1440, 1080, 4}, ""},
        {"native", 0, false, {640, 480, 1}, "native: the display's height is not known"},
        {"1920x1080", 1080, false, {640, 480, 1},
         "wants native or WIDTHxHEIGHT of the show's 4:3 shape (such as 1920x1440), not \"1920x1080\""},
        {"big", 1080, false, {640, 480, 1},
         "wants native or WIDTHxHEIGHT of the show's 4:3 shape (such as 1920x1440), not \"big\""},
    };
    for (const auto& c : cases) {
        // No row expects 1x1 with one sample, so a parser that left the picture unwritten, even on
        // a refusal, would fail here.
        PictureSetting setting = {1, 1, 1};
        PictureRefusal refusal = {};
        EXPECT_EQ(parsePictureSetting(c.setting, c.displayHeight, &setting, &refusal), c.taken) << c.refusal;
        EXPECT_EQ(setting.width, c.picture.width) << c.refusal;
        EXPECT_EQ(setting.height, c.picture.height) << c.refusal;
        EXPECT_EQ(setting.samples, c.picture.samples) << c.refusal;
        EXPECT_STREQ(refusal.text, c.refusal);
    }
}

// Each size breaks one rule alone: 20480x15360 is exactly 4:3, so just the range can refuse it,
// while 800x480 is in range but 800 * 3 = 2400 differs from 480 * 4 = 1920.
TEST(PictureSetting, SizesOutsideTheRangeOrTheShapeAreRefusedWithTheirReason) {
    const struct {
        const char* size;
        const char* refusal;
    } cases[] = {
        {"1920", "wants WIDTHxHEIGHT (such as 1920x1440), not \"1920\""},
        {"x480", "wants WIDTHxHEIGHT (such as 1920x1440), not \"x480\""},
        {"20480x15360", "wants a width and height from 4x3 to 16384 pixels, not \"20480x15360\""},
        {"0x0", "wants a width and height from 4x3 to 16384 pixels, not \"0x0\""},
        {"800x480", "wants the show's 4:3 shape (such as 640x480, 1920x1440 or 2880x2160), not \"800x480\""},
    };
    for (const auto& c : cases) {
        int32_t width = 0, height = 0;
        PictureRefusal refusal = {};
        EXPECT_FALSE(parsePictureSize(c.size, &width, &height, &refusal)) << c.size;
        EXPECT_STREQ(refusal.text, c.refusal);
    }
}

TEST(PictureSetting, ASettingTooLongToQuoteWholeIsCutShortInsideItsQuotes) {
    const std::string setting(500, '7');
    PictureSetting picture = {};
    PictureRefusal refusal = {};
    ASSERT_FALSE(parsePictureSetting(setting.c_str(), 1080, &picture, &refusal));
    const std::string text = refusal.text;
    // The text fills the array up to its terminator, so the cut must still leave room for the
    // closing quote.
    EXPECT_EQ(text.size(), sizeof refusal.text - 1);
    EXPECT_EQ(text.back(), '"');
    // The first quote in the text must be the one opening the setting, four characters after the
    // start of "not ".
    EXPECT_EQ(text.find("not \"777"), text.find('"') - 4);
}
