// Writes the show's C++ data files from its source: the script table, the records' declarations,
// the entries' readable names and one file of records a scene kind, every table aligned in columns.
#include "tools/show/ShowCpp.h"

#include "tools/show/ShowNames.h"
#include "tools/show/ShowSourceText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

using Cells = std::vector<std::string>;

// Rows of cells, each cell padded to its column's widest and one blank between; a row may be
// shorter than the others. Trailing blanks are cut.
std::string aligned(const std::vector<Cells>& rows, const std::string& indent = "") {
    // Two passes are needed, since a column's width is known only after its last row has been
    // seen. widths grows whenever a longer row turns up, so rows of unequal length can share one
    // table.
    std::vector<size_t> widths;
    for (const Cells& row : rows)
        for (size_t i = 0; i < row.size(); ++i) {
            if (widths.size() <= i)
                widths.push_back(0);
            widths[i] = std::max(widths[i], row[i].size());
        }
    std::string out;
    for (const Cells& row : rows) {
        std::string line = indent;
        // A cell of 1 character in a column 3 wide gets 3 - 1 + 1 = 3 blanks after it. The
        // subtraction can't wrap below zero, because the first pass made widths[i] at least as
        // large as this cell. The last cell of a row gets no padding.
        for (size_t i = 0; i < row.size(); ++i)
            line += row[i] + (i + 1 < row.size() ? std::string(widths[i] - row[i].size() + 1, ' ') : "");
        // Blanks can still end a line when the last cells are empty, since the padding of the cell
        // before them is already in place.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + "\n";
    }
    return out;
}

// The braces make the whole point one cell for aligned, so its three numbers stay together in one
// column. The caller adds the comma that follows.
std::string triple(const Point3& p) {
    return "{" + CppFloat(p.x) + ", " + CppFloat(p.y) + ", " + CppFloat(p.z) + "}";
}

// The four values go out by position as red, green, blue, alpha, so this order has to match the
// members of the Color4 that the written code initialises.
std::string colour(const Color4& c) {
    return "{" + CppFloat(c.red) + ", " + CppFloat(c.green) + ", " + CppFloat(c.blue) + ", " +
           CppFloat(c.alpha) + "}";
}

// The argument goes into the notice as it is, so a table drawn from several sources can pass a
// pattern such as *.txt.
std::string written(const char* file) {
    return std::string("// Written by qelv-show (tools/show) from data/show/") + file +
           "; edit the source, not this file.\n";
}

// "extern TYPE A, B, C; // FILE", wrapped before 110 columns.
std::string externs(const char* type, const std::vector<std::string>& names, const char* file) {
    // Without names the declaration would have nothing between its type and its semicolon, so the
    // whole block goes, its file heading included.
    if (names.empty())
        return "";
    std::string out  = std::string("// data/") + file + "\n";
    std::string line = std::string("extern ") + type + " ";
    for (size_t i = 0; i < names.size(); ++i) {
        // The comma or semicolon joins the name before the width is tested, so punctuation can't
        // push a line over the limit.
        const std::string piece = ShowCppName(names[i]) + (i + 1 < names.size() ? "," : ";");
        // The extra 1 is the blank between names. A line of 100 characters takes a piece of 9 and
        // ends at exactly 110, while a piece of 10 starts a new line.
        if (line.size() + piece.size() + 1 > 110) {
            out += line + "\n";
            // The indent already separates the next name, so no blank is added on this path.
            line = "    ";
        } else if (i > 0) {
            line += " ";
        }
        line += piece;
    }
    return out + line + "\n";
}

// Works for any source record type with a name member and keeps the list's order, which then
// becomes the order of the extern declarations and of the readable names.
template <typename Record> std::vector<std::string> namesOf(const std::vector<Record>& list) {
    std::vector<std::string> names;
    for (const Record& r : list)
        names.push_back(r.name);
    return names;
}

