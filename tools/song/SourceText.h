// The words of the song's source files as its three readers share them: lines without comments,
// whole numbers and numbers read to the last character, note names, tables of setting keys and
// "FILE:LINE: what" messages. Used by SongFile.cpp, InstrumentFile.cpp and PatternFile.cpp only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

// Where a message points: the file being read and its line.
struct SourcePlace {
    std::string file;
    int line = 0;
};

// "FILE:LINE: what".
std::string PlaceMessage(const SourcePlace& place, const std::string& what);

// The lines of a file, read through the tools' bounded reader ("FILE: is a folder", "FILE: cannot
// be read (why)", "FILE: too large ...", "FILE:LINE: holds a NUL byte").
bool ReadSourceLines(const std::string& path, std::vector<std::string>& lines, std::string& error);

// The blank-separated words of a line once its comment is cut: a '#' at the start of a line or
// after a blank starts a comment ("C#4" is a note, not one).
std::string StripSourceComment(const std::string& line);
std::vector<std::string> SourceWords(const std::string& text);

// text as a whole number lo..hi, or as any number; false unless all of text is read.
bool ReadWholeNumber(const std::string& text, long lo, long hi, long& value);
bool ReadNumber(const std::string& text, double& value);

// A setting line "KEY N" with lo <= N <= hi; else error is "FILE:LINE: KEY takes one whole number
// from LO to HI".
bool ReadOneWholeNumber(const SourcePlace& place, const std::vector<std::string>& words, long lo, long hi,
                        long& value, std::string& error);

// One line of a source file as the reader of its key sees it; each file's readers see more.
struct SourceLine {
    const std::vector<std::string>& words; // the key first
    const SourcePlace& place;
    std::string& error;
};

// A key of a source file and the reader of its lines; Line is the file's SourceLine.
template <typename Line> struct SourceSetting {
    const char* key;
    bool (*read)(Line& line);
};

// The entry of table whose key is key, or null.
template <typename Line, size_t N>
const SourceSetting<Line>* FindSourceSetting(const SourceSetting<Line> (&table)[N], const std::string& key) {
    for (const SourceSetting<Line>& s : table)
        if (key == s.key)
            return &s;
    return nullptr;
}

// A setting of one whole number Lo..Hi into record.*Field.
template <auto Field, long Lo, long Hi, typename Record>
bool ReadWholeSetting(SourceLine& line, Record& record) {
    long v = 0;
    if (!ReadOneWholeNumber(line.place, line.words, Lo, Hi, v, line.error))
        return false;
    record.*Field = static_cast<std::remove_reference_t<decltype(record.*Field)>>(v);
    return true;
}

// lo <= x <= hi; false for a value that is not a number.
bool NumberInRange(double x, double lo, double hi);

// x in at most ten significant digits, as messages show a range's ends.
std::string FormatSourceNumber(double x);

// A hexadecimal digit 0-9, A-F or a-f.
bool ReadHexDigit(char c, int& value);

// A note in the source's notation: "C-0".."B-7" is 1..96, "===" key off 97, "..." none 0.
bool ReadNoteName(const std::string& text, uint8_t& note);
