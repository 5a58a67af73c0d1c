// Reading the show's source files line by line and their table rows column by column.
#include "tools/show/ShowSourceText.h"

#include "tools/common/ToolFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Splits source files into words and turns the words into checked values. ReadShowLines gives each
// line's words with their place, and a ShowRow then hands them out from left to right, its typed
// readers all drawing on take(). Once a row has an error, every later read fails and the first
// message stays, so a caller can chain reads. After the fixed columns, setting() splits KEY=VALUE
// and puts the value aside for the next reader, and end() comes last to refuse leftovers. A
// carriage return counts as blank, so files with Windows line ends read the same.
bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

} // namespace

// Up to ten significant digits with no trailing zeros, so 360 prints as "360" and 0.5 as "0.5".
std::string ShowNumberText(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", x);
    return text;
}

namespace {

// Words a range for messages, leaving out a bound that is no real limit. A low of 0 with no upper
// limit gives "a number from 0 up", or "a number above 0" when the low end is open; 0 to 1 gives
// "a number from 0 to 1".
std::string rangeText(const NumberRange& r) {
    if (r.low <= AnyNumber.low && r.high >= AnyNumber.high)
        return "a number";
    if (r.high >= AnyNumber.high)
        return std::string("a number ") + (r.lowOpen ? "above " : "from ") + ShowNumberText(r.low) +
               (r.lowOpen ? "" : " up");
    if (r.lowOpen || r.highOpen)
        return std::string("a number ") + (r.lowOpen ? "above " : "from ") + ShowNumberText(r.low) +
               (r.highOpen ? " and below " : " up to ") + ShowNumberText(r.high);
    return "a number from " + ShowNumberText(r.low) + " to " + ShowNumberText(r.high);
}

// An open end leaves the bound itself out: with an open low of 0, the value 0 is refused.
bool inRange(double x, const NumberRange& r) {
    return (r.lowOpen ? x > r.low : x >= r.low) && (r.highOpen ? x < r.high : x <= r.high);
}

bool wholeNumber(const std::string& text, int32_t low, int32_t high, int32_t& value) {
    // At most nine characters, so the largest value is 999999999 and the sum below cannot overflow
    // 32 bits.
    if (text.empty() || text.size() > 9)
        return false;
    size_t at           = 0;
    const bool negative = text[0] == '-';
    if (negative && text.size() == 1)
        return false;
    at        = negative ? 1 : 0;
    int32_t v = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9')
            return false;
        v = v * 10 + (text[at] - '0');
    }
    // Written before the range test, so value may hold a number out of range when the result is
    // false.
    value = negative ? -v : v;
    return value >= low && value <= high;
}

} // namespace

bool IsShowName(const std::string& name) {
    if (name.empty() || name[0] < 'a' || name[0] > 'z' || name.back() == '-')
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c  = name[i];
        // Looking back one character is sound because the first was already found to be a letter,
        // so a hyphen never stands at index 0. This refuses "a--b"; the test above refuses a
        // hyphen at the end.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c == '-' && name[i - 1] != '-');
        if (!ok)
            return false;
    }
    return true;
}

std::string ShowMessage(const ShowPlace& place, const std::string& what) {
    return place.file + ":" + std::to_string(place.line) + ": " + what;
}

bool ReadShowLines(const std::string& path, std::vector<ShowLine>& lines, std::string& error) {
    std::string text;
    if (!ReadInputFile(path, text, error))
        return false;
    lines.clear();
    ShowPlace place{path, 0};
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        // The last line may lack a newline; it then runs to the end of the text.
        end        = end == std::string::npos ? text.size() : end;
        ++place.line;
        const std::string line = text.substr(from, end - from);
        from                   = end + 1;
        // Tested on the whole line before comments are dropped, so a NUL inside a comment fails as
        // well.
        if (line.find('\0') != std::string::npos) {
            error = ShowMessage(place, "holds a NUL byte");
            return false;
        }
        ShowLine words{place, {}};
        size_t at = 0;
        while (at < line.size()) {
            while (at < line.size() && blank(line[at]))
                ++at;
            // A # begins a comment only where a word would start; "a#b" remains one word.
            if (at == line.size() || line[at] == '#')
                break;
            const size_t start = at;
            while (at < line.size() && !blank(line[at]))
                ++at;
            words.words.push_back(line.substr(start, at - start));
        }
        if (!words.words.empty())
            lines.push_back(std::move(words));
    }
    return true;
}

// Checks the form by hand because strtof alone would also take "inf", "nan", hexadecimal, leading
// blanks and a number with other text after it.
bool ReadShowNumber(const std::string& text, float& value) {
    size_t at = 0;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    // Counts digits on both sides of the point together, so ".5" and "5." pass while "." does not.
    size_t digits = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        ++at, ++digits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at, ++digits;
    }
    if (digits == 0)
        return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            ++at;
        size_t exponent = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at, ++exponent;
        if (exponent == 0)
            return false;
    }
    if (at != text.size())
        return false;
    // strtof rounds to the nearest float exactly as the compiler rounds the literal written for it.
    value = std::strtof(text.c_str(), nullptr);
    // A well-formed number can still be too large for a float: "1e99" becomes infinity and is
    // refused.
    return std::isfinite(value);
}

bool ReadShowPosition(const std::string& text, SongPos& value) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    int32_t order = 0, row = 0;
    // The signs are tested separately because "-0" would pass the range as 0. In "1:2:3" the
    // second part is "2:3", which is no whole number, so it fails too.
    if (!wholeNumber(text.substr(0, colon), 0, 255, order) ||
        !wholeNumber(text.substr(colon + 1), 0, 255, row) || text[0] == '-' || text[colon + 1] == '-')
        return false;
    value = {order, row};
    return true;
}