// The headers of the scene kinds with records (withRecords) or without, sorted, one #include a line.
std::string kindIncludes(bool withRecords) {
    // ShowKindNames hands back the table of kinds and sets count to its length.
    size_t count            = 0;
    const ShowKindName* all = ShowKindNames(count);
    // Kinds that share a header fall together in the set, so the header is included once.
    std::set<std::string> headers;
    // Both sides are bools, so one test serves both halves of the table. The records header takes
    // the half with records; the script and entry name files include that header and add only the
    // other half themselves.
    for (size_t i = 0; i < count; ++i)
        if ((all[i].records != RecordKind::None) == withRecords)
            headers.insert(all[i].header);
    std::string out;
    for (const std::string& h : headers)
        out += "#include \"" + h + "\"\n";
    return out;
}

// Declares what the five record files define. The names come from the same lists and through the
// same ShowCppName as the definitions, so the two sides match. It also brings in the headers of
// the kinds with records, which the record files rely on for their parameter types.
std::string recordsHeader(const ShowSource& s) {
    std::string out =
        "// The params records that the show script names. Each is static data holding its scene's\n"
        "// parameters and run-time state; entries that name the same record share that state.\n" +
        written("*.txt") +
        "#pragma once\n\n"
        "#include <cstdint>\n\n"
        "#include \"music/SongPos.h\"\n" +
        kindIncludes(true) + "\n";
    out += externs("CrawlerParams", namesOf(s.crawlers), "CrawlerRecord.cpp");
    out += externs("RingParams", namesOf(s.rings), "RingRecords.cpp");
    out += externs("MeshParams", namesOf(s.meshes), "MeshRecords.cpp");
    out += externs("WordParams", namesOf(s.words), "WordRecords.cpp");
    out += externs("FadeParams", namesOf(s.fades), "FadeRecords.cpp");
    // The count is written as an int8_t, so the show can have at most 127 flips.
    out += "\n// The song positions at which every ring record's turning direction flips, and their fired "
           "flags,\n"
           "// shared by all ring records (all 0 at start, never reset): each flips once in the whole show.\n"
           "inline constexpr int8_t RingEventCount = " +
           std::to_string(s.ringFlips.size()) + ";\n";
    // C++ has no arrays of length zero, so a show without flips declares one element while
    // RingEventCount stays 0. ringRecords picks the size by the same rule, and the two must change
    // together.
    const std::string slots = s.ringFlips.empty() ? "1" : "RingEventCount";
    out += "extern const SongPos RingEvents[" + slots + "]; // (order, row)\n";
    out += "extern uint8_t RingEventsFired[" + slots + "];\n";
    return out;
}

// The length written leaves out the terminator: 3 entries give ShowScriptLength 3 and an array of
// 4. Code that walks the script can stop either at the count or at the entry with no kind.
std::string scriptHeader(const ShowSource& s) {
    return "// The show script: " + std::to_string(s.script.size()) +
           " entries and a terminator (an entry with no kind). Table order is both the\n"
           "// init order and the drawing order.\n" +
           written("script.txt") +
           "#pragma once\n\n"
           "#include \"runtime/ShowTypes.h\"\n\n"
           "inline constexpr int ShowScriptLength = " +
           std::to_string(s.script.size()) +
           ";\n"
           "extern const ScriptEntry ShowScript[ShowScriptLength + 1];\n\n"
           "// A readable name of an entry: its scene's kind (\"blobs\"), or its params record where the "
           "kind has\n"
           "// several (\"rings-1\", \"fade-flash\"); \"\" for the terminator.\n"
           "const char* ShowEntryName(const ScriptEntry& entry);\n";
}

