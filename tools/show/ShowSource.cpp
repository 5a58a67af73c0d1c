// ReadShowSource: the source's files read in turn, then what one names of another checked: every
// record and colour named exists once and is of the right kind, every span and flip lies on rows
// the song plays, and every name has a C++ form of its own.
#include "tools/show/ShowSource.h"

#include "music/ModuleFormat.h"
#include "tools/show/ShowSourceFiles.h"
#include "tools/show/ShowSourceText.h"
#include "tools/song/ImageReader.h"

#include <map>

// Loads a source folder into one ShowSource and stops at the first mistake, each step returning
// false with the reason in error. ReadShowSource has the file readers fill the colours, records
// and script, then gathers all record names in one map, which checkScript needs complete to
// resolve the script's entries. Positions are judged against a SongShape, which SongShapeOf must
// have worked out from the song image beforehand. This array lists the same files in the same
// order as ReadShowSource opens them, but separately, so a file added to one has to be added to
// the other.
const char* const ShowSourceFiles[7] = {"colours.txt", "crawlers.txt", "fades.txt", "rings.txt",
                                        "meshes.txt",  "words.txt",    "script.txt"};

namespace {

// A record of the source by name: its kind and where it was written.
struct NamedRecord {
    RecordKind records;
    ShowPlace place;
};

// Called once for each kind of record with the same two maps, so a name has to be unique across
// all five files and not just within its own. A record enters the maps only after passing both
// tests, so a message always points back to the earlier one.
template <typename Record>
bool addRecords(const std::vector<Record>& list, RecordKind records,
                std::map<std::string, NamedRecord>& names, std::map<std::string, std::string>& cppNames,
                std::string& error) {
    for (const Record& r : list) {
        if (const auto found = names.find(r.name); found != names.end()) {
            error = ShowMessage(r.place, r.name + ": a record of this name is given in " +
                                             found->second.place.file + ":" +
                                             std::to_string(found->second.place.line) + " already");
            return false;
        }
        // Different names can end in the same C++ name, because hyphens vanish and a digit has no
        // upper case: "a-1b" and "a1b" both become "A1b". Generated code would then declare one
        // name twice.
        const std::string cpp = ShowCppName(r.name);
        if (const auto clash = cppNames.find(cpp); clash != cppNames.end()) {
            error = ShowMessage(r.place, r.name + ": its C++ name " + cpp + " is that of record " +
                                             clash->second + " too");
            return false;
        }
        names[r.name] = {records, r.place};
        cppNames[cpp] = r.name;
    }
    return true;
}

// Fits the record types that have a colour field: fades, meshes and words. The colours must have
// been read already.
template <typename Record>
bool checkColours(const ShowSource& source, const std::vector<Record>& list, std::string& error) {
    for (const Record& r : list)
        if (FindShowColour(source, r.colour) == nullptr) {
            error = ShowMessage(r.place, r.name + ": no colour is called '" + r.colour + "' in colours.txt");
            return false;
        }
    return true;
}

// A position the song plays: an order of its list, a row of its pattern, not skipped by a break.
bool checkPosition(const SongShape& song, const ShowPlace& place, const std::string& who, const char* what,
                   SongPos p, std::string& error) {
    const std::string at = who + what + " " + ShowPositionText(p);
    // Only the upper bounds are tested here and for the row; ReadShowPosition accepts no negative
    // part, so the index below stays within the list.
    if (p.order >= static_cast<int32_t>(song.orders.size())) {
        error = ShowMessage(place, at + " lies outside the song (its orders are 0 to " +
                                       std::to_string(song.orders.size() - 1) + ")");
        return false;
    }
    const SongShape::Order& o = song.orders[static_cast<size_t>(p.order)];
    // An order whose pattern does not exist has zero rows, so every row of it is refused here.
    if (p.row >= o.rows) {
        error = ShowMessage(place, at + " lies outside the song (order " + std::to_string(p.order) +
                                       " has rows 0 to " + std::to_string(o.rows - 1) + ")");
        return false;
    }
    // Rows can exist and still be jumped over. If a 64-row order is entered at row 16 and left by
    // a break on row 31, then rows 0 to 15 and 32 to 63 are refused.
    if (p.row < o.firstPlayed || p.row > o.lastPlayed) {
        error = ShowMessage(place, at + " is never played (the song plays rows " +
                                       std::to_string(o.firstPlayed) + " to " + std::to_string(o.lastPlayed) +
                                       " of order " + std::to_string(p.order) + ")");
        return false;
    }
    return true;
}

// Several words may share one window, so meeting a window again is no mistake. What is refused is
// two differently named windows that come to the same C++ name.
bool checkWindows(const ShowSource& source, std::string& error) {
    std::map<std::string, std::string> cpp; // window C++ names, by the window that has it
    for (const WordSource& w : source.words) {
        // This word draws straight from its text and names no shared window, so it takes no part
        // in the clash test.
        if (w.window == WordWindowText)
            continue;
        // The first letter stays small here, unlike in record names: "left-top" becomes
        // "leftTopWindow".
        const std::string name = ShowCppName(w.window, true) + "Window";
        if (const auto found = cpp.find(name); found != cpp.end() && found->second != w.window) {
            error = ShowMessage(w.place, w.name + ": window " + w.window + " has the C++ name " + name +
                                             " of window " + found->second + " too");
            return false;
        }
        cpp[name] = w.window;
    }
    return true;
}

bool checkScript(const ShowSource& source, const SongShape& song,
                 const std::map<std::string, NamedRecord>& names, std::string& error) {
    for (size_t i = 0; i < source.script.size(); ++i) {
        const ScriptSource& e    = source.script[i];
        // Entries are counted from 1 in messages, while the index starts at 0.
        const std::string who    = "entry " + std::to_string(i + 1) + ": ";
        const ShowKindName* kind = FindShowKind(e.kind);
        if (kind->records == RecordKind::None && !e.record.empty()) {
            error = ShowMessage(e.place, who + "a " + e.kind + " entry takes no record; write '-'");
            return false;
        }
        if (kind->records != RecordKind::None) {
            if (e.record.empty()) {
                error = ShowMessage(e.place, who + "a " + e.kind + " entry needs a record of " +
                                                 RecordFileName(kind->records));
                return false;
            }
            const auto found = names.find(e.record);
            if (found == names.end()) {
                error =
                    ShowMessage(e.place, who + "no record is called '" + e.record + "' (a " + e.kind +
                                             " entry names one of " + RecordFileName(kind->records) + ")");
                return false;
            }
            // All kinds of record share one map, so a name from the wrong file is still found.
            // That allows a message saying what the record is and where it stands, rather than
            // that it does not exist.
            if (found->second.records != kind->records) {
                error = ShowMessage(
                    e.place, who + e.record + " is a " + RecordKindName(found->second.records) + " record (" +
                                 found->second.place.file + ":" + std::to_string(found->second.place.line) +
                                 "), not a " + e.kind + " record");
                return false;
            }
        }
        // The short-circuit matters: a bad start is reported and the end is then not looked at, so
        // its message cannot overwrite the first.
        if (!checkPosition(song, e.place, who, "the start", e.start, error) ||
            !checkPosition(song, e.place, who, "the end", e.end, error))
            return false;
    }
    return true;
}

} // namespace

