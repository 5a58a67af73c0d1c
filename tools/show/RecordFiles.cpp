// Readers of the show source's colour file and its five files of params records: each row through
// the columns of its file's header, in order, then any KEY=VALUE settings the file allows.
#include "tools/show/ShowSourceFiles.h"
#include "tools/show/ShowSourceText.h"

namespace {

// Parses the colour file and the record files into the lists of a ShowSource, checking every value
// as it is read. The two functions at the end load a file's lines and hand each one to a ShowRow,
// whose calls take the words in order, so the order of the calls is the column order. A reader
// returns false at the first word that doesn't fit and adds its record only once the whole row has
// passed. The checks across columns and against the known meshes and texts come after that, and
// LoadedShow::load relies on them. Records from earlier rows stay in the source when a later row
// fails.
constexpr NumberRange Unit        = {0, 1};
constexpr NumberRange AtLeastZero = {0, 1e9};
constexpr NumberRange AboveZero   = {0, 1e9, true};
constexpr NumberRange Seconds     = {0, 3600, true};
constexpr NumberRange FieldOfView = {0, 180, true, true};
// The upper bound also limits the loop in readRing that walks through the rings.
constexpr NumberRange RingCount   = {1, 100};
constexpr NumberRange ShapesFirst = {1, 1000};
// A negative step is allowed, so first and step can each be in range and still not fit together;
// readRing checks them as a pair.
constexpr NumberRange ShapesStep  = {-1000, 1000};

// The chain stops at the first failing call, so the columns after it are not read. The end check
// comes last, so that a row with words left over is refused as well.
bool readCrawler(ShowRow& row, ShowSource& source) {
    CrawlerSource c;
    c.place = row.place();
    if (!row.name(c.name) || !row.number("period", c.period, Seconds) || !row.end())
        return false;
    source.crawlers.push_back(c);
    return true;
}

bool readFade(ShowRow& row, ShowSource& source) {
    FadeSource f;
    f.place = row.place();
    // The first word of a choice stands for true, so "cover" makes a rising fade.
    if (!row.name(f.name) || !row.word("colour", f.colour) || !row.number("seconds", f.duration, Seconds) ||
        !row.choice("direction", f.rising, "cover", "uncover") || !row.end())
        return false;
    source.fades.push_back(f);
    return true;
}

// Reads the one line of the ring file that isn't a record. The flips belong to all rings together,
// so a second such line is refused; seen is held by the caller, as it must last from line to line.
bool readFlips(const ShowLine& line, ShowSource& source, bool& seen, std::string& error) {
    if (seen) {
        error = ShowMessage(line.place, "flips is given twice");
        return false;
    }
    seen                  = true;
    source.ringFlipsPlace = line.place;
    // Word 0 is the keyword itself. A line with nothing after it is accepted and leaves the list
    // empty.
    for (size_t i = 1; i < line.words.size(); ++i) {
        SongPos p = {};
        if (!ReadShowPosition(line.words[i], p)) {
            error = ShowMessage(line.place, "flips takes song positions ORDER:ROW (each 0 to 255), not '" +
                                                line.words[i] + "'");
            return false;
        }
        // Compares the parsed numbers rather than the words, so one position spelled in two ways
        // would still count as a duplicate.
        for (const SongPos& q : source.ringFlips)
            if (q.order == p.order && q.row == p.row) {
                error = ShowMessage(line.place, "flips names " + line.words[i] + " twice");
                return false;
            }
        source.ringFlips.push_back(p);
    }
    // The ring record holds this count as a signed 8-bit number, whose highest value is 127.
    if (source.ringFlips.size() > 127) {
        error = ShowMessage(line.place, "flips holds at most 127 positions");
        return false;
    }
    return true;
}

bool readRing(ShowRow& row, ShowSource& source) {
    RingSource r;
    r.place = row.place();
    if (!row.name(r.name) || !row.number("alpha", r.alpha, Unit) || !row.number("angle", r.angle) ||
        !row.number("rings", r.ringCount, RingCount) || !row.number("first", r.shapesFirst, ShapesFirst) ||
        !row.number("step", r.shapesStep, ShapesStep) || !row.number("phase", r.phaseStep) ||
        !row.number("outer", r.outerRadius, AtLeastZero) ||
        !row.number("inner", r.innerRadius, AtLeastZero) || !row.number("spin", r.spinRate) || !row.end())
        return false;
    // The drawing divides a turn by each ring's count of shapes and draws the whole ones.
    float shapes = r.shapesFirst;
    // Walks the rings as first, first + step and so on. First 10 and step -3 give 10, 7, 4, 1,
    // which is fine for 4 rings; a fifth would have -2 and the row fails.
    for (float k = 0.0f; k < r.ringCount; k += 1.0f, shapes += r.shapesStep)
        if (shapes < 1.0f)
            return row.fail("a ring would hold no shape (first plus step a ring falls below 1)");
    source.rings.push_back(r);
    return true;
}

// Called once the key has been taken from the row, to read its value into the field it names. A
// setting that isn't given keeps the default of MeshSource.
bool readMeshSetting(ShowRow& row, MeshSource& m, const std::string& key) {
    if (key == "fov-rate")
        return row.number("fov-rate", m.fieldOfViewRate);
    if (key == "near-rate")
        return row.number("near-rate", m.nearRate);
    if (key == "far-rate")
        return row.number("far-rate", m.farRate);
    if (key == "scale-rate")
        return row.triple("scale-rate", m.scaleRate);
    if (key == "depth")
        return row.choice("depth", m.depthTest, "on", "off");
    if (key == "blend")
        return row.choice("blend", m.blend, "on", "off");
    return row.fail("unknown setting '" + key +
                    "' (the settings are fov-rate, near-rate, far-rate, scale-rate, depth and blend)");
}

bool readMesh(ShowRow& row, ShowSource& source) {
    MeshSource m;
    m.place     = row.place();
    // The column is worded the other way round from the field: "none" sets noCull, which is then
    // negated into culling.
    bool noCull = false;
    if (!row.name(m.name) || !row.word("mesh", m.mesh) || !row.number("fov", m.fieldOfView, FieldOfView) ||
        !row.number("near", m.nearDistance, AboveZero) || !row.number("far", m.farDistance, AboveZero) ||
        !row.triple("position", m.position) || !row.triple("position-rate", m.positionRate) ||
        !row.triple("rotation", m.rotation) || !row.triple("rotation-rate", m.rotationRate) ||
        !row.triple("scale", m.scale, AnyNumber, true) || !row.word("colour", m.colour) ||
        !row.choice("culling", noCull, "none", "back"))
        return false;
    m.culling = !noCull;
    std::string key;
    // The settings are optional and may come in any order, but only after the fixed columns.
    while (row.more())
        if (!row.setting(key) || !readMeshSetting(row, m, key))
            return false;
    if (!row.end())
        return false;
    // An unknown name has to stop here, because the loader uses the mesh it looks up without a
    // null test.
    if (!FindShowMesh(m.mesh))
        return row.fail("no mesh is called '" + m.mesh + "' (the meshes are " + ShowMeshList() + ")");
    // Equal distances are refused too. Written as a negation, the test would also catch a NaN, for
    // which every comparison is false.
    if (!(m.farDistance > m.nearDistance))
        return row.fail("far must lie beyond near");
    source.meshes.push_back(m);
    return true;
}

bool readWord(ShowRow& row, ShowSource& source) {
    WordSource w;
    w.place       = row.place();
    // Read into a wide integer first and narrowed to the record's 8 bits below; the range of 1 to
    // 255 makes that lossless.
    int32_t cells = 0;
    if (!row.name(w.name) || !row.word("text", w.text) || !row.whole("cells", cells, 1, 255) ||
        !row.number("phase", w.phaseRate) || !row.number("freq", w.waveFrequency) ||
        !row.number("height", w.waveHeight) || !row.number("depth", w.waveDepth) ||
        !row.number("scroll", w.scrollSpeed, AtLeastZero) || !row.number("space", w.spacing, AboveZero) ||
        !row.number("scale", w.scale) || !row.word("window", w.window) ||
        !row.triple("camera rotation", w.cameraRotation) || !row.triple("camera offset", w.cameraOffset) ||
        !row.word("colour", w.colour) || !row.choice("depth", w.depthTest, "on", "off") || !row.end())
        return false;
    w.glyphCount             = static_cast<uint8_t>(cells);
    const ShowTextName* text = FindShowText(w.text);
    // As with the mesh name, the loader uses the text it finds without a null test.
    if (text == nullptr)
        return row.fail("no text is labelled '" + w.text + "' (the texts are " + ShowTextList() + ")");
    if (w.window == WordWindowText) {
        // The line reads its cells straight from the text, its NUL the last one it may read.
        const size_t length = std::string(text->text).size();
        // A text of 5 characters allows 6 cells, the sixth being its NUL; 7 cells are refused.
        if (static_cast<size_t>(cells) > length + 1)
            return row.fail(std::to_string(cells) + " cells drawn straight from " + w.text +
                            " read past its " + std::to_string(length) +
                            " characters; give the line a window");
        // The column's range already rules out negative speeds, so this refuses every line that
        // moves.
        if (w.scrollSpeed != 0)
            return row.fail(
                "a line drawn straight from its text cannot scroll (it would write over the text); "
                "give it a window");
    } else {
        // A window needs no declaration: the loader creates one for each new name, and lines
        // giving the same name share it. Only the form of the name is checked here.
        if (!IsShowName(w.window))
            return row.fail("window is 'text' or a window's name, not '" + w.window + "'");
    }
    source.words.push_back(w);
    return true;
}

} // namespace

