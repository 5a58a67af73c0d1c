// Reading a tool's command line word by word, checking numbers and song positions as they are
// read, and reporting the usage or the first mistake.
#include "tools/common/CommandLine.h"

#include "tools/common/StandardOutput.h"

#include <cstdio>

namespace {

// A whole decimal number of at most 18 digits, with a '-' only when negative numbers are allowed.
bool parseWhole(const std::string& text, int64_t low, int64_t high, int64_t& value) {
    size_t at           = 0;
    // A '-' when low is 0 or more is not taken as a sign, so the digit loop below refuses it like
    // a letter.
    const bool negative = !text.empty() && text[0] == '-' && low < 0;
    if (negative) {
        at = 1;
    }
    // Refuses an empty text and a lone "-". Eighteen digits stay below the int64_t maximum of
    // about 9.2e18, so the sum below cannot overflow; leading zeros count towards the 18.
    if (at == text.size() || text.size() - at > 18) {
        return false;
    }
    int64_t magnitude = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') {
            return false;
        }
        magnitude = magnitude * 10 + (text[at] - '0');
    }
    value = negative ? -magnitude : magnitude;
    return value >= low && value <= high;
}

// "-" followed by digits alone (and perhaps ":digits", a position): a value given negative, not an
// option.
bool looksNegative(const std::string& word) {
    // A digit must follow the '-', so "-x" and "--5" stay options. After it ':' and '-' may appear
    // anywhere, so "-3:0" and "-3:-1" both count.
    if (word.size() < 2 || word[0] != '-' || word[1] < '0' || word[1] > '9') {
        return false;
    }
    for (size_t at = 1; at < word.size(); ++at) {
        if ((word[at] < '0' || word[at] > '9') && word[at] != ':' && word[at] != '-') {
            return false;
        }
    }
    return true;
}

} // namespace

std::string Quoted(const std::string& value) {
    std::string out = "\"";
    for (const char c : value) {
        // Unsigned, so that bytes from 0x80 up (UTF-8 text) do not compare as negative and get
        // escaped; a newline becomes \x0A.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

CommandLine::CommandLine(std::string programName, std::string usageText, int argc, const char* const* argv,
                         int first)
    : program(std::move(programName)), usage(std::move(usageText)) {
    // The member is read here, since programName has already been moved from.
    WatchStandardOutput(program);
    for (int i = first; i < argc; ++i) {
        words.emplace_back(argv[i]);
    }
}

// Runs when the caller moves on, from next() or finish(), because only then is it certain that
// nobody asked for the attached value. Clearing hasAttached keeps the same word from being judged
// twice.
void CommandLine::checkUnusedValue() {
    if (isOption && hasAttached && !attachedTaken) {
        fail(optionName + " takes no value");
    }
    hasAttached = false;
}

bool CommandLine::next() {
    checkUnusedValue();
    // Tested after the check above, so an unused value ends the loop at once.
    if (help || failed() || following >= words.size()) {
        return false;
    }
    current = words[following++];
    if (!optionsEnded && current == "--") {
        // The "--" itself is skipped. With optionsEnded set, a second "--" comes out as a
        // positional word, so this calls itself once at most.
        optionsEnded = true;
        return next();
    }
    if (!optionsEnded && (current == "--help" || current == "-h")) {
        help = true;
        return false;
    }
    isOption            = !optionsEnded && current.size() > 1 && current[0] == '-';
    attachedTaken       = false;
    const size_t equals = current.find('=');
    // Only words starting with "--" are split, at their first '=': "--out=a=b" gives the name
    // "--out" and the value "a=b", while "-o=a" stays one name. "--out=" has an attached value
    // that is empty.
    hasAttached         = isOption && current.rfind("--", 0) == 0 && equals != std::string::npos;
    optionName          = hasAttached ? current.substr(0, equals) : current;
    attached            = hasAttached ? current.substr(equals + 1) : std::string();
    return true;
}

bool CommandLine::is(const char* name) const {
    return isOption && optionName == name;
}

bool CommandLine::positional() const {
    return !isOption;
}

const std::string& CommandLine::word() const {
    return current;
}

bool CommandLine::flag() {
    if (hasAttached) {
        attachedTaken = true;
        fail(optionName + " takes no value");
        return false;
    }
    return true;
}

bool CommandLine::text(std::string& value) {
    // An attached value is taken as it stands, even one beginning with '-'.
    if (hasAttached) {
        attachedTaken = true;
        value         = attached;
        return true;
    }
    // A following word that is itself an option means the value was left out.
    const bool nextIsOption = following < words.size() && words[following].size() > 1 &&
                              words[following][0] == '-' && !optionsEnded;
    if (following >= words.size() || nextIsOption) {
        fail(optionName + " needs a value");
        return false;
    }
    // Moving following past the value keeps next() from reading it again as a word of its own.
    value = words[following++];
    return true;
}

bool CommandLine::negativeValue(std::string& value) {
    if (hasAttached || optionsEnded || following >= words.size() || !looksNegative(words[following])) {
        return text(value);
    }
    value = words[following++];
    return true;
}

bool CommandLine::number(int64_t low, int64_t high, int32_t& value) {
    std::string given;
    if (!(low < 0 ? text(given) : negativeValue(given))) {
        return false;
    }
    int64_t parsed = 0;
    if (!parseWhole(given, low, high, parsed)) {
        fail(optionName + " wants a whole number from " + std::to_string(low) + " to " +
             std::to_string(high) + ", not " + Quoted(given) +
             (looksNegative(given) ? ", which is negative" : ""));
        return false;
    }
    // The cast keeps the number only if low and high lie within int32_t, which the caller must see
    // to. On failure value is left untouched.
    value = static_cast<int32_t>(parsed);
    return true;
}

bool CommandLine::position(SongPos& value) {
    std::string given;
    if (!negativeValue(given)) {
        return false;
    }
    if (looksNegative(given)) {
        fail(optionName + " wants ORDER:ROW, each a whole number from 0 to 255 (for example 7:0), not " +
             Quoted(given) + ", which is negative");
        return false;
    }
    const size_t colon = given.find(':');
    int64_t order = 0, row = 0;
    // The missing colon must be ruled out first: npos + 1 wraps to 0, so "7" would otherwise pass
    // as order 7, row 7. "7:" fails on its empty row and "7:0:1" on the second colon.
    if (colon == std::string::npos || !parseWhole(given.substr(0, colon), 0, 255, order) ||
        !parseWhole(given.substr(colon + 1), 0, 255, row)) {
        fail(optionName + " wants ORDER:ROW, each a whole number from 0 to 255 (for example 7:0), not " +
             Quoted(given));
        return false;
    }
    value = SongPos{static_cast<int32_t>(order), static_cast<int32_t>(row)};
    return true;
}

void CommandLine::unknown() {
    if (isOption) {
        attachedTaken = true; // the option itself is the mistake
        fail("unknown option " + Quoted(optionName));
    } else {
        fail("unexpected argument " + Quoted(current));
    }
}

void CommandLine::fail(const std::string& what) {
    // An empty firstMistake is what failed() takes for no mistake, so what must never be empty.
    if (firstMistake.empty()) {
        firstMistake = what;
    }
}

int CommandLine::finish() {
    // Covers a caller that left its loop before next() could check the last option.
    checkUnusedValue();
    if (help) {
        std::fputs(usage.c_str(), stdout);
        return 0;
    }
    if (failed()) {
        std::fprintf(stderr, "%s: %s; see %s --help\n", program.c_str(), firstMistake.c_str(),
                     program.c_str());
        return UsageStatus;
    }
    return -1;
}
