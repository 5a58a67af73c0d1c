// Reader of a pattern file, patterns/pattern-NN.txt: its "rows N" line, then one line a row, the
// row's number and a cell a channel in tracker notation (note, instrument, volume column, effect).
#include "tools/song/SourceFiles.h"
#include "tools/song/SourceText.h"

#include <cctype>

namespace {

// The volume column's letters of a slide or a set, and the command each stands for (its byte
// is command * 16 + 0..15); "vNN" sets the volume, 0x10 + 0..64.
struct VolumeLetter {
    char letter;
    int command;
};

const VolumeLetter VolumeLetters[] = {{'d', 6}, {'u', 7}, {'h', 11}, {'p', 12}, {'g', 15}};

// "..." gives byte 0, which no other accepted text gives: a set volume starts at 0x10 and the
// lettered commands at 0x60.
bool readVolume(const std::string& text, uint8_t& volume) {
    if (text == "...") {
        volume = 0;
        return true;
    }
    long v = 0;
    // The length is tested first, so substr(1) and text[0] below have characters to read. The
    // 0..64 limit is that of "v"; the other letters are narrowed further down.
    if (text.size() != 3 || !ReadWholeNumber(text.substr(1), 0, 64, v))
        return false;
    const char c = text[0];
    if (c == 'v') {
        // v48 gives 0x10 + 48 = 0x40, and v64 gives 0x50, the highest set volume.
        volume = static_cast<uint8_t>(0x10 + v);
        return true;
    }
    // A lettered command has only the low four bits for its value. Without this limit d16 would
    // give 6 * 16 + 16 = 112, the same byte as u00.
    if (v > 15)
        return false;
    for (const VolumeLetter& l : VolumeLetters) {
        if (c == l.letter) {
            // d05 gives 6 * 16 + 5 = 101 (0x65); g15 gives 255, the largest value the byte can
            // hold.
            volume = static_cast<uint8_t>(l.command * 16 + v);
            return true;
        }
    }
    return false;
}

// The effects the player has: 0-6, 8, 9, A, C, D, F, K, R, and E1, E2, EA-ED of the extended
// group. Any other letter or digit would compile to an effect number that does nothing.
const std::string EffectLetters = "012345689ACDFKR", ExtendedLetters = "12ABCD";

// Splits a three-character effect into its number and parameter byte. The outputs are written only
// on success, and "..." gives the same 0, 0 as a written "000"; readCell tells the two apart by
// their text.
bool readEffect(const std::string& text, uint8_t& effect, uint8_t& param) {
    if (text == "...") {
        effect = param = 0;
        return true;
    }
    int hi = 0, lo = 0;
    if (text.size() != 3 || !ReadHexDigit(text[1], hi) || !ReadHexDigit(text[2], lo))
        return false;
    const char c = text[0];
    // E is missing from EffectLetters, so it passes only through its own list of second digits.
    // That digit is upper-cased for the lookup, while the first character must match as written:
    // "a02" is refused.
    if (c == 'E' ? ExtendedLetters.find(static_cast<char>(std::toupper(text[1]))) == std::string::npos
                 : EffectLetters.find(c) == std::string::npos)
        return false;
    if (c == 'D' && (hi > 9 || lo > 9))
        return false; // a pattern break names its row in two decimal digits
    // Letters carry on from the digits: A is 10, E is 14, K is 20 and R is 27. The lookup above
    // has already ruled out characters for which this sum would make no sense.
    const int number = c <= '9' ? c - '0' : c - 'A' + 10;
    if (number == 14) { // the extended group: E x y is effect 36 + x with parameter y
        // EA3 becomes effect 36 + 10 = 46 with parameter 3.
        effect = static_cast<uint8_t>(36 + hi);
        param  = static_cast<uint8_t>(lo);
    } else {
        effect = static_cast<uint8_t>(number);
        // D keeps its two decimal digits as separate nibbles: D32 is stored as 0x32, not as 32.
        param  = static_cast<uint8_t>(hi * 16 + lo);
    }
    return true;
}

// Reads the four words of a cell in order and stops at the first bad one, so a failed cell may be
// partly filled. The channel number, counted from 0, serves only the messages.
bool readCell(const SourcePlace& place, const std::string& text, int channel, const SongSource& song,
              SourceCell& cell, std::string& error) {
    const std::vector<std::string> w = SourceWords(text);
    const std::string where          = "channel " + std::to_string(channel) + ": ";
    if (w.size() != 4) {
        error = PlaceMessage(
            place,
            where + "a cell is NOTE INSTRUMENT VOLUME EFFECT, e.g. 'C-4 01 v48 A02' or '... .. ... ...'");
        return false;
    }
    if (!ReadNoteName(w[0], cell.note)) {
        error = PlaceMessage(place, where + "bad note '" + w[0] + "' (C-0..B-7, === key off, ... none)");
        return false;
    }
    long v = 0;
    // The highest number allowed is the count of instruments in the song, so they must be loaded
    // before the patterns are read. 0 is kept for "no instrument".
    if (w[1] == "..") {
        cell.instrument = 0;
    } else if (w[1].size() == 2 && ReadWholeNumber(w[1], 1, static_cast<long>(song.instruments.size()), v)) {
        cell.instrument = static_cast<uint8_t>(v);
    } else {
        error = PlaceMessage(place, where + "bad instrument '" + w[1] + "' (01.." +
                                        std::to_string(song.instruments.size()) + ", .. none)");
        return false;
    }
    if (!readVolume(w[2], cell.volume)) {
        error = PlaceMessage(place, where + "bad volume column '" + w[2] +
                                        "' (v00..v64, d/u/h/p/g00..15, ... none)");
        return false;
    }
    if (!readEffect(w[3], cell.effect, cell.param)) {
        error = PlaceMessage(place, where + "bad effect '" + w[3] +
                                        "' (0-6, 8, 9, A, C, D, F, K, R or E1, E2, EA-ED, then two hex "
                                        "digits, decimal for D; ... none)");
        return false;
    }
    // Presence is judged by the text, not by the values: a written effect "000" makes the cell
    // present although it reads as 0, 0. DescribeSong leaves out cells that are not present.
    cell.present = w[0] != "..." || w[1] != ".." || w[2] != "..." || w[3] != "...";
    return true;
}

// A row line's parts: its number, then one part per '|'.
std::vector<std::string> rowParts(const std::string& line) {
    std::vector<std::string> parts;
    size_t startPos = 0;
    while (true) {
        const size_t bar = line.find('|', startPos);
        // A line without a bar gives one part, the whole line. A bar at the very end adds an empty
        // last part, which counts as a cell in the caller's check.
        parts.push_back(line.substr(startPos, bar == std::string::npos ? std::string::npos : bar - startPos));
        if (bar == std::string::npos)
            break;
        startPos = bar + 1;
    }
    return parts;
}

} // namespace