// Writes one table row for each entry in source order, then the terminator. No sorting may happen
// here, since the position in the table decides both init and drawing order.
std::string scriptSource(const ShowSource& s) {
    std::string out =
        "// The show script: which scene draws, from which song position to which (both inclusive), with\n"
        "// which params record. Positions are order, row.\n" +
        written("script.txt") +
        "#include \"data/ShowScript.h\"\n\n"
        "#include \"data/ShowRecords.h\"\n" +
        kindIncludes(false) +
        "\n"
        "// clang-format off\n"
        "const ScriptEntry ShowScript[ShowScriptLength + 1] = {\n"
        "    //  kind             start    end      params            no.\n";
    // A finished row has to fit in 159 characters, because snprintf cuts a longer one and its line
    // break would go with it.
    char line[160];
    // The loop runs one step past the last entry to write the terminator. On that step e is null,
    // and each use of it below sits behind last.
    for (size_t i = 0; i <= s.script.size(); ++i) {
        const bool last        = i == s.script.size();
        const ScriptSource* e  = last ? nullptr : &s.script[i];
        // The lookup result is used without a null test. This relies on ReadScriptFile having
        // refused any kind that FindShowKind doesn't know.
        const std::string kind = last ? "nullptr," : std::string("&") + FindShowKind(e->kind)->cppName + ",";
        const std::string params = last || e->record.empty() ? "nullptr" : "&" + ShowCppName(e->record);
        const SongPos start = last ? SongPos{} : e->start, end = last ? SongPos{} : e->end;
        // Numbers count from 1, as do the entry numbers in ReadScriptFile's messages. The blank
        // before 1 to 9 lines them up with two-digit numbers.
        const std::string number = last ? "terminator" : (i + 1 < 10 ? " " : "") + std::to_string(i + 1);
        // The widths are minimums, so a long name pushes the rest of its row to the right and is
        // not cut. A span from order 4, row 0 to order 5, row 63 fills the number columns with 4,
        // 0, 5, 63, each right-aligned.
        std::snprintf(line, sizeof line, "    {%-15s%3d,%3d,%4d,%3d,  %-11s},  // %s\n", kind.c_str(),
                      start.order, start.row, end.order, end.row, params.c_str(), number.c_str());
        out += line;
    }
    return out + "};\n// clang-format on\n";
}

// The name the tools show for an entry of a record: the record's own when it begins with the kind's
// name, else the kind's name before it.
std::string entryName(const std::string& kind, const std::string& record) {
    // rfind with position 0 can match only at the very start, which makes it a prefix test. For
    // kind fade, record flash becomes fade-flash and fade-out stays as it is. The dash is part of
    // the prefix, so a record called fader becomes fade-fader.
    return record.rfind(kind + "-", 0) == 0 ? record : kind + "-" + record;
}

// Writes two tables and the function that searches them: one from a kind's address to its name,
// the other from a record's address to its name. The addresses are compared as pointers, so an
// entry is recognised only by the very objects named in the script table.
std::string entryNames(const ShowSource& s) {
    std::string out =
        "// Readable names of the show script's entries, for the people working on the show: the scene's "
        "kind,\n"
        "// and the params record where the kind has several (\"rings-1\", \"mesh-7\", \"fade-flash\").\n" +
        written("*.txt") +
        "#include \"data/ShowRecords.h\"\n"
        "#include \"data/ShowScript.h\"\n" +
        kindIncludes(false) +
        "\n"
        "namespace {\n\n"
        "struct KindName {\n"
        "    const SceneKind* kind;\n"
        "    const char* name;\n"
        "};\n\n"
        "struct RecordName {\n"
        "    const void* record;\n"
        "    const char* name;\n"
        "};\n\n"
        "// clang-format off\n"
        "const KindName KindNames[] = {\n";
    std::vector<Cells> kinds;
    size_t count            = 0;
    const ShowKindName* all = ShowKindNames(count);
    for (size_t i = 0; i < count; ++i)
        kinds.push_back({std::string("{&") + all[i].cppName + ",", std::string("\"") + all[i].name + "\"},"});
    out += aligned(kinds, "    ") + "};\n\nconst RecordName RecordNames[] = {\n";
    std::vector<Cells> records;
    // A lone record can simply be left out. The written ShowEntryName then finds no match for its
    // params and falls through to the table of kinds.
    const auto add = [&](const char* kind, const std::vector<std::string>& names) {
        if (names.size() < 2)
            return; // a kind with one record goes by the kind's name
        for (const std::string& n : names)
            records.push_back({"{&" + ShowCppName(n) + ",", "\"" + entryName(kind, n) + "\"},"});
    };
    add(RecordKindName(RecordKind::Ring), namesOf(s.rings));
    add(RecordKindName(RecordKind::Mesh), namesOf(s.meshes));
    add(RecordKindName(RecordKind::Word), namesOf(s.words));
    add(RecordKindName(RecordKind::Fade), namesOf(s.fades));
    add(RecordKindName(RecordKind::Crawler), namesOf(s.crawlers));
    // An array that takes its size from its initialiser needs at least one element. This filler
    // row can't match, because the written function searches the records only when params is not
    // null.
    if (records.empty())
        records.push_back({"{nullptr,", "\"\"},"});
    // The written function tries the record before the kind; the other way round, every entry
    // would get its kind's plain name and the records' names would never show. The terminator has
    // neither params nor a kind in the table, so it ends at the empty string.
    out += aligned(records, "    ") + "};\n"
                                      "// clang-format on\n\n"
                                      "} // namespace\n\n"
                                      "const char* ShowEntryName(const ScriptEntry& entry) {\n"
                                      "    if (entry.params != nullptr) {\n"
                                      "        for (const RecordName& r : RecordNames) {\n"
                                      "            if (r.record == entry.params) {\n"
                                      "                return r.name;\n"
                                      "            }\n"
                                      "        }\n"
                                      "    }\n"
                                      "    for (const KindName& k : KindNames) {\n"
                                      "        if (k.kind == entry.kind) {\n"
                                      "            return k.name;\n"
                                      "        }\n"
                                      "    }\n"
                                      "    return \"\";\n"
                                      "}\n";
    return out;
}

