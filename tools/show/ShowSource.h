// The show's readable source as the tools hold it (data/show/, described in data/show/README.md):
// the script's entries, the named colours and the constant fields of every params record, each
// with the file and line it was read from. ReadShowSource reads and checks a source folder against
// the song the show plays, and reports the first mistake as "FILE:LINE: what".
#pragma once

#include "geometry/Point3.h"
#include "music/SongPos.h"
#include "scenes/Color4.h"

#include <cstdint>
#include <string>
#include <vector>

// Where a thing of the source was written.
struct ShowPlace {
    std::string file;
    int line = 0;
};

struct ShowColour {
    std::string name;
    ShowPlace place;
    Color4 value = {};
    bool clamped = false; // parts above 1 allowed: the drawing clamps them
};

struct CrawlerSource {
    std::string name;
    ShowPlace place;
    float period = 0; // seconds of show time between wipes
};

struct FadeSource {
    std::string name;
    ShowPlace place;
    std::string colour;     // a colour's name
    float duration = 0;     // seconds of one run
    bool rising    = false; // alpha 0 to 1 (covers) rather than 1 to 0
};

struct RingSource {
    std::string name;
    ShowPlace place;
    float alpha       = 0; // 0..1
    float angle       = 0; // the pattern's turn at the start, degrees
    float ringCount   = 0;
    float shapesFirst = 0;
    float shapesStep  = 0;
    float phaseStep   = 0; // radians a ring
    float outerRadius = 0; // view units
    float innerRadius = 0; // view units
    float spinRate    = 0; // degrees a frame
};

struct MeshSource {
    std::string name;
    ShowPlace place;
    std::string mesh;           // a built-in mesh's name
    float fieldOfView     = 0;  // degrees
    float nearDistance    = 0;  // eye units
    float farDistance     = 0;  // eye units
    Point3 position       = {}; // mesh units
    Point3 positionRate   = {}; // mesh units a second
    Point3 rotation       = {}; // degrees
    Point3 rotationRate   = {}; // degrees a second
    Point3 scale          = {}; // eye units a mesh unit
    Point3 scaleRate      = {}; // a second
    float fieldOfViewRate = 0;  // degrees a second
    float nearRate        = 0;  // eye units a second
    float farRate         = 0;  // eye units a second
    std::string colour;         // a colour's name
    bool culling   = true;      // back faces culled
    bool depthTest = false;
    bool blend     = true;
};

struct WordSource {
    std::string name;
    ShowPlace place;
    std::string text;           // a text's label (T1 ...)
    uint8_t glyphCount  = 0;    // cells drawn
    float phaseRate     = 0;    // radians a second
    float waveFrequency = 0;    // radians an eye unit of x
    float waveHeight    = 0;    // eye units
    float waveDepth     = 0;    // eye units
    float scrollSpeed   = 0;    // cells a second
    float spacing       = 0;    // eye units between cells
    float scale         = 0;    // glyph units to eye units
    std::string window;         // WordWindowText, or a shared window's name
    Point3 cameraRotation = {}; // degrees
    Point3 cameraOffset   = {}; // eye units
    std::string colour;         // a colour's name
    bool depthTest = false;
};

// The window a still line names to draw straight from its text.
inline constexpr const char* WordWindowText = "text";

struct ScriptSource {
    ShowPlace place;
    std::string kind;   // a scene kind's name
    SongPos start = {}; // first position drawn
    SongPos end   = {}; // last position drawn
    std::string record; // a record's name, or empty for none
};

struct ShowSource {
    std::string folder;
    std::vector<ScriptSource> script; // in table order
    std::vector<ShowColour> colours;
    std::vector<CrawlerSource> crawlers;
    std::vector<FadeSource> fades;
    std::vector<SongPos> ringFlips; // where every ring record's turning direction flips
    ShowPlace ringFlipsPlace;       // of the flips line
    std::vector<RingSource> rings;
    std::vector<MeshSource> meshes;
    std::vector<WordSource> words;
};

// The song positions a source may name: every order of the list with its pattern's rows and the
// rows the song plays of it (from the row the order before breaks to, up to its own break).
struct SongShape {
    struct Order {
        int32_t rows        = 0;
        int32_t firstPlayed = 0;
        int32_t lastPlayed  = 0;
    };
    std::vector<Order> orders;
};

// The shape of a song image; false with a reason when the image cannot be read.
bool SongShapeOf(const std::vector<uint8_t>& image, SongShape& shape, std::string& error);

// Reads and checks the source folder (script.txt, colours.txt, crawlers.txt, fades.txt,
// rings.txt, meshes.txt, words.txt). On a mistake returns false with error "FILE:LINE: what".
bool ReadShowSource(const std::string& folder, const SongShape& song, ShowSource& source, std::string& error);

// The colour of that name in the source's colours.txt, or null when it has none.
const ShowColour* FindShowColour(const ShowSource& source, const std::string& name);
// Its value, or all 0 when there is none (a source ReadShowSource took names only its own colours).
Color4 ShowColourOf(const ShowSource& source, const std::string& name);

// The source's files, in the order they are read: what a watcher of the folder looks at.
extern const char* const ShowSourceFiles[7];
