// The song source's shared reading: lines through the tools' bounded reader, comments, words,
// numbers read to their last character, note names and the messages that point at a line.
#include "tools/song/SourceText.h"

#include "tools/common/ToolFiles.h"
#include "tools/song/SongSource.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// Whether all of text was read from begin (a NUL byte inside it would stop the C reader early).
bool readWhole(const std::string& text, const char* end) {
    // end must point into this same string's buffer, since the test compares addresses. It fails
    // on trailing characters, as in "12x".
    return end == text.c_str() + text.size();
}

// Two characters a semitone, from C upwards; the octave digit follows.
const char* const NoteLetters = "C-C#D-D#E-F-F#G-G#A-A#B-";

} // namespace

std::string PlaceMessage(const SourcePlace& place, const std::string& what) {
    return place.file + ":" + std::to_string(place.line) + ": " + what;
}

// Lines are appended without clearing the vector, and the NUL message takes its line number from
// the vector's size, so callers should pass an empty one. A final newline adds no empty line:
// "a\nb\n" gives two lines and an empty file none.
bool ReadSourceLines(const std::string& path, std::vector<std::string>& lines, std::string& error) {
    std::string text;
    if (!ReadInputFile(path, text, error))
        return false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at               = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Stored before the NUL check so that size() is already this line's number, counted from
        // 1.
        lines.push_back(line);
        // A NUL byte would end a word early for the number readers: refuse it where it stands.
        if (line.find('\0') != std::string::npos) {
            error = path + ":" + std::to_string(lines.size()) + ": holds a NUL byte";
            return false;
        }
    }
    return true;
}

std::string StripSourceComment(const std::string& line) {
    // A '#' opens a comment only at the start of the line or after a blank, which keeps sharps
    // whole: "C#4 # lead" becomes "C#4 ". The blank left at the end disappears in SourceWords.
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    return line;
}

std::vector<std::string> SourceWords(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

bool ReadWholeNumber(const std::string& text, long lo, long hi, long& value) {
    if (text.empty())
        return false;
    char* endp = nullptr;
    // Base 10 reads "010" as ten and stops at the x of "0x10", which is then refused. An
    // overflowing number comes back as the nearest limit of long, so the range test refuses it for
    // any narrower range. value is written even when the result is false.
    value      = std::strtol(text.c_str(), &endp, 10);
    return readWhole(text, endp) && value >= lo && value <= hi;
}

bool ReadNumber(const std::string& text, double& value) {
    if (text.empty())
        return false;
    char* endp = nullptr;
    // strtod also accepts "inf" and "nan", and no range is applied here; NumberInRange is the
    // separate test for that.
    value      = std::strtod(text.c_str(), &endp);
    return readWhole(text, endp);
}

bool ReadOneWholeNumber(const SourcePlace& place, const std::vector<std::string>& words, long lo, long hi,
                        long& value, std::string& error) {
    // words[0] is the keyword and must exist, because the message quotes it. The count is tested
    // first, so words[1] is read only when it is there.
    if (words.size() != 2 || !ReadWholeNumber(words[1], lo, hi, value)) {
        error = PlaceMessage(place, words[0] + " takes one whole number from " + std::to_string(lo) + " to " +
                                        std::to_string(hi));
        return false;
    }
    return true;
}

bool NumberInRange(double x, double lo, double hi) {
    // A NaN fails both comparisons and so counts as out of range.
    return x >= lo && x <= hi;
}

std::string FormatSourceNumber(double x) {
    char text[32];
    // Ten significant digits without trailing zeros: 0.5 stays "0.5" and 440 prints as "440".
    std::snprintf(text, sizeof text, "%.10g", x);
    return text;
}

bool ReadHexDigit(char c, int& value) {
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else
        return false;
    return true;
}

bool ReadNoteName(const std::string& text, uint8_t& note) {
    if (text == "...") {
        note = 0;
        return true;
    }
    if (text == "===") {
        note = 97;
        return true;
    }
    // Octaves 0 to 7 keep the result within 1..96, below the 97 of key off.
    if (text.size() != 3 || text[2] < '0' || text[2] > '7')
        return false;
    for (int s = 0; s < 12; ++s) {
        if (text[0] == NoteLetters[2 * s] && text[1] == NoteLetters[2 * s + 1]) {
            // "C#4" has s = 1, giving 4 * 12 + 1 + 1 = 50; "C-0" gives 1 and "B-7" gives 96.
            note = static_cast<uint8_t>((text[2] - '0') * 12 + s + 1);
            return true;
        }
    }
    return false;
}

std::string NoteName(uint8_t note) {
    if (note == 0)
        return "...";
    if (note == 97)
        return "===";
    // Undoes ReadNoteName for 1..96: 50 becomes 49, whose remainder 1 picks "C#" and whose
    // quotient 4 is the octave.
    const int s = (note - 1) % 12;
    std::string out{NoteLetters[2 * s], NoteLetters[2 * s + 1], static_cast<char>('0' + (note - 1) / 12)};
    return out;
}