// Only the period comes from the source. The two zeros before it are the timer's starting state.
std::string crawlerRecords(const ShowSource& s) {
    std::string out = "// The crawler records: the wipe timer and its period. Entries that share a record "
                      "share its timer.\n" +
                      written("crawlers.txt") + "#include \"data/ShowRecords.h\"\n";
    if (s.crawlers.empty())
        return out;
    // The slashes and two empty cells stand over the type, the name and the equals sign, so
    // aligned puts each heading above its values and the row still reads as a comment.
    std::vector<Cells> rows = {{"//", "", "", "elapsed", "lastSeconds", "period"}};
    for (const CrawlerSource& c : s.crawlers)
        rows.push_back({"CrawlerParams", ShowCppName(c.name), "=", "{0,", "0,", CppFloat(c.period) + "};"});
    return out + "\n// clang-format off\n" + aligned(rows) + "// clang-format on\n";
}

// The colour's name is looked up here and its four numbers are written into each record, so a
// change to a named colour reaches the fades only when the files are written again.
std::string fadeRecords(const ShowSource& s) {
    std::string out =
        "// The fade records: a colour laid over the frame, covering or uncovering it over a fixed time.\n" +
        written("fades.txt") + "#include \"data/ShowRecords.h\"\n";
    if (s.fades.empty())
        return out;
    std::vector<Cells> rows = {{"//", "", "", "color (red, green, blue, alpha)", "duration", "rising",
                                "running", "startSeconds", "owner"}};
    // After the source's colour, duration and direction come the members that change while the
    // show runs, written as not running, start 0 and no owner.
    for (const FadeSource& f : s.fades)
        rows.push_back({"FadeParams", ShowCppName(f.name), "=",
                        "{" + colour(ShowColourOf(s, f.colour)) + ",", CppFloat(f.duration) + ",",
                        f.rising ? "1," : "0,", "0,", "0.0,", "nullptr};"});
    return out + "\n// clang-format off\n" + aligned(rows) + "// clang-format on\n";
}

