// qelv-flowergen: builds the flower model from its readable description (data/flower/flower.txt) and
// writes the embedded data file data/FlowerModel.cpp; --check proves a committed file equals what it
// writes, --report prints the model's counts, extents and subdivision depths at threshold 0.01.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "data/FlowerModel.h"
#include "geometry/Subdivide.h"
#include "tools/common/CommandLine.h"
#include "tools/common/ToolFiles.h"

namespace {

constexpr float threshold = 0.009999999776482582f; // the dot flower scene's doubled-area threshold
constexpr double pi       = 3.14159265358979323846;

// The geometry is worked out in double throughout; rounding happens once, when coordinate() writes
// the number.
struct Vec {
    double x, y, z;
};

Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator*(Vec a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
// Right-handed: x cross y gives z. The winding of faces and the outward direction of a petal
// depend on this order of operands.
Vec cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double length(Vec a) {
    return std::sqrt(dot(a, a));
}

struct Face {
    int a, b, c;
};

// One closed piece of the model: its vertices and its faces (indices into the whole model).
struct Piece {
    // The label becomes a comment line above the piece's entries in the data file.
    std::string label;
    int firstVertex;
    int vertexCount;
    int firstFace;
    int faceCount;
};

// Pieces are added one after another, each taking the next run of vertices and faces. dataFile()
// walks the pieces alone, so a vertex or face outside a piece would not be written.
struct Model {
    std::vector<Vec> vertices;
    std::vector<Face> faces;
    std::vector<Piece> pieces;
};

// The columns of a petal line, in the source's order.
struct PetalLine {
    // Filled by position from the source line, so the order of these fields is the file format.
    // The radii are measured from the centre in the x-z plane, the heights along y.
    double azimuthDegrees, baseRadius, baseHeight, tipRadius, tipHeight;
    // The "along" values are fractions of the straight line from base to tip, 0 at the base and 1
    // at the tip; widths, heights and curl are in model units.
    double lowerAlong, lowerHalfWidth, upperAlong, upperHalfWidth;
    double apexAlong, apexHeight, curl, outerApexAlong, outerApexSide;
};

// One cross-section of the leaf tube.
struct LeafSection {
    // The section lies in the plane of constant x, so the leaf's length runs along x. These fields
    // too are filled by position.
    double x, centreY, centreZ, halfWidth, halfThickness, tiltDegrees;
};

// Six times the signed volume enclosed by faces [first, first + count): positive when they wind
// counter-clockwise seen from outside.
double signedVolume6(const Model& model, int first, int count) {
    double sum = 0;
    for (int f = first; f < first + count; ++f) {
        const Face& face = model.faces[f];
        // Each face forms a tetrahedron with the origin, and a . (b x c) is six times its signed
        // volume. Over a closed surface the parts outside cancel, so the origin's place does not
        // matter. The face (1,0,0), (0,1,0), (0,0,1) gives 1, for a volume of 1/6.
        sum += dot(model.vertices[face.a], cross(model.vertices[face.b], model.vertices[face.c]));
    }
    return sum;
}

// Makes the faces of the last piece wind outwards.
void orientLastPiece(Model& model) {
    // Works on the piece pushed last, so it must be called right after the push. It turns all
    // faces of the piece or none, which is enough only because addPetal and addLeaf already wind
    // the faces of a piece consistently with each other.
    const Piece& piece = model.pieces.back();
    if (signedVolume6(model, piece.firstFace, piece.faceCount) < 0) {
        for (int f = piece.firstFace; f < piece.firstFace + piece.faceCount; ++f) {
            std::swap(model.faces[f].b, model.faces[f].c);
        }
    }
}

void addPetal(Model& model, Vec centre, const PetalLine& p) {
    const double phi  = p.azimuthDegrees * pi / 180.0;
    // Azimuth 0 points along +x and 90 degrees along +z. tangent is the level direction at right
    // angles to it, used for the petal's width.
    const Vec radial  = {std::cos(phi), 0, std::sin(phi)};
    const Vec up      = {0, 1, 0};
    const Vec tangent = {-std::sin(phi), 0, std::cos(phi)};
    const Vec base    = centre + radial * p.baseRadius + up * p.baseHeight;
    const Vec tip     = centre + radial * p.tipRadius + up * p.tipHeight;
    // Base and tip must be different points, since the direction between them is found by dividing
    // by their distance.
    const double span = length(tip - base);
    const Vec along   = (tip - base) * (1.0 / span);
    // The third axis of the petal's own frame. For a petal standing upright it points away from
    // the flower's centre; for one lying flat it points down. The division takes out rounding
    // error, as along and tangent are already unit vectors at right angles.
    const Vec outward = cross(along, tangent) * (1.0 / length(cross(along, tangent)));
    // A point at fraction s of the length, w across, n off the plane (plus the curl).
    auto at = [&](double s, double w, double n) {
        // The curl grows with the square of s: nothing at the base, a quarter of it halfway and
        // all of it at the tip. With a curl the tip vertex therefore lies off the point tip by
        // that amount.
        return base + along * (s * span) + tangent * w + outward * (n + p.curl * s * s);
    };

    const int first     = static_cast<int>(model.vertices.size());
    const int firstFace = static_cast<int>(model.faces.size());
    // The order of these eight vertices carries the faces below: the outer apex at first, the six
    // rim points in a ring from first + 1 to first + 6, the inner apex at first + 7. The rim runs
    // up one side to the tip and back down the other.
    model.vertices.push_back(at(p.outerApexAlong, p.outerApexSide, p.apexHeight)); // outer apex
    model.vertices.push_back(at(0, 0, 0));                                         // base point
    model.vertices.push_back(at(p.lowerAlong, p.lowerHalfWidth, 0));
    model.vertices.push_back(at(p.upperAlong, p.upperHalfWidth, 0));
    model.vertices.push_back(at(1, 0, 0)); // tip
    model.vertices.push_back(at(p.upperAlong, -p.upperHalfWidth, 0));
    model.vertices.push_back(at(p.lowerAlong, -p.lowerHalfWidth, 0));
    model.vertices.push_back(at(p.apexAlong, 0, -p.apexHeight)); // inner apex
    for (int i = 0; i < 6; ++i) {
        const int rim     = first + 1 + i;
        // The remainder closes the ring: for i = 5 the rim point is first + 6 and the next is
        // first + 1 again.
        const int rimNext = first + 1 + (i + 1) % 6;
        model.faces.push_back({first, rim, rimNext});
        // The inner triangle uses the rim edge in the opposite direction to the outer one, as two
        // neighbours on a closed surface must; the signed volume relies on it.
        model.faces.push_back({first + 7, rimNext, rim});
    }
    char label[64];
    // The number counts pieces of every kind made so far, so it is the petal's own number only
    // while no leaf comes before it.
    std::snprintf(label, sizeof label, "petal %d (azimuth %g degrees)",
                  static_cast<int>(model.pieces.size()) + 1, p.azimuthDegrees);
    // Eight vertices as pushed above, and twelve faces: two for each of the six rim edges.
    model.pieces.push_back({label, first, 8, firstFace, 12});
    orientLastPiece(model);
}

// Builds a closed tube with four sides: a tip, a ring of four vertices for each section, and a far
// tip. n sections make 4n + 2 vertices and 8n faces, so six give 26 and 48. There must be at least
// one section; buildModel() asks for two.
void addLeaf(Model& model, Vec rootTip, const std::vector<LeafSection>& sections, Vec farTip) {
    const int first     = static_cast<int>(model.vertices.size());
    const int firstFace = static_cast<int>(model.faces.size());
    const int n         = static_cast<int>(sections.size());
    model.vertices.push_back(rootTip);
    for (const LeafSection& s : sections) {
        // The section turned about the leaf's length by its tilt, lifting its +z side.
        const double tilt = s.tiltDegrees * pi / 180.0;
        const Vec centre  = {s.x, s.centreY, s.centreZ};
        // With no tilt, across is +z and up is +y. The two stay at right angles for every tilt, so
        // the section keeps its shape while it turns.
        const Vec across  = {0, std::sin(tilt), std::cos(tilt)};  // along the width
        const Vec up      = {0, std::cos(tilt), -std::sin(tilt)}; // along the thickness
        // The four points go round the ring in this order, and each ring starts on its top. That
        // lets the loops below join point j of one ring to point j of the next.
        model.vertices.push_back(centre + up * s.halfThickness);  // top
        model.vertices.push_back(centre + across * s.halfWidth);  // side towards +z
        model.vertices.push_back(centre - up * s.halfThickness);  // bottom
        model.vertices.push_back(centre - across * s.halfWidth);  // side towards -z
    }
    model.vertices.push_back(farTip);
    // The far tip comes after the root tip and 4n ring vertices: with six sections it is first +
    // 25.
    const int last = first + 1 + 4 * n;
    // A fan of four triangles closes the root end.
    for (int j = 0; j < 4; ++j) {
        model.faces.push_back({first, first + 1 + j, first + 1 + (j + 1) % 4});
    }
    for (int s = 0; s + 1 < n; ++s) {
        // a and b are the first vertices of two neighbouring rings, four apart.
        const int a = first + 1 + 4 * s;
        const int b = a + 4;
        for (int j = 0; j < 4; ++j) {
            const int k = (j + 1) % 4;
            // Each side of the tube between two rings is a quadrilateral, cut along the line from
            // a + j to b + k. Both halves run the same way round, matching the fan at the root.
            model.faces.push_back({a + j, b + j, b + k});
            model.faces.push_back({a + j, b + k, a + k});
        }
    }
    const int a = first + 1 + 4 * (n - 1);
    for (int j = 0; j < 4; ++j) {
        // The ring points are taken in reverse compared with the root fan, because this end faces
        // the other way; in the same order the winding would clash with the last side faces.
        model.faces.push_back({last, a + (j + 1) % 4, a + j});
    }
    model.pieces.push_back(
        {"leaf", first, last - first + 1, firstFace, static_cast<int>(model.faces.size()) - firstFace});
    orientLastPiece(model);
}

// The result is false in every case, so a caller can report and leave in one statement.
bool fail(const char* what, int lineNumber) {
    std::fprintf(stderr, "qelv-flowergen: line %d: %s\n", lineNumber, what);
    return false;
}

// Reads the description and builds the model; reports the first fault and returns false on one.
bool buildModel(const std::string& path, Model& model) {
    std::string source, error;
    if (!ReadInputFile(path, source, error)) {
        std::fprintf(stderr, "qelv-flowergen: %s\n", error.c_str());
        return false;
    }
    std::istringstream in(source);
    Vec centre      = {0, 0, 0};
    bool haveCentre = false;
    bool inLeaf     = false;
    Vec rootTip     = {0, 0, 0};
    std::vector<LeafSection> sections;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // A '#' starts a comment anywhere in a line, and a line with nothing else left is skipped
        // below. lineNumber has counted it already, so messages name the line as an editor shows
        // it.
        const size_t hash = line.find('#');
        if (hash != std::string::npos) {
            line.erase(hash);
        }
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword)) {
            continue;
        }
        std::vector<double> numbers;
        double value = 0;
        while (words >> value) {
            numbers.push_back(value);
        }
        // The loop above ends both at the end of the line and at a word that is no number. In "1 2
        // x" it stops at the x with text left over, so eof is not set and the line is refused.
        if (!words.eof()) {
            return fail("a value is not a number", lineNumber);
        }
        if (keyword == "centre") {
            if (numbers.size() != 2) {
                return fail("centre takes x and z", lineNumber);
            }
            // The height is left at 0, as each petal states its own. A later centre line applies
            // to the petals after it.
            centre     = {numbers[0], 0, numbers[1]};
            haveCentre = true;
        } else if (keyword == "petal") {
            // The count is checked before numbers[0] to numbers[13] are read below, and inLeaf
            // keeps petals from standing between a leaf's tips.
            if (numbers.size() != 14 || !haveCentre || inLeaf) {
                return fail("petal takes 14 values, after the centre and outside the leaf", lineNumber);
            }
            const PetalLine p = {numbers[0],  numbers[1],  numbers[2],  numbers[3], numbers[4],
                                 numbers[5],  numbers[6],  numbers[7],  numbers[8], numbers[9],
                                 numbers[10], numbers[11], numbers[12], numbers[13]};
            addPetal(model, centre, p);
        } else if (keyword == "leafTip") {
            if (numbers.size() != 3) {
                return fail("leafTip takes x, y and z", lineNumber);
            }
            const Vec tip = {numbers[0], numbers[1], numbers[2]};
            // The same keyword opens and closes a leaf: the first tip is kept and the sections
            // start empty, the second builds the piece from all that was gathered. The sections
            // keep the order of their lines, which is the order the rings are joined in.
            if (!inLeaf) {
                rootTip = tip;
                sections.clear();
                inLeaf = true;
            } else {
                if (sections.size() < 2) {
                    return fail("a leaf needs at least two sections between its tips", lineNumber);
                }
                addLeaf(model, rootTip, sections, tip);
                inLeaf = false;
            }
        } else if (keyword == "leafSection") {
            if (numbers.size() != 6 || !inLeaf) {
                return fail("leafSection takes 6 values, between two leaf tips", lineNumber);
            }
            sections.push_back({numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]});
        } else {
            return fail("unknown keyword", lineNumber);
        }
    }
    // Only the end of the file shows that the second tip is missing, so the line named here is the
    // last one.
    if (inLeaf) {
        return fail("the leaf has no far tip", lineNumber);
    }
    // The data written must fill the arrays that the program is compiled with. Ten petals make 80
    // vertices and 120 faces and a leaf of six sections 26 and 48, together the 106 and 168 that
    // dataFile() states in its fixed heading.
    if (static_cast<int>(model.vertices.size()) != FlowerVertexCount ||
        static_cast<int>(model.faces.size()) != FlowerFaceCount) {
        std::fprintf(
            stderr,
            "qelv-flowergen: the source makes %zu vertices and %zu faces, the model holds %d and %d\n",
            model.vertices.size(), model.faces.size(), FlowerVertexCount, FlowerFaceCount);
        return false;
    }
    return true;
}

