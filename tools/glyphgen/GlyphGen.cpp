// qelv-glyphgen: builds the word scene's glyph set from its outlines (data/glyphs/glyphs.txt) and the
// show's texts from data/texts/texts.txt, and writes the embedded files data/GlyphSet.cpp and
// data/ShowTexts.cpp. --check proves the committed files equal what it writes; --sheet draws every
// glyph into a grey-scale picture (PGM) for a person to look at.
#include "data/GlyphSet.h"
#include "tools/common/CommandLine.h"
#include "tools/common/ToolFiles.h"
#include "tools/glyphgen/GlyphSetBuilder.h"
#include "tools/glyphgen/GlyphSheet.h"
#include "tools/glyphgen/TextsBuilder.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The glyphs and the text of both generated files, from the sources under dataDir.
bool build(const std::string& dataDir, std::vector<BuiltGlyph>& glyphs, std::string& glyphFile,
           std::string& textFile, std::string& error) {
    GlyphDesign design;
    std::vector<ShowText> texts;
    const std::string glyphPath = dataDir + "/glyphs/glyphs.txt";
    // Each step runs only when the one before it succeeded, so error holds the message of the
    // first failure. The order matters: BuildGlyphs needs the design just read, and ShowTextsFile
    // needs the built glyphs beside the texts.
    return ReadGlyphDesign(glyphPath, design, error) && BuildGlyphs(glyphPath, design, glyphs, error) &&
           GlyphSetFile(glyphs, glyphFile, error) &&
           ReadShowTexts(dataDir + "/texts/texts.txt", texts, error) &&
           ShowTextsFile(texts, glyphs, textFile, error);
}

// Says "qelv-glyphgen: ERROR" on standard error; false.
bool report(const std::string& error) {
    std::fprintf(stderr, "qelv-glyphgen: %s\n", error.c_str());
    return false;
}

// A successful write skips report(); a failed one prints its message and passes on report()'s
// false, so callers need only turn false into an exit status.
bool writeFile(const std::string& path, const std::string& content) {
    std::string error;
    return WriteOutputFile(path, content, error) || report(error);
}

// True when the committed file equals what its source gives; says so when it differs.
bool sameAsCommitted(const std::string& path, const std::string& content, const char* source) {
    std::string error;
    // The line number is used only for a differing file and error only for an unreadable one,
    // which leaves the switch and is reported below it.
    int line = 0;
    switch (CompareCommittedFile(path, content, line, error)) {
    case CommittedFile::Same:
        return true;
    case CommittedFile::Differs:
        return report(path + " differs from what " + source + " gives, from line " + std::to_string(line) +
                      " on");
    case CommittedFile::Unreadable:
        break;
    }
    return report(error);
}

const char* const Usage =
    "usage: qelv-glyphgen DATA              write DATA/GlyphSet.cpp and DATA/ShowTexts.cpp\n"
    "       qelv-glyphgen --check DATA      prove both files equal what would be written\n"
    "       qelv-glyphgen --sheet DATA PGM  draw every glyph into a grey-scale picture\n"
    "DATA is the project's data folder, holding glyphs/glyphs.txt and texts/texts.txt.\n";

} // namespace

// Exit status is 0 on success and 1 when building, writing or comparing fails; trouble with the
// arguments ends with the status that line.finish() gives.
int main(int argc, char** argv) {
    bool check = false, sheet = false;
    std::vector<std::string> words;
    CommandLine line("qelv-glyphgen", Usage, argc, argv);
    while (line.next()) {
        if (line.is("--check"))
            check = line.flag();
        else if (line.is("--sheet"))
            sheet = line.flag();
        else if (line.positional() && words.size() < 2)
            words.push_back(line.word());
        else
            line.unknown();
    }
    // Which arguments fit together can be judged only after the loop, since options and words may
    // come in any order. A help request or an earlier failure skips these checks.
    if (!line.helpAsked() && !line.failed()) {
        if (check && sheet)
            line.fail("--check and --sheet do not go together");
        else if (words.empty())
            line.fail("the data folder DATA is missing");
        else if (sheet && words.size() < 2)
            line.fail("--sheet needs the picture to write (PGM) after DATA");
        else if (!sheet && words.size() > 1)
            line.fail("unexpected argument " + Quoted(words[1]));
    }
    // Zero or more ends the program here, and only a negative status goes on. Reading words[0]
    // below relies on an empty word list having ended here.
    if (const int status = line.finish(); status >= 0)
        return status;
    const std::string& dataDir = words[0];
    std::vector<BuiltGlyph> glyphs;
    std::string glyphFile, textFile, error;
    // Both files are built in memory before the mode is looked at, so a mistake in either source
    // stops writing, checking and drawing alike before any output.
    if (!build(dataDir, glyphs, glyphFile, textFile, error)) {
        report(error);
        return 1;
    }
    int triangles = 0;
    for (const BuiltGlyph& g : glyphs)
        triangles += static_cast<int>(g.triangles.size());
    const std::string glyphPath = dataDir + "/GlyphSet.cpp", textPath = dataDir + "/ShowTexts.cpp";
    if (sheet) {
        if (!writeFile(words[1], GlyphSheetPicture(glyphs)))
            return 1;
        std::printf("%s: %zu glyphs\n", words[1].c_str(), glyphs.size());
        return 0;
    }
    if (check) {
        // Both comparisons are stored before they are combined. Joining the calls directly with &&
        // would skip the second after a difference in the first, and one run would no longer
        // report both files.
        const bool glyphsSame = sameAsCommitted(glyphPath, glyphFile, "its outlines");
        const bool textsSame  = sameAsCommitted(textPath, textFile, "its source");
        if (glyphsSame && textsSame)
            std::printf("%s and %s equal what their sources give\n", glyphPath.c_str(), textPath.c_str());
        return glyphsSame && textsSame ? 0 : 1;
    }
    // The glyph set goes first, and its failure skips the texts. When only the second write fails,
    // the first has already been done.
    if (!writeFile(glyphPath, glyphFile) || !writeFile(textPath, textFile))
        return 1;
    // The two fixed counts can be printed as results because BuildGlyphs and GlyphSetFile fail
    // when the real totals differ from them.
    std::printf("wrote %s: %d points, %d index words, %zu glyphs, %d triangles\nwrote %s\n",
                glyphPath.c_str(), GlyphVertexCount, GlyphIndexWordCount, glyphs.size(), triangles,
                textPath.c_str());
    return 0;
}
