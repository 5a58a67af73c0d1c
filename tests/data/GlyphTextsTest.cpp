// The show's texts in their fixed forms (lengths, runs of spaces, where ":" and "!" stand), each
// written only in characters the glyph set can draw.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "data/GlyphSet.h"
#include "data/ShowTexts.h"

namespace {

// A text split into its leading spaces, its words (runs without spaces), the runs of spaces
// between them, and its trailing spaces.
struct Shape {
    size_t leading = 0, trailing = 0;
    std::vector<std::string> words;
    std::vector<size_t> gaps;
};

Shape shapeOf(const std::string& text) {
    Shape s;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    s.leading = i;
    while (i < text.size()) {
        size_t j = i;
        while (j < text.size() && text[j] != ' ')
            ++j;
        s.words.push_back(text.substr(i, j - i));
        size_t k = j;
        while (k < text.size() && text[k] == ' ')
            ++k;
        if (k == text.size())
            s.trailing = k - j;
        else
            s.gaps.push_back(k - j);
        i = k;
    }
    return s;
}

bool lowerWord(const std::string& w, size_t letters) {
    if (w.size() != letters)
        return false;
    for (char c : w)
        if (c < 'a' || c > 'z')
            return false;
    return true;
}

bool gapsWithin(const Shape& s, size_t least, size_t most) {
    for (size_t g : s.gaps)
        if (g < least || g > most)
            return false;
    return true;
}

// A word against its pattern: ":" the lone colon; "*" one or more lower-case letters; "*!" the
// same followed by "!"; a number that many lower-case letters.
bool wordMatches(std::string w, const std::string& pattern) {
    if (pattern == ":")
        return w == ":";
    if (pattern == "*!") {
        if (w.size() < 2 || w.back() != '!')
            return false;
        w.pop_back();
    }
    if (pattern[0] == '*')
        return !w.empty() && lowerWord(w, w.size());
    return lowerWord(w, std::stoul(pattern));
}

int trianglesOf(unsigned char code) {
    int cursor = 0;
    for (int c = GlyphFirstCode; c <= GlyphLastCode; ++c) {
        if (c == code)
            return GlyphSet.indexStream[cursor];
        cursor += 1 + 3 * GlyphSet.indexStream[cursor];
    }
    return 0;
}

TEST(GlyphTexts, StillAndWavingWordsHaveTheirLetterCounts) {
    struct Case {
        const char* text;
        size_t letters;
    };
    const Case cases[] = {{TextT1, 2}, {TextT2, 8}, {TextT3, 5}, {TextT4, 5},
                          {TextT5, 4}, {TextT6, 7}, {TextT7, 5}};
    for (const Case& c : cases)
        EXPECT_TRUE(lowerWord(c.text, c.letters)) << "\"" << c.text << "\"";
}

TEST(GlyphTexts, PhrasesKeepTheirLengthsSpacesWordsAndPunctuation) {
    struct Case {
        const char* name;
        const char* text;
        size_t length, leading, trailing;
        size_t leastGap, mostGap;       // spaces between neighbouring words
        std::vector<std::string> words; // patterns, as wordMatches reads them
    };
    const Case cases[] = {
        {"the echoed phrase", TextT8, 45, 15, 16, 1, 1, {"4", "3", "2", "2"}},
        {"the first scroller", TextT9, 87, 26, 2, 1, 2, {"*", "*", ":", "*", "*!", "*", "*", "*", "*", "*"}},
        {"the closing scroller", TextT10, 71, 25, 0, 1, 5, {"*", ":", "*", "*", "*", "*", ":", "*"}},
    };
    for (const Case& c : cases) {
        const std::string t = c.text;
        const Shape s       = shapeOf(t);
        EXPECT_EQ(t.size(), c.length) << c.name;
        EXPECT_EQ(s.leading, c.leading) << c.name;
        EXPECT_EQ(s.trailing, c.trailing) << c.name;
        EXPECT_TRUE(gapsWithin(s, c.leastGap, c.mostGap)) << c.name;
        ASSERT_EQ(s.words.size(), c.words.size()) << c.name;
        for (size_t i = 0; i < s.words.size(); ++i)
            EXPECT_TRUE(wordMatches(s.words[i], c.words[i])) << c.name << ": \"" << s.words[i] << "\"";
    }
}

TEST(GlyphTexts, EveryCharacterIsASpaceOrHasAGlyph) {
    const char* texts[] = {TextT1, TextT2, TextT3, TextT4, TextT5, TextT6, TextT7, TextT8, TextT9, TextT10};
    for (const char* t : texts)
        for (size_t i = 0; i < std::strlen(t); ++i)
            EXPECT_TRUE(t[i] == ' ' || trianglesOf(static_cast<unsigned char>(t[i])) > 0)
                << "'" << t[i] << "' in \"" << t << "\"";
}

} // namespace