// A coordinate as it is written into the data file: five decimals, no negative zero.
std::string coordinate(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.5f", v);
    // A tiny negative such as -0.000001 prints as "-0.00000". Without the sign, rounding noise
    // around zero cannot change the file's text. The replacement is one character shorter, so it
    // fits.
    if (std::strcmp(text, "-0.00000") == 0) {
        std::strcpy(text, "0.00000");
    }
    return text;
}

// The text depends on the model alone, and --check compares it byte for byte. A change of spacing
// or wording here therefore makes a committed file differ until it is written again.
std::string dataFile(const Model& model) {
    std::string out;
    char line[160];
    out +=
        "// The flower model of the dot flower scene: ten petals and a leaf, 106 vertices and 168 faces.\n";
    out += "// Written by tools/flowergen from data/flower/flower.txt; edit the source and regenerate.\n";
    out += "#include \"data/FlowerModel.h\"\n\n";
    out += "// clang-format off\n";
    out += "const FlowerModelData FlowerModel = {\n    {\n";
    for (const Piece& piece : model.pieces) {
        out += "        // " + piece.label + "\n";
        for (int v = piece.firstVertex; v < piece.firstVertex + piece.vertexCount; ++v) {
            const Vec& p        = model.vertices[v];
            // The comma is part of the padded text so that it stands right after its number: -1.5
            // gives "-1.50000f,", which just fills the 10 columns.
            const std::string x = coordinate(p.x) + "f,", y = coordinate(p.y) + "f,",
                              z = coordinate(p.z) + "f";
            // The number at the end is the vertex's index in the whole model, the one the faces
            // below refer to.
            std::snprintf(line, sizeof line, "        {%-10s %-10s %-9s}, // %d\n", x.c_str(), y.c_str(),
                          z.c_str(), v);
            out += line;
        }
    }
    out += "    },\n    {\n";
    for (const Piece& piece : model.pieces) {
        out += "        // " + piece.label + "\n";
        // Pieces hold their faces in consecutive runs, so f is also the face's place in the
        // written array.
        for (int f = piece.firstFace; f < piece.firstFace + piece.faceCount; ++f) {
            const Face& face = model.faces[f];
            std::snprintf(line, sizeof line, "        {%3d, %3d, %3d}, // %d\n", face.a, face.b, face.c, f);
            out += line;
        }
    }
    out += "    },\n};\n// clang-format on\n";
    return out;
}