// An empty ring list doesn't end this function early as it does for the other records.
// ShowRecords.h declares the event arrays in any case, so they must be defined here even when no
// ring exists.
std::string ringRecords(const ShowSource& s) {
    std::string out =
        "// The ring records. All of them flip at the same events and share one array of fired flags,\n"
        "// so an event fires once in the whole show, for whichever ring entry meets it first.\n" +
        written("rings.txt") + "#include \"data/ShowRecords.h\"\n\n// clang-format off\n";
    // The single zero position only fills the array. It is not an event, as RingEventCount is 0.
    // The const array is visible to other files because the included header has already declared
    // it extern.
    if (s.ringFlips.empty()) {
        out += "const SongPos RingEvents[1] = {{0, 0}}; // none: RingEventCount is 0\n";
    } else {
        out += "const SongPos RingEvents[RingEventCount] = {\n    // order  row\n";
        char line[64];
        for (const SongPos& p : s.ringFlips) {
            std::snprintf(line, sizeof line, "    {%3d,     %2d },\n", p.order, p.row);
            out += line;
        }
        out += "};\n";
    }
    // The size follows the same rule as in recordsHeader, and the empty braces start every flag at
    // 0.
    out += std::string("\nuint8_t RingEventsFired[") + (s.ringFlips.empty() ? "1" : "RingEventCount") +
           "] = {};\n";
    if (!s.rings.empty()) {
        // The headings are two cells shorter than the record rows. The events heading stands over
        // the count, and the two array names after it have no heading of their own.
        std::vector<Cells> rows = {{"//", "", "", "alpha", "angle", "rings", "first", "step", "phase",
                                    "outer", "inner", "spin", "events"}};
        // The last three cells are the same in each row; through them all ring records point to
        // one list of events and one set of fired flags.
        for (const RingSource& r : s.rings)
            rows.push_back({"RingParams", ShowCppName(r.name), "=", "{" + CppFloat(r.alpha) + ",",
                            CppFloat(r.angle) + ",", CppFloat(r.ringCount) + ",",
                            CppFloat(r.shapesFirst) + ",", CppFloat(r.shapesStep) + ",",
                            CppFloat(r.phaseStep) + ",", CppFloat(r.outerRadius) + ",",
                            CppFloat(r.innerRadius) + ",", CppFloat(r.spinRate) + ",", "RingEventCount,",
                            "RingEvents,", "RingEventsFired};"});
        out += "\n" + aligned(rows);
    }
    return out + "// clang-format on\n";
}

