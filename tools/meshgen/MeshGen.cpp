// qelv-meshgen: writes the show's two embedded meshes, data/CageMesh.cpp from data/meshes/cage.txt and
// data/LogoMesh.cpp from data/meshes/logo.txt, after checking their counts and shape. With --check it
// writes nothing and fails unless both committed files equal what it would write.
//   qelv-meshgen [--check] [PROJECT_ROOT]
#include <cmath>
#include <cstdio>
#include <map>

#include "tools/common/CommandLine.h"
#include "tools/common/ToolFiles.h"
#include "tools/meshgen/CageBuilder.h"
#include "tools/meshgen/LogoBuilder.h"

namespace {

// Each target is built from its source, checked, turned into C++ text and then either written or
// compared with the committed file. main takes the Targets entries one by one and passes a fresh
// mesh from the entry's builder to checkMesh and on to MeshDataText, so a mesh that fails a check
// never reaches the output. A failed target sets the exit status to 1 and the loop goes on, so one
// run reports on both meshes. The expected counts live in the entries and must change with the
// sources.
struct MeshTarget {
    const char* name;
    const char* source;  // relative to the project root
    const char* output;  // relative to the project root
    const char* header;  // include line of the output
    const char* type;    // the record type the output defines
    const char* object;  // the record the output defines
    const char* comment; // the output's opening lines
    // Fills the mesh from the source path given. On false, main prints the error string and leaves
    // the target's output alone.
    bool (*build)(const std::string&, ToolMesh&, std::string&);
    // Both counts are exact, not limits: a source edit that adds even one vertex fails until the
    // number in Targets is changed too.
    size_t vertexCount;
    size_t triangleCount;
};

// clang-format off
const MeshTarget Targets[] = {
    {"cage", "data/meshes/cage.txt", "data/CageMesh.cpp", "data/CageMesh.h", "CageMeshData", "CageMesh",
     "// The cage mesh: an open cube shell with rounded edges and corners, triangles facing its centre.\n"
     "// Written by tools/meshgen from data/meshes/cage.txt: edit the source and run qelv-meshgen.\n",
     BuildCage, 184, 232},
    {"logo", "data/meshes/logo.txt", "data/LogoMesh.cpp", "data/LogoMesh.h", "LogoMeshData", "LogoMesh",
     "// The logo mesh: the flat lettering \"qelv\" in z = 0, triangles clockwise seen from +z.\n"
     "// Written by tools/meshgen from data/meshes/logo.txt: edit the source and run qelv-meshgen.\n",
     BuildLogo, 189, 184},
};
// clang-format on

// Counts, 8-bit indices, every vertex used, no triangle without area, and each side shared by at most
// two triangles running it in opposite directions. Prints the extents and the distance range.
bool checkMesh(const MeshTarget& target, const ToolMesh& mesh, std::string& error) {
    if (mesh.vertices.size() != target.vertexCount || mesh.triangles.size() != target.triangleCount) {
        error = std::string(target.name) + ": " + std::to_string(mesh.vertices.size()) + " vertices and " +
                std::to_string(mesh.triangles.size()) + " triangles, expected " +
                std::to_string(target.vertexCount) + " and " + std::to_string(target.triangleCount);
        return false;
    }
    std::vector<int32_t> uses(mesh.vertices.size(), 0);
    // Counts each side by its direction: triangle 0, 1, 2 adds (0,1), (1,2) and (2,0). Neighbours
    // that wind the same way run their common side in opposite directions, so it shows up under
    // two different keys.
    std::map<std::pair<int32_t, int32_t>, int32_t> directed;
    for (const auto& t : mesh.triangles) {
        for (int32_t k = 0; k < 3; ++k) {
            // Must come before the index is used on uses and on the vertices below. 255 is the
            // largest value an 8-bit index can hold.
            if (t[k] < 0 || t[k] > 255 || t[k] >= static_cast<int32_t>(mesh.vertices.size())) {
                error = std::string(target.name) + ": index out of range";
                return false;
            }
            ++uses[t[k]];
            ++directed[{t[k], t[(k + 1) % 3]}];
        }
        const auto &a = mesh.vertices[t[0]], &b = mesh.vertices[t[1]], &c = mesh.vertices[t[2]];
        double e1[3], e2[3];
        for (int k = 0; k < 3; ++k) {
            e1[k] = static_cast<double>(b[k]) - a[k];
            e2[k] = static_cast<double>(c[k]) - a[k];
        }
        // The cross product of the two sides from vertex a. Its length is twice the triangle's
        // area, and its direction plays no part here.
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        // The limit on the length refuses areas below 5e-7 in square mesh units. A triangle that
        // names one vertex twice has length 0 and is caught here too.
        if (std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) < 1e-6) {
            error = std::string(target.name) + ": a triangle without area";
            return false;
        }
    }
    for (size_t i = 0; i < uses.size(); ++i)
        if (uses[i] == 0) {
            error = std::string(target.name) + ": vertex " + std::to_string(i) + " is not used";
            return false;
        }
    size_t edges = 0, open = 0;
    for (const auto& [edge, count] : directed) {
        // One test covers two faults: a neighbour wound the wrong way, and a third triangle on a
        // side, since three runs over two directions must repeat one of them.
        if (count > 1) {
            error = std::string(target.name) + ": a side is run twice in the same direction";
            return false;
        }
        const bool twin = directed.count({edge.second, edge.first}) != 0;
        if (!twin)
            ++open;
        // A shared side is in the map twice, for example as (3,7) and (7,3), and counts only at
        // the entry whose first index is smaller. An open side is there once and counts in either
        // order.
        if (!twin || edge.first < edge.second)
            ++edges;
    }
    // The starting values lie beyond any expected coordinate, so the first vertex replaces them.
    // far can start at 0 because a distance is not negative.
    double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30}, near = 1e30, far = 0.0;
    for (const auto& v : mesh.vertices) {
        double d = 0.0;
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], static_cast<double>(v[k]));
            hi[k] = std::max(hi[k], static_cast<double>(v[k]));
            d += static_cast<double>(v[k]) * v[k];
        }
        near = std::min(near, std::sqrt(d));
        far  = std::max(far, std::sqrt(d));
    }
    std::printf("%s: %zu vertices, %zu triangles, %zu sides (%zu open); x %.5f..%.5f, y %.5f..%.5f, "
                "z %.5f..%.5f; %.5f..%.5f from the origin\n",
                target.name, mesh.vertices.size(), mesh.triangles.size(), edges, open, lo[0], hi[0], lo[1],
                hi[1], lo[2], hi[2], near, far);
    return true;
}