// The model as the program holds it: coordinates read back from their written form.
Point3 heldVertex(const Vec& p) {
    // Rounded to five decimals and then to float, as the "f" literals in the data file are. The
    // report thus measures the model the program uses, not the finer one in memory.
    return {std::strtof(coordinate(p.x).c_str(), nullptr), std::strtof(coordinate(p.y).c_str(), nullptr),
            std::strtof(coordinate(p.z).c_str(), nullptr)};
}

int report(const Model& model) {
    std::printf("%zu vertices, %zu faces, %zu pieces\n", model.vertices.size(), model.faces.size(),
                model.pieces.size());
    // Both corners start at the first vertex, so the model must have at least one; starting from
    // zero would draw the extents towards the origin.
    Point3 low = heldVertex(model.vertices[0]), high = low;
    for (const Vec& v : model.vertices) {
        const Point3 p = heldVertex(v);
        low            = {std::fmin(low.x, p.x), std::fmin(low.y, p.y), std::fmin(low.z, p.z)};
        high           = {std::fmax(high.x, p.x), std::fmax(high.y, p.y), std::fmax(high.z, p.z)};
    }
    std::printf("x %.5f to %.5f, y %.5f to %.5f, z %.5f to %.5f\n", static_cast<double>(low.x),
                static_cast<double>(high.x), static_cast<double>(low.y), static_cast<double>(high.y),
                static_cast<double>(low.z), static_cast<double>(high.z));
    int facesAtDepth[16]   = {};
    long storedAtDepth[16] = {};
    long drawnAtDepth[16]  = {};
    // The start value for smallest is far above the areas expected, so that the first face
    // replaces it.
    double smallest = 1e30, largest = 0;
    for (const Face& face : model.faces) {
        const Point3 a = heldVertex(model.vertices[face.a]), b = heldVertex(model.vertices[face.b]),
                     c     = heldVertex(model.vertices[face.c]);
        const double s     = static_cast<double>(doubledArea(a, b, c));
        smallest           = std::fmin(smallest, s);
        largest            = std::fmax(largest, s);
        SampleLevel* chain = sampleTriangle(a, b, c, threshold);
        // A chain of one level counts as depth 0, a face that was not subdivided.
        const int depth    = chainLength(chain) - 1;
        // The tables have 16 places. A face outside them is left out of the depth lines and the
        // total, though its area has been counted above.
        if (depth >= 0 && depth < 16) {
            // The scene draws point k of the deepest level while 3k is below levelCapacity(depth + 1).
            const long stored = deepestLevel(chain)->count / 3;
            // Counts the k from 0 with 3k below the capacity, which is a third of it rounded up: a
            // capacity of 10 allows k = 0 to 3, and (10 + 2) / 3 is 4.
            const long bound  = (levelCapacity(depth + 1) + 2) / 3;
            ++facesAtDepth[depth];
            storedAtDepth[depth] += stored;
            // A level may hold fewer points than the bound allows, so the smaller number is what
            // gets drawn.
            drawnAtDepth[depth] += stored < bound ? stored : bound;
        }
        // Released for each face after its last use, also when the depth was outside the tables.
        releaseSampleChain(chain);
    }
    std::printf("doubled face areas %.4f to %.4f\n", smallest, largest);
    long drawn = 0;
    for (int d = 0; d < 16; ++d) {
        if (facesAtDepth[d] > 0) {
            std::printf("depth %d: %3d faces, %ld points stored, %ld drawn\n", d, facesAtDepth[d],
                        storedAtDepth[d], drawnAtDepth[d]);
            drawn += drawnAtDepth[d];
        }
    }
    std::printf("%ld points a frame\n", drawn);
    return 0;
}