// The output is built in the order C++ needs: includes, the mesh assets, the helper that fills a
// record, then the table that calls it with those assets.
std::string meshRecords(const ShowSource& s) {
    std::string out =
        "// The mesh records as the show starts: a built-in mesh in one flat translucent colour under its "
        "own\n"
        "// perspective and transform, every value drifting by its rate a second. Indices are 8-bit.\n" +
        written("meshes.txt");
    // Collects the meshes that records really name, so that the written file includes and declares
    // no others. A mesh used by several records appears once.
    std::set<std::string> used;
    for (const MeshSource& m : s.meshes)
        used.insert(m.mesh);
    size_t count            = 0;
    const ShowMeshName* all = ShowMeshNames(count);
    for (size_t i = 0; i < count; ++i)
        if (used.count(all[i].name))
            out += std::string("#include \"") + all[i].header + "\"\n";
    out += "#include \"data/ShowRecords.h\"\n";
    // With no records, the assets and the helper would have nothing to serve, so the file ends
    // after its includes.
    if (s.meshes.empty())
        return out;
    out += "\nnamespace {\n\n"
           "struct MeshAsset {\n"
           "    const Point3* vertices;\n"
           "    const uint8_t* indices;\n"
           "    uint16_t vertexCount;\n"
           "    uint16_t triangleCount;\n"
           "};\n\n";
    // cppAsset supplies the text between the braces, which must list vertices, indices, vertex
    // count and triangle count in the order of the MeshAsset struct above.
    for (size_t i = 0; i < count; ++i)
        if (used.count(all[i].name))
            out += std::string("constexpr MeshAsset ") + all[i].cppName + " = {" + all[i].cppAsset + "};\n";
    // The helper's parameters are matched by position with the cells pushed below, so a new or
    // moved parameter needs the same change in the signature, the headings and the row. Several
    // neighbours are plain floats, and swapping two of them would still compile.
    out += "\n"
           "// One record from its table row; the last frame's seconds start at 0.\n"
           "constexpr MeshParams meshRecord(const MeshAsset& mesh, float fieldOfView, float nearDistance,\n"
           "                                float farDistance, Point3 position, Point3 positionRate, Point3 "
           "rotation,\n"
           "                                Point3 rotationRate, Point3 scale, Color4 color, uint8_t "
           "noCulling,\n"
           "                                float fieldOfViewRate, float nearRate, float farRate, Point3 "
           "scaleRate,\n"
           "                                uint8_t depthTest, uint8_t blend) {\n"
           "    MeshParams p      = {};\n"
           "    p.vertices        = mesh.vertices;\n"
           "    p.indices         = mesh.indices;\n"
           "    p.vertexCount     = mesh.vertexCount;\n"
           "    p.triangleCount   = mesh.triangleCount;\n"
           "    p.fieldOfView     = fieldOfView;\n"
           "    p.fieldOfViewRate = fieldOfViewRate;\n"
           "    p.nearDistance    = nearDistance;\n"
           "    p.nearRate        = nearRate;\n"
           "    p.farDistance     = farDistance;\n"
           "    p.farRate         = farRate;\n"
           "    p.positionX       = position.x;\n"
           "    p.positionY       = position.y;\n"
           "    p.positionZ       = position.z;\n"
           "    p.positionRateX   = positionRate.x;\n"
           "    p.positionRateZ   = positionRate.z;\n"
           "    p.positionRateY   = positionRate.y;\n"
           "    p.rotationX       = rotation.x;\n"
           "    p.rotationY       = rotation.y;\n"
           "    p.rotationZ       = rotation.z;\n"
           "    p.rotationRateX   = rotationRate.x;\n"
           "    p.rotationRateY   = rotationRate.y;\n"
           "    p.rotationRateZ   = rotationRate.z;\n"
           "    p.scaleX          = scale.x;\n"
           "    p.scaleY          = scale.y;\n"
           "    p.scaleZ          = scale.z;\n"
           "    p.scaleRateX      = scaleRate.x;\n"
           "    p.scaleRateY      = scaleRate.y;\n"
           "    p.scaleRateZ      = scaleRate.z;\n"
           "    p.color           = color;\n"
           "    p.depthTest       = depthTest;\n"
           "    p.blend           = blend;\n"
           "    p.noCulling       = noCulling;\n"
           "    p.indexKind       = MeshIndexBytes;\n"
           "    p.lastSeconds     = 0.0;\n"
           "    return p;\n"
           "}\n\n"
           "} // namespace\n\n"
           "// clang-format off\n";
    std::vector<Cells> rows = {{"//",
                                "",
                                "",
                                "mesh",
                                "fov",
                                "near",
                                "far",
                                "position",
                                "position rate",
                                "rotation",
                                "rotation rate",
                                "scale",
                                "colour (r, g, b, a)",
                                "no culling",
                                "fov rate",
                                "near rate",
                                "far rate",
                                "scale rate",
                                "depth",
                                "blend"}};
    // FindShowMesh's result is used without a null test, so each record must name a known mesh.
    // The source says whether culling is on while the record says whether it is off, so culling
    // becomes 0 and no culling becomes 1.
    for (const MeshSource& m : s.meshes)
        rows.push_back({"MeshParams",
                        ShowCppName(m.name),
                        "=",
                        std::string("meshRecord(") + FindShowMesh(m.mesh)->cppName + ",",
                        CppFloat(m.fieldOfView) + ",",
                        CppFloat(m.nearDistance) + ",",
                        CppFloat(m.farDistance) + ",",
                        triple(m.position) + ",",
                        triple(m.positionRate) + ",",
                        triple(m.rotation) + ",",
                        triple(m.rotationRate) + ",",
                        triple(m.scale) + ",",
                        colour(ShowColourOf(s, m.colour)) + ",",
                        m.culling ? "0," : "1,",
                        CppFloat(m.fieldOfViewRate) + ",",
                        CppFloat(m.nearRate) + ",",
                        CppFloat(m.farRate) + ",",
                        triple(m.scaleRate) + ",",
                        m.depthTest ? "1," : "0,",
                        m.blend ? "1);" : "0);"});
    return out + aligned(rows) + "// clang-format on\n";
}