std::string ShowPositionText(SongPos position) {
    return std::to_string(position.order) + ":" + std::to_string(position.row);
}

// Drops each hyphen and raises the letter after it: "big-logo" becomes "BigLogo", or "bigLogo"
// with lower set. Different names can meet in one result, so callers that need unique names must
// check.
std::string ShowCppName(const std::string& name, bool lower) {
    std::string out;
    bool upper = !lower;
    for (const char c : name) {
        if (c == '-') {
            upper = true;
            continue;
        }
        out += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        upper = false;
    }
    return out;
}

ShowRow::ShowRow(const ShowLine& line, std::string& errorOut)
    : where(line.place), words(line.words), error(errorOut) {}

// Returns false so a reader can fail in one statement. The message starts with the record's name
// once name() has read it.
bool ShowRow::fail(const std::string& what) {
    if (error.empty())
        error = ShowMessage(where, who + what);
    return false;
}

bool ShowRow::take(const char* column, std::string& value) {
    if (!error.empty())
        return false;
    // A setting's value goes out before any further word, which lets the same typed readers serve
    // columns and settings. "KEY=" hands on an empty value, which word() accepts and number()
    // refuses.
    if (hasPending) {
        value      = pending;
        hasPending = false;
        return true;
    }
    if (next >= words.size())
        return fail(std::string(column) + " is missing");
    value = words[next++];
    return true;
}

bool ShowRow::name(std::string& value) {
    if (!take("the name", value))
        return false;
    if (!IsShowName(value))
        return fail("'" + value +
                    "' is no name: lower-case letters, digits and single hyphens, a letter first");
    who = value + ": ";
    return true;
}

bool ShowRow::word(const char* column, std::string& value) {
    return take(column, value);
}

bool ShowRow::number(const char* column, float& value, const NumberRange& range) {
    std::string w;
    if (!take(column, w))
        return false;
    // Read into a local first, so the caller's value is untouched when the word is refused.
    float v = 0;
    if (!ReadShowNumber(w, v) || !inRange(v, range))
        return fail(std::string(column) + " takes " + rangeText(range) + ", not '" + w + "'");
    value = v;
    return true;
}

bool ShowRow::whole(const char* column, int32_t& value, int32_t low, int32_t high) {
    std::string w;
    if (!take(column, w))
        return false;
    if (!wholeNumber(w, low, high, value))
        return fail(std::string(column) + " takes a whole number from " + std::to_string(low) + " to " +
                    std::to_string(high) + ", not '" + w + "'");
    return true;
}

bool ShowRow::triple(const char* column, Point3& value, const NumberRange& range, bool oneAllowed) {
    std::string w;
    if (!take(column, w))
        return false;
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t comma = w.find(',', from);
        // Empty parts are kept, so "1,,2" has three parts and fails on the middle one instead of
        // passing as two.
        parts.push_back(w.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    float v[3]        = {};
    const bool shaped = parts.size() == 3 || (oneAllowed && parts.size() == 1);
    bool ok           = shaped;
    // The loop must not run on a wrong count: v has three places, and a fourth part would be
    // written past its end.
    for (size_t i = 0; ok && i < parts.size(); ++i)
        ok = ReadShowNumber(parts[i], v[i]) && inRange(v[i], range);
    if (!ok) {
        const std::string form = oneAllowed ? "X,Y,Z or one number for all three" : "X,Y,Z";
        const std::string each = rangeText(range) == "a number" ? "" : ", each " + rangeText(range);
        return fail(std::string(column) + " takes " + form + each + ", not '" + w + "'");
    }
    value = parts.size() == 1 ? Point3{v[0], v[0], v[0]} : Point3{v[0], v[1], v[2]};
    return true;
}

bool ShowRow::position(const char* column, SongPos& value) {
    std::string w;
    if (!take(column, w))
        return false;
    if (!ReadShowPosition(w, value))
        return fail(std::string(column) + " takes a song position ORDER:ROW (each 0 to 255), not '" + w +
                    "'");
    return true;
}

bool ShowRow::choice(const char* column, bool& value, const char* yes, const char* no) {
    std::string w;
    if (!take(column, w))
        return false;
    if (w != yes && w != no)
        return fail(std::string(column) + " is " + yes + " or " + no + ", not '" + w + "'");
    value = w == yes;
    return true;
}

// False means either that the words have run out or that something failed; end() afterwards tells
// the two apart.
bool ShowRow::setting(std::string& key) {
    if (!error.empty() || next >= words.size())
        return false;
    const std::string& w = words[next++];
    // The first = divides the word, so "a=b=c" sets a to "b=c". A word that begins with = has no
    // key and is refused.
    const size_t equals  = w.find('=');
    if (equals == std::string::npos || equals == 0)
        return fail("'" + w + "' is one word too many (settings after the columns are KEY=VALUE)");
    key = w.substr(0, equals);
    if (std::find(keysSeen.begin(), keysSeen.end(), key) != keysSeen.end())
        return fail(key + " is set twice");
    keysSeen.push_back(key);
    // The caller has to take this with one typed reader before asking for the next setting, which
    // would overwrite it.
    pending    = w.substr(equals + 1);
    hasPending = true;
    return true;
}

bool ShowRow::end() {
    if (!error.empty())
        return false;
    if (next < words.size())
        return fail("'" + words[next] + "' is one word too many");
    return true;
}