const char* const Usage =
    "usage: qelv-flowergen SOURCE OUTPUT        write the embedded model data\n"
    "       qelv-flowergen --check SOURCE FILE  prove FILE equals what would be written\n"
    "       qelv-flowergen --report SOURCE      print counts, extents and depths\n"
    "SOURCE is the flower's description (data/flower/flower.txt); OUTPUT and FILE the data file\n"
    "(data/FlowerModel.cpp).\n";

} // namespace

int main(int argc, char** argv) {
    bool check = false, wantReport = false;
    std::vector<std::string> words;
    CommandLine line("qelv-flowergen", Usage, argc, argv);
    while (line.next()) {
        if (line.is("--check")) {
            check = line.flag();
        } else if (line.is("--report")) {
            wantReport = line.flag();
        } else if (line.positional() && words.size() < 2) {
            words.push_back(line.word());
        } else {
            line.unknown();
        }
    }
    // With --help a missing SOURCE is no mistake, and after a mistake the words were not all read,
    // so counting them would mislead.
    if (!line.helpAsked() && !line.failed()) {
        const size_t wanted = wantReport ? 1 : 2;
        if (check && wantReport) {
            line.fail("--check and --report do not go together");
        } else if (words.empty()) {
            line.fail("the description SOURCE is missing");
        } else if (words.size() < wanted) {
            line.fail(check ? "--check needs the FILE to compare after SOURCE"
                            : "the OUTPUT file is missing");
        } else if (words.size() > wanted) {
            line.fail("unexpected argument " + Quoted(words[wanted]));
        }
    }
    // Past this point words holds exactly the number wanted: words[0] is there in every mode,
    // words[1] in all but --report.
    if (const int status = line.finish(); status >= 0) {
        return status;
    }
    const std::string& source = words[0];
    Model model;
    // The fault has been printed by buildModel() already, so only the status is left to give.
    if (!buildModel(source, model)) {
        return 1;
    }
    if (wantReport) {
        return report(model);
    }
    const std::string text = dataFile(model);
    std::string error;
    // A check writes no file. Its status is 0 only when the texts are equal, so a build script can
    // act on it.
    if (check) {
        int lineNumber = 0;
        switch (CompareCommittedFile(words[1], text, lineNumber, error)) {
        case CommittedFile::Same:
            std::printf("%s matches %s\n", words[1].c_str(), source.c_str());
            return 0;
        case CommittedFile::Differs:
            std::fprintf(stderr, "qelv-flowergen: %s differs from what %s gives, from line %d on\n",
                         words[1].c_str(), source.c_str(), lineNumber);
            return 1;
        case CommittedFile::Unreadable:
            // Leaves the switch for the message below, which prints the reason that the comparison
            // put into error.
            break;
        }
        std::fprintf(stderr, "qelv-flowergen: %s\n", error.c_str());
        return 1;
    }
    // The new text takes the file's name only when it is complete, so a failure here leaves an
    // earlier data file as it was.
    if (!WriteOutputFile(words[1], text, error)) {
        std::fprintf(stderr, "qelv-flowergen: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %s: %zu vertices, %zu faces\n", words[1].c_str(), model.vertices.size(),
                model.faces.size());
    return 0;
}