// Word records point to shared colours, texts and windows instead of holding copies, so those must
// be written before the table that takes their names.
std::string wordRecords(const ShowSource& s) {
    std::string out =
        "// The word records: still lines, waving lines and lines scrolling through shared windows.\n" +
        written("words.txt") +
        "#include \"data/ShowRecords.h\"\n"
        "#include \"data/ShowTexts.h\"\n"
        "#include \"geometry/Point3.h\"\n";
    if (s.words.empty())
        return out;
    out += "\nnamespace {\n\n// The lines' colours.\n// clang-format off\n";
    // Only colours that some word record names become constants, in the order of the source's
    // colour list. Two records with the same colour point to one constant.
    std::vector<Cells> colours = {{"//", "", "", "red", "green", "blue", "alpha"}};
    for (const ShowColour& c : s.colours) {
        bool used = false;
        for (const WordSource& w : s.words)
            used = used || w.colour == c.name;
        if (used)
            colours.push_back({"constexpr Color4", ShowCppName(c.name) + "Colour", "=",
                               "{" + CppFloat(c.value.red) + ",", CppFloat(c.value.green) + ",",
                               CppFloat(c.value.blue) + ",", CppFloat(c.value.alpha) + "};"});
    }
    out += aligned(colours) + "// clang-format on\n";
    // Each window as wide as the most cells a record of it draws.
    std::vector<std::pair<std::string, int>> windows;
    // Two records that name one window with 20 and 32 cells give a single window of 32. A list is
    // used so that windows come out in the order of their first use.
    for (const WordSource& w : s.words) {
        // This marker says that the record draws straight from its text, so no buffer is needed.
        if (w.window == WordWindowText)
            continue;
        bool found = false;
        // The binding is a reference, so the larger width is stored in the list itself and not in
        // a copy.
        for (auto& [name, cells] : windows)
            if (name == w.window) {
                cells = std::max(cells, static_cast<int>(w.glyphCount));
                found = true;
            }
        if (!found)
            windows.push_back({w.window, w.glyphCount});
    }
    if (!windows.empty()) {
        out +=
            "\n// The windows of the scrolling lines, all zero at start; the records naming one share it.\n";
        // The array's name is built with the same call and ending as in the record rows below, and
        // the two must stay alike for the written file to compile.
        for (const auto& [name, cells] : windows)
            out += "char " + ShowCppName(name, true) + "Window[" + std::to_string(cells) + "];\n";
    }
    // As with the meshes, arguments are matched by position. The glyph count arrives as a uint8_t,
    // so a record can have at most 255 cells.
    out += "\n"
           "// One record from its table row; the run state (tape length, offset, last seconds, phase and\n"
           "// position) starts at 0 and init sets the tape length.\n"
           "constexpr WordParams wordRecord(char* text, uint8_t glyphCount, float phaseRate, float "
           "waveFrequency,\n"
           "                                float waveHeight, float waveDepth, float scrollSpeed, float "
           "spacing,\n"
           "                                float scale, char* window, Point3 cameraRotation, Point3 "
           "cameraOffset,\n"
           "                                const Color4* color, uint8_t depthTest) {\n"
           "    WordParams p      = {};\n"
           "    p.text            = text;\n"
           "    p.glyphCount      = glyphCount;\n"
           "    p.phaseRate       = phaseRate;\n"
           "    p.waveFrequency   = waveFrequency;\n"
           "    p.waveHeight      = waveHeight;\n"
           "    p.waveDepth       = waveDepth;\n"
           "    p.scrollSpeed     = scrollSpeed;\n"
           "    p.spacing         = spacing;\n"
           "    p.scale           = scale;\n"
           "    p.window          = window;\n"
           "    p.cameraRotationX = cameraRotation.x;\n"
           "    p.cameraRotationY = cameraRotation.y;\n"
           "    p.cameraRotationZ = cameraRotation.z;\n"
           "    p.cameraOffsetX   = cameraOffset.x;\n"
           "    p.cameraOffsetY   = cameraOffset.y;\n"
           "    p.cameraOffsetZ   = cameraOffset.z;\n"
           "    p.color           = color;\n"
           "    p.depthTest       = depthTest;\n"
           "    return p;\n"
           "}\n\n"
           "} // namespace\n\n"
           "// clang-format off\n";
    // The heading depth appears twice: the first is the wave's depth, the last is the depth test
    // switch.
    std::vector<Cells> rows = {{"//", "", "", "text", "cells", "phase", "freq", "height", "depth", "scroll",
                                "space", "scale", "window", "camera rotation", "camera offset", "colour",
                                "depth"}};
    for (const WordSource& w : s.words) {
        // This is the C++ name of the text, not its characters. The text must be known to
        // FindShowText, as the result is used without a null test.
        const std::string text   = FindShowText(w.text)->cppName;
        // A record without a window of its own gets its text's name for both arguments, so text
        // and window point to the same characters.
        const std::string window = w.window == WordWindowText ? text : ShowCppName(w.window, true) + "Window";
        rows.push_back({"WordParams", ShowCppName(w.name), "=", "wordRecord(" + text + ",",
                        std::to_string(w.glyphCount) + ",", CppFloat(w.phaseRate) + ",",
                        CppFloat(w.waveFrequency) + ",", CppFloat(w.waveHeight) + ",",
                        CppFloat(w.waveDepth) + ",", CppFloat(w.scrollSpeed) + ",", CppFloat(w.spacing) + ",",
                        CppFloat(w.scale) + ",", window + ",", triple(w.cameraRotation) + ",",
                        triple(w.cameraOffset) + ",", "&" + ShowCppName(w.colour) + "Colour,",
                        w.depthTest ? "1);" : "0);"});
    }
    return out + aligned(rows) + "// clang-format on\n";
}

} // namespace