const char* const Usage =
    "usage: qelv-meshgen [--check] [PROJECT_ROOT]\n"
    "Writes data/CageMesh.cpp and data/LogoMesh.cpp from data/meshes/cage.txt and\n"
    "data/meshes/logo.txt under PROJECT_ROOT (default: the tree it was built from), after\n"
    "checking their counts and shape.\n"
    "\n"
    "  --check     write nothing; fail unless both committed files equal what would be written\n"
    "  -h, --help  this text\n";

} // namespace

// Returns 0 when both targets succeed and 1 when any build, check, comparison or write fails; the
// command line can end the run earlier with its own code.
int main(int argc, char** argv) {
    bool check       = false;
    std::string root = QELV_SOURCE_DIR;
    bool rootGiven   = false;
    CommandLine line("qelv-meshgen", Usage, argc, argv);
    while (line.next()) {
        if (line.is("--check")) {
            // Only the first plain word is taken as the root; a second one falls through to the
            // unknown-argument branch.
            check = line.flag();
        } else if (line.positional() && !rootGiven) {
            root      = line.word();
            rootGiven = true;
        } else {
            line.unknown();
        }
    }
    // A negative result means carry on; zero or above is the exit code to return at once, before
    // any mesh is built.
    if (const int usage = line.finish(); usage >= 0) {
        return usage;
    }
    int status = 0;
    for (const MeshTarget& target : Targets) {
        ToolMesh mesh;
        std::string error;
        // The order matters: checkMesh runs only when the build succeeded, and both leave their
        // message in the same string.
        if (!target.build(root + "/" + target.source, mesh, error) || !checkMesh(target, mesh, error)) {
            std::fprintf(stderr, "qelv-meshgen: %s\n", error.c_str());
            status = 1;
            continue;
        }
        // Both modes use this same text, so --check compares exactly the bytes that a normal run
        // would write.
        const std::string text =
            MeshDataText(mesh, target.comment, target.header, target.type, target.object);
        const std::string path = root + "/" + target.output;
        if (check) {
            int differing = 0;
            switch (CompareCommittedFile(path, text, differing, error)) {
            case CommittedFile::Same:
                std::printf("%s matches %s\n", target.output, target.source);
                break;
            case CommittedFile::Differs:
                std::fprintf(stderr, "qelv-meshgen: %s differs from what %s gives; run qelv-meshgen\n",
                             target.output, target.source);
                status = 1;
                break;
            // A committed file that cannot be read fails the check just as a differing one does,
            // but with the reader's own message.
            case CommittedFile::Unreadable:
                std::fprintf(stderr, "qelv-meshgen: %s\n", error.c_str());
                status = 1;
                break;
            }
        } else if (!WriteOutputFile(path, text, error)) {
            std::fprintf(stderr, "qelv-meshgen: %s\n", error.c_str());
            status = 1;
        } else {
            std::printf("wrote %s\n", target.output);
        }
    }
    return status;
}