// A colour is the name, four parts and an optional mark. The parts are first read with a wide
// range and held to 0..1 only afterwards, once it is known whether the mark is there.
bool ReadColourFile(const std::string& path, ShowSource& source, std::string& error) {
    std::vector<ShowLine> lines;
    if (!ReadShowLines(path, lines, error))
        return false;
    for (const ShowLine& line : lines) {
        ShowRow row(line, error);
        ShowColour c;
        c.place = line.place;
        if (!row.name(c.name))
            return false;
        if (!row.number("red", c.value.red, AtLeastZero) ||
            !row.number("green", c.value.green, AtLeastZero) ||
            !row.number("blue", c.value.blue, AtLeastZero) ||
            !row.number("alpha", c.value.alpha, AtLeastZero))
            return false;
        if (row.more()) {
            std::string mark;
            // The result isn't needed, as more() has just said that a word is left.
            row.word("mark", mark);
            if (mark != "clamped")
                return row.fail("'" + mark +
                                "' is one word too many (a colour may only be marked 'clamped')");
            c.clamped = true;
        }
        if (!row.end())
            return false;
        // The words of the parts, after the name, in the order of the header.
        const float values[] = {c.value.red, c.value.green, c.value.blue, c.value.alpha};
        // The message quotes the part as written in the file, hence i + 1 to step over the name. A
        // red of 1.5 fails without the mark and passes with it, its value kept unclamped.
        for (size_t i = 0; i < 4; ++i)
            if (values[i] > 1 && !c.clamped)
                return row.fail(
                    std::string(i == 0   ? "red"
                                : i == 1 ? "green"
                                : i == 2 ? "blue"
                                         : "alpha") +
                    " " + line.words[i + 1] +
                    " lies outside 0..1 (mark the colour 'clamped' if the drawing is to clamp it)");
        // Names must be unique, since records refer to colours by name. The earlier line's number
        // goes into the message.
        for (const ShowColour& other : source.colours)
            if (other.name == c.name)
                return row.fail("a colour of this name is given on line " + std::to_string(other.place.line) +
                                " already");
        source.colours.push_back(c);
    }
    return true;
}

// The caller says which kind of record the file holds, and that alone picks the reader; nothing in
// the file is tested for it.
bool ReadRecordFile(RecordKind records, const std::string& path, ShowSource& source, std::string& error) {
    std::vector<ShowLine> lines;
    if (!ReadShowLines(path, lines, error))
        return false;
    bool flipsSeen = false;
    for (const ShowLine& line : lines) {
        // Tested before a ShowRow is made, as this line doesn't follow the columns. In the ring
        // file a row can't therefore begin with a record called "flips"; in the other files the
        // word has no special meaning.
        if (records == RecordKind::Ring && line.words[0] == "flips") {
            if (!readFlips(line, source, flipsSeen, error))
                return false;
            continue;
        }
        ShowRow row(line, error);
        bool ok = false;
        switch (records) {
        case RecordKind::Crawler:
            ok = readCrawler(row, source);
            break;
        case RecordKind::Fade:
            ok = readFade(row, source);
            break;
        case RecordKind::Ring:
            ok = readRing(row, source);
            break;
        case RecordKind::Mesh:
            ok = readMesh(row, source);
            break;
        case RecordKind::Word:
            ok = readWord(row, source);
            break;
        case RecordKind::None:
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}