// Gives the shortest literal that reads back as exactly the same float, so writing and compiling
// the tables loses nothing. The value must be finite, since infinity and NaN have no literal.
std::string CppFloat(float value) {
    // Minus zero compares equal to zero, so the sign bit has to be asked for. It needs the float
    // form, because -0 would be an integer and lose its sign.
    if (value == 0.0f)
        return std::signbit(value) ? "-0.0f" : "0";
    // Whole numbers go out as plain integers, 3.0 as 3. Below 1e7 a float holds every integer
    // exactly, so such a literal may stand inside braces for a float without counting as a
    // narrowing conversion.
    if (value == std::trunc(value) && std::fabs(value) < 1e7f) {
        char whole[32];
        std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(value));
        return whole;
    }
    char text[32];
    // Tries more digits until the text reads back as the same value; 9 are enough for any float.
    // 0.1f stops at one digit as 0.1, while a third needs eight, 0.33333334.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value)
            break;
    }
    std::string out = text;
    // The suffix f is not allowed on an integer literal. 12345678 is too large for the branch
    // above and prints without point or exponent, so it becomes 12345678.0f, while 1e+07 already
    // has its exponent and takes only the f.
    if (out.find_first_of(".e") == std::string::npos)
        out += ".0";
    return out + "f";
}

// Returns each file's name with its full text and writes nothing to disk. All of them must come
// from one and the same source, as the headers' counts and names have to agree with the
// definitions. The source's references to kinds, meshes and texts must already be valid, since the
// builders don't test their lookups.
std::vector<ShowCppFile> WriteShowCpp(const ShowSource& source) {
    return {
        {"ShowScript.h", scriptHeader(source)},        {"ShowScript.cpp", scriptSource(source)},
        {"ShowRecords.h", recordsHeader(source)},      {"ShowEntryNames.cpp", entryNames(source)},
        {"CrawlerRecord.cpp", crawlerRecords(source)}, {"FadeRecords.cpp", fadeRecords(source)},
        {"RingRecords.cpp", ringRecords(source)},      {"MeshRecords.cpp", meshRecords(source)},
        {"WordRecords.cpp", wordRecords(source)},
    };
}
