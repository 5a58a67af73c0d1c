// Reader of script.txt: one entry a row, KIND START END RECORD, in table order.
#include "tools/show/ShowSourceFiles.h"
#include "tools/show/ShowSourceText.h"

// Turns each line of the script into a ScriptSource and appends it to source.script in file order,
// stopping at the first bad row with false and the reason in error. The checks of kind, span and
// repetition run only on a row whose cells all parsed. Entries accepted before a failure stay in
// source.script.
bool ReadScriptFile(const std::string& path, ShowSource& source, std::string& error) {
    std::vector<ShowLine> lines;
    if (!ReadShowLines(path, lines, error))
        return false;
    for (const ShowLine& line : lines) {
        ShowRow row(line, error);
        row.label("entry " + std::to_string(source.script.size() + 1) + ": ");
        ScriptSource e;
        e.place = line.place;
        if (!row.word("kind", e.kind) || !row.position("start", e.start) || !row.position("end", e.end) ||
            !row.word("record", e.record) || !row.end())
            return false;
        // A dash means no record. It is cleared before the comparison below, so later code tests
        // only for an empty name.
        if (e.record == "-")
            e.record.clear();
        if (FindShowKind(e.kind) == nullptr)
            return row.fail("no scene kind is called '" + e.kind + "' (the kinds are " + ShowKindList() +
                            ")");
        // An entry may start and end at the same position, because only an end before the start is
        // refused.
        if (SongPosBefore(e.end, e.start))
            return row.fail("the span ends at " + ShowPositionText(e.end) + ", before it starts at " +
                            ShowPositionText(e.start));
        for (const ScriptSource& other : source.script)
            if (other.kind == e.kind && other.record == e.record && other.start.order == e.start.order &&
                other.start.row == e.start.row && other.end.order == e.end.order &&
                other.end.row == e.end.row)
                return row.fail("the same entry as line " + std::to_string(other.place.line) +
                                " (it would draw twice over itself)");
        source.script.push_back(e);
    }
    if (source.script.empty()) {
        error = path + ":1: the script holds no entry";
        return false;
    }
    return true;
}