// The song must already hold its channel count and instruments, and pattern.rows should come in
// empty, since the row numbers are checked against its size. On failure the pattern keeps the rows
// read so far.
bool ReadPatternFile(const std::string& path, int number, const SongSource& song, PatternSource& pattern,
                     std::string& error) {
    std::vector<std::string> lines;
    if (!ReadSourceLines(path, lines, error))
        return false;
    SourcePlace place{path, 0};
    pattern.number = number;
    bool haveRows  = false;
    for (const std::string& raw : lines) {
        // Counted before blank lines are skipped, so messages give the line's real place in the
        // file, from 1.
        ++place.line;
        const std::string line           = StripSourceComment(raw);
        const std::vector<std::string> w = SourceWords(line);
        if (w.empty())
            continue;
        long v = 0;
        if (w[0] == "rows") {
            if (w.size() != 2 || !ReadWholeNumber(w[1], 1, 256, v) || haveRows) {
                error =
                    PlaceMessage(place, "rows takes the pattern's row count, 1 to 256, once before the rows");
                return false;
            }
            pattern.rowCount = static_cast<uint32_t>(v);
            haveRows         = true;
            continue;
        }
        if (!haveRows) {
            error = PlaceMessage(place, "the pattern's 'rows N' line comes first");
            return false;
        }
        const std::vector<std::string> parts = rowParts(line);
        const std::vector<std::string> head  = SourceWords(parts[0]);
        // Rows must run from 0 without gaps or repeats: after rows 00 and 01 only 02 is accepted.
        // The 0..255 range matches the limit of 256 rows.
        if (head.size() != 1 || !ReadWholeNumber(head[0], 0, 255, v) ||
            v != static_cast<long>(pattern.rows.size())) {
            error = PlaceMessage(place, "expected row " + std::to_string(pattern.rows.size()) +
                                            " ('NN | cell | cell ...')");
            return false;
        }
        // With "rows 64" the last row is 63; a line numbered 64 passes the sequence check and is
        // stopped here.
        if (pattern.rows.size() >= pattern.rowCount) {
            error = PlaceMessage(place, "more rows than the pattern's " + std::to_string(pattern.rowCount));
            return false;
        }
        // The first part is the row number, so four channels need five parts. This equality also
        // keeps parts[c + 1] below within bounds.
        if (parts.size() - 1 != song.channelCount) {
            error =
                PlaceMessage(place, "a row has one cell per channel: " + std::to_string(song.channelCount) +
                                        " cells, found " + std::to_string(parts.size() - 1));
            return false;
        }
        std::vector<SourceCell> cells(song.channelCount);
        for (uint32_t c = 0; c < song.channelCount; ++c)
            if (!readCell(place, parts[c + 1], static_cast<int>(c), song, cells[c], error))
                return false;
        // Added only once its cells have all been read, so the size of pattern.rows stays the
        // number of the next expected row.
        pattern.rows.push_back(cells);
    }
    // Surplus rows were refused in the loop, so this catches a file that ends too early; the
    // message points at its last line.
    if (pattern.rows.size() != pattern.rowCount) {
        error = PlaceMessage(place, "the pattern has " + std::to_string(pattern.rows.size()) +
                                        " rows, its rows line says " + std::to_string(pattern.rowCount));
        return false;
    }
    return true;
}
