// Parsing of the picture sizes a person asks for: the capture tool's --size and the show's
// QELV_PICTURE.
#include "platform/gl/PictureSetting.h"

#include <algorithm>
#include <cstring>

namespace {

// refusal's text: words, then the setting in double quotes (cut short to fit).
void refuse(PictureRefusal* refusal, const char* words, const char* setting) {
    char* out       = refusal->text;
    char* const end = refusal->text + sizeof refusal->text - 2; // room for the closing quote and nul
    for (const char* part : {words, "\"", setting != nullptr ? setting : ""}) {
        // Once the text is full, the remaining parts add nothing, yet the closing quote and nul
        // still fit: at most 158 characters are copied, so the nul lands at index 159 at the
        // latest.
        for (; *part != '\0' && out < end; ++part) {
            *out++ = *part;
        }
    }
    *out++ = '"';
    *out   = '\0';
}

// Takes one to six decimal digits from begin up to but not including end, with no sign or space.
// Six digits reach 999999 at most, so the sum cannot overflow int32_t. On refusal value is left as
// it was.
bool parseDimension(const char* begin, const char* end, int32_t* value) {
    if (begin == end || end - begin > 6) {
        return false;
    }
    int32_t parsed = 0;
    for (const char* c = begin; c != end; ++c) {
        if (*c < '0' || *c > '9') {
            return false;
        }
        parsed = parsed * 10 + (*c - '0');
    }
    *value = parsed;
    return true;
}

} // namespace

bool parsePictureSize(const char* text, int32_t* width, int32_t* height, PictureRefusal* refusal) {
    // Splits at the first x; a second one falls into the height and is refused there, as in
    // 640x480x2.
    const char* cross = text != nullptr ? std::strchr(text, 'x') : nullptr;
    int32_t w = 0, h = 0;
    if (cross == nullptr || !parseDimension(text, cross, &w) ||
        !parseDimension(cross + 1, cross + std::strlen(cross), &h)) {
        refuse(refusal, "wants WIDTHxHEIGHT (such as 1920x1440), not ", text);
        return false;
    }
    static_assert(PictureMostPixels == 16384, "the message below names the largest size");
    if (w < 4 || h < 3 || w > PictureMostPixels || h > PictureMostPixels) {
        refuse(refusal, "wants a width and height from 4x3 to 16384 pixels, not ", text);
        return false;
    }
    // Multiplying across keeps the test exact where dividing would round: 1920x1440 gives 5760 on
    // both sides, while 640x481 gives 1920 against 1924.
    if (static_cast<int64_t>(w) * 3 != static_cast<int64_t>(h) * 4) {
        refuse(refusal, "wants the show's 4:3 shape (such as 640x480, 1920x1440 or 2880x2160), not ", text);
        return false;
    }
    *width  = w;
    *height = h;
    return true;
}

bool parsePictureSetting(const char* text, int32_t displayHeight, PictureSetting* setting,
                         PictureRefusal* refusal) {
    *setting = PictureSetting{};
    if (text == nullptr || *text == '\0') {
        return true;
    }
    // Filled apart from setting, so that a refusal leaves the caller with the plain default stored
    // above.
    PictureSetting asked;
    asked.samples = PictureSharpSamples;
    if (std::strcmp(text, "native") == 0) {
        if (displayHeight < 3) {
            std::strcpy(refusal->text, "native: the display's height is not known");
            return false;
        }
        // The largest 4:3 picture of whole pixels at most as high as the display.
        asked.height = std::min(displayHeight, PictureMostPixels) / 3 * 3;
        // The height is already a multiple of 3, so this division is exact: a display 1000 pixels
        // high gives 999, then 1332.
        asked.width  = asked.height / 3 * 4;
    } else if (!parsePictureSize(text, &asked.width, &asked.height, refusal)) {
        // Replaces the text parsePictureSize wrote, because here native is accepted too.
        refuse(refusal, "wants native or WIDTHxHEIGHT of the show's 4:3 shape (such as 1920x1440), not ",
               text);
        return false;
    }
    *setting = asked;
    return true;
}
