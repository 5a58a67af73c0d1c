// The show's texts read from their source and written as NUL-terminated character arrays, each
// checked against the glyph set.
#include "tools/glyphgen/TextsBuilder.h"

#include <map>
#include <sstream>

namespace {

// "WHERE: WHY" in error; false.
bool fail(std::string& error, const std::string& where, const std::string& why) {
    // The constant false result lets a caller set the message and leave in one return statement.
    error = where + ": " + why;
    return false;
}

} // namespace

// Takes one text from each line that is neither empty nor a comment, and adds it to texts without
// clearing what was there. The first bad line ends the reading, with the texts of the lines before
// it already added.
bool ReadShowTexts(const std::string& path, std::vector<ShowText>& texts, std::string& error) {
    std::vector<GlyphSourceLine> lines;
    if (!ReadGlyphSourceLines(path, lines, error))
        return false;
    for (const GlyphSourceLine& source : lines) {
        const std::string& raw   = source.text;
        const std::string& where = source.where;
        if (raw.empty() || raw[0] == '#')
            continue;
        // The text runs from the first quote to the last, and whatever follows the last is
        // ignored. A single quote is found by both searches, so close == open means that the
        // closing one is missing.
        const size_t open = raw.find('"'), close = raw.rfind('"');
        if (open == std::string::npos || close == open)
            return fail(error, where, "expected: LABEL \"text\"");
        // The label is the first word before the opening quote; the stream skips blanks around it.
        std::istringstream label(raw.substr(0, open));
        ShowText text;
        if (!(label >> text.label))
            return fail(error, where, "no label");
        // Leaves out both quotes: in HI "AB" they stand at 3 and 6, so two characters are taken
        // from 4. A pair of quotes with nothing between them gives an empty text, which is
        // accepted.
        text.value = raw.substr(open + 1, close - open - 1);
        texts.push_back(text);
    }
    return true;
}

bool ShowTextsFile(const std::vector<ShowText>& texts, const std::vector<BuiltGlyph>& glyphs,
                   std::string& file, std::string& error) {
    // A code that is looked up but was never entered comes back false, which marks it as having no
    // glyph. Both sides use unsigned char, so characters above 127 match too.
    std::map<unsigned char, bool> drawable;
    for (const BuiltGlyph& g : glyphs)
        drawable[g.code] = true;
    std::ostringstream out;
    out << "// The show's texts, as data/texts/texts.txt gives them; each is a writable NUL-terminated "
           "tape.\n"
           "// Written by tools/glyphgen (qelv-glyphgen data); edit the source, not this file.\n"
           "#include \"data/ShowTexts.h\"\n\n"
           "// clang-format off\n";
    for (const ShowText& t : texts) {
        // A space needs no glyph, so it is let through without a lookup.
        for (char c : t.value)
            if (c != ' ' && !drawable[static_cast<unsigned char>(c)])
                return fail(error, t.label, std::string("the character '") + c + "' has no glyph");
        // The size in the trailing remark leaves out the NUL, so the array itself is one element
        // longer.
        out << "char Text" << t.label << "[] = \"" << t.value << "\"; // " << t.value.size()
            << " characters\n";
    }
    out << "// clang-format on\n";
    // file is set once every text has passed, so a failure leaves the caller's string as it was.
    file = out.str();
    return true;
}