const ShowColour* FindShowColour(const ShowSource& source, const std::string& name) {
    for (const ShowColour& c : source.colours)
        if (c.name == name)
            return &c;
    return nullptr;
}

Color4 ShowColourOf(const ShowSource& source, const std::string& name) {
    const ShowColour* colour = FindShowColour(source, name);
    return colour != nullptr ? colour->value : Color4{};
}

// Walks the order list as the song plays it, carrying the entry row from each order to the next.
// The shape is cleared only once the image has been read, so a failed read leaves it as it was.
bool SongShapeOf(const std::vector<uint8_t>& image, SongShape& shape, std::string& error) {
    ImageView view;
    if (!ReadImage(image, view, error))
        return false;
    shape.orders.clear();
    int32_t startRow = 0;
    for (uint32_t o = 0; o < view.orderCount; ++o) {
        const uint32_t p = view.orders[o];
        SongShape::Order order;
        // A number past the last pattern leaves the order at zero rows and passes the entry row on
        // unchanged.
        if (p < view.patterns.size()) {
            const ImagePattern& pattern = view.patterns[p];
            order.rows                  = static_cast<int32_t>(pattern.rowCount);
            order.lastPlayed            = order.rows - 1;
            int32_t target              = 0;
            // The first pattern break ends the order and names the row the next one starts at.
            for (uint32_t r = 0; r < pattern.rows.size() && order.lastPlayed == order.rows - 1; ++r)
                for (const ImageEntry& e : pattern.rows[r])
                    if ((e.head & EntryHasEffect) && e.effect == 13) {
                        order.lastPlayed = static_cast<int32_t>(r);
                        // The parameter holds two decimal digits, one in each half of the byte:
                        // 0x32 means row 3 * 10 + 2 = 32, not 50.
                        target           = (e.param >> 4) * 10 + (e.param & 15);
                        break;
                    }
            // A break may name a row the next pattern is too short for; its last row is taken
            // then, so a jump to row 40 of a 32-row pattern enters at row 31.
            order.firstPlayed = startRow < order.rows ? startRow : order.rows - 1;
            startRow          = order.lastPlayed < order.rows - 1 ? target : 0;
        }
        // Added even when it has no pattern, so that an index into the shape is still the order
        // number a position names.
        shape.orders.push_back(order);
    }
    return true;
}

bool ReadShowSource(const std::string& folder, const SongShape& song, ShowSource& source,
                    std::string& error) {
    // Starts from an empty source so nothing of an earlier load survives. After a failure it holds
    // whatever was read up to then, so use it only when the result is true.
    source                         = ShowSource{};
    source.folder                  = folder;
    // An empty folder gets no slash, so the files are sought in the current directory rather than
    // at the root.
    const std::string at           = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    constexpr RecordKind Records[] = {RecordKind::Crawler, RecordKind::Fade, RecordKind::Ring,
                                      RecordKind::Mesh, RecordKind::Word};
    if (!ReadColourFile(at + "colours.txt", source, error))
        return false;
    for (const RecordKind records : Records)
        if (!ReadRecordFile(records, at + RecordFileName(records), source, error))
            return false;
    if (!ReadScriptFile(at + "script.txt", source, error))
        return false;

    std::map<std::string, NamedRecord> names;
    std::map<std::string, std::string> cppNames;
    if (!addRecords(source.crawlers, RecordKind::Crawler, names, cppNames, error) ||
        !addRecords(source.fades, RecordKind::Fade, names, cppNames, error) ||
        !addRecords(source.rings, RecordKind::Ring, names, cppNames, error) ||
        !addRecords(source.meshes, RecordKind::Mesh, names, cppNames, error) ||
        !addRecords(source.words, RecordKind::Word, names, cppNames, error))
        return false;
    if (!checkColours(source, source.fades, error) || !checkColours(source, source.meshes, error) ||
        !checkColours(source, source.words, error) || !checkWindows(source, error))
        return false;
    // The flips were all written on one line, so they share its place; the position in the message
    // tells which one is wrong.
    for (const SongPos& flip : source.ringFlips)
        if (!checkPosition(song, source.ringFlipsPlace, "", "a flip at", flip, error))
            return false;
    return checkScript(source, song, names, error);
}
