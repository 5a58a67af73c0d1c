// The words of the show's source files: lines with their comments cut, and a reader of one table
// row that takes its columns in turn (names, numbers within a range, x,y,z triples, song
// positions, choices between two words, key=value settings), each mistake said as
// "FILE:LINE: RECORD: what". Used by the readers of the source files only.
#pragma once

#include "tools/show/ShowSource.h"

#include <string>
#include <vector>

// "FILE:LINE: what".
std::string ShowMessage(const ShowPlace& place, const std::string& what);

// A line that holds words once its comment is cut.
struct ShowLine {
    ShowPlace place;
    std::vector<std::string> words;
};

// The lines of a file that hold words; a '#' at the start of a line or after a blank starts a
// comment. False with "FILE: cannot be read (...)", "FILE: is a folder" or "FILE:LINE: holds a
// NUL byte".
bool ReadShowLines(const std::string& path, std::vector<ShowLine>& lines, std::string& error);

// The range a number of a column must lie in.
struct NumberRange {
    double low, high;
    bool lowOpen  = false; // low itself is outside
    bool highOpen = false; // high itself is outside
};
inline constexpr NumberRange AnyNumber = {-1e9, 1e9};

// A row's columns read in turn. The first failing read keeps its message in error; every later
// read then fails at once.
class ShowRow {
  public:
    ShowRow(const ShowLine& line, std::string& error);

    // The first column: the record's or colour's name (lower-case letters, digits and single
    // hyphens, a letter first); messages of the later columns name it.
    bool name(std::string& value);
    // Names the row in messages without reading a column ("entry 12").
    void label(const std::string& text) { who = text; }

    bool word(const char* column, std::string& value);
    bool number(const char* column, float& value, const NumberRange& range = AnyNumber);
    bool whole(const char* column, int32_t& value, int32_t low, int32_t high);
    // x,y,z; with one number allowed, "S" stands for S,S,S.
    bool triple(const char* column, Point3& value, const NumberRange& range = AnyNumber,
                bool oneAllowed = false);
    bool position(const char* column, SongPos& value);
    // One of two words: yes or no.
    bool choice(const char* column, bool& value, const char* yes, const char* no);
    // The words left, each KEY=VALUE with a key of keys, none twice; values are read by the
    // caller through the same reads with the value as the word (see setting()).
    bool more() const { return error.empty() && next < words.size(); }
    // Takes the next word as KEY=VALUE: key is set and the value becomes the next word read.
    bool setting(std::string& key);
    // No words left over.
    bool end();
    // Fails with what, said of this row.
    bool fail(const std::string& what);

    const ShowPlace& place() const { return where; }

  private:
    // The next word for column, or a "missing" mistake.
    bool take(const char* column, std::string& value);

    ShowPlace where;
    std::vector<std::string> words;
    size_t next = 0;
    std::string who;     // "mesh-3: ", or empty before the name
    std::string pending; // a setting's value, read next
    bool hasPending = false;
    std::vector<std::string> keysSeen;
    std::string& error;
};

// A number of the source as a float: decimal digits with an optional sign, point and exponent;
// false for anything else (hexadecimal, "inf", "nan", trailing characters).
bool ReadShowNumber(const std::string& text, float& value);
// "ORDER:ROW", each a whole number 0 to 255.
bool ReadShowPosition(const std::string& text, SongPos& value);
// A name of the source: lower-case letters, digits and single hyphens, a letter first.
bool IsShowName(const std::string& name);
// A number as messages show it, in at most ten significant digits.
std::string ShowNumberText(double x);
// "9:38".
std::string ShowPositionText(SongPos position);
// A name's C++ form: each hyphen-separated part with its first letter upper-cased ("to-black":
// "ToBlack"); lower-cased first when lower is set ("echo": "echo").
std::string ShowCppName(const std::string& name, bool lower = false);
