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

TEST(GlyphTexts, EchoedPhraseIsFourWordsBetweenRunsOfSpaces) {
    const std::string t = TextT8;
    const Shape s       = shapeOf(t);
    EXPECT_EQ(t.size(), 45u);
    EXPECT_EQ(s.leading, 15u);
    EXPECT_EQ(s.trailing, 16u);
    ASSERT_EQ(s.words.size(), 4u);
    const size_t letters[] = {4, 3, 2, 2};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(lowerWord(s.words[i], letters[i])) << s.words[i];
    EXPECT_TRUE(gapsWithin(s, 1, 1));
}

TEST(GlyphTexts, FirstScrollerHasNineWordsWithItsColonAndExclamation) {
    const std::string t = TextT9;
    const Shape s       = shapeOf(t);
    EXPECT_EQ(t.size(), 87u);
    EXPECT_EQ(s.leading, 26u);
    EXPECT_EQ(s.trailing, 2u);
    ASSERT_EQ(s.words.size(), 10u); // nine words and the lone ":"
    EXPECT_EQ(s.words[2], ":");
    for (size_t i = 0; i < s.words.size(); ++i) {
        if (i == 2)
            continue;
        std::string w = s.words[i];
        if (i == 4) {
            ASSERT_FALSE(w.empty());
            EXPECT_EQ(w.back(), '!') << "the fourth word ends in !";
            w.pop_back();
        }
        EXPECT_TRUE(lowerWord(w, w.size()) && !w.empty()) << s.words[i];
    }
    EXPECT_TRUE(gapsWithin(s, 1, 2));
}

TEST(GlyphTexts, ClosingScrollerHasSixWordsAndTwoColons) {
    const std::string t = TextT10;
    const Shape s       = shapeOf(t);
    EXPECT_EQ(t.size(), 71u);
    EXPECT_EQ(s.leading, 25u);
    EXPECT_EQ(s.trailing, 0u);
    ASSERT_EQ(s.words.size(), 8u); // six words and two lone ":"
    for (size_t i = 0; i < s.words.size(); ++i) {
        if (i == 1 || i == 6)
            EXPECT_EQ(s.words[i], ":");
        else
            EXPECT_TRUE(lowerWord(s.words[i], s.words[i].size())) << s.words[i];
    }
    EXPECT_TRUE(gapsWithin(s, 1, 5));
}

TEST(GlyphTexts, EveryCharacterIsASpaceOrHasAGlyph) {
    const char* texts[] = {TextT1, TextT2, TextT3, TextT4, TextT5, TextT6, TextT7, TextT8, TextT9, TextT10};
    for (const char* t : texts)
        for (size_t i = 0; i < std::strlen(t); ++i)
            EXPECT_TRUE(t[i] == ' ' || trianglesOf(static_cast<unsigned char>(t[i])) > 0)
                << "'" << t[i] << "' in \"" << t << "\"";
}

} // namespace
