// Tests of the flower model: its counts and pieces, that every piece is closed and winds outwards, its
// extents, and the depths its faces reach when the dot flower scene samples them at threshold 0.01.
#include "data/FlowerModel.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/Subdivide.h"

namespace {

// Pieces as connected sets of faces: for each face, the number of its piece (in order of first face).
std::vector<int32_t> pieceOfFaces() {
    // A forest over the vertices: each starts as its own root, and faces then join the trees of
    // their corners, so connected vertices end under one root.
    std::vector<int32_t> parent(FlowerVertexCount);
    for (int32_t v = 0; v < FlowerVertexCount; ++v) {
        parent[v] = v;
    }
    auto root = [&](int32_t v) {
        while (parent[v] != v) {
            v = parent[v];
        }
        return v;
    };
    for (const auto& face : FlowerModel.faces) {
        // Only roots are re-hung, so whole trees merge. If both corners already share a root, it
        // is assigned to itself and stays a root, and no cycle can form.
        parent[root(face[1])] = root(face[0]);
        parent[root(face[2])] = root(face[0]);
    }
    std::map<int32_t, int32_t> number;
    std::vector<int32_t> pieces;
    for (const auto& face : FlowerModel.faces) {
        // Roots are final only after the loop above, hence the second pass. emplace keeps an
        // existing entry, and the map's size is read before the insertion, so the first root gets
        // 0, the next new one 1.
        const auto found = number.emplace(root(face[0]), static_cast<int32_t>(number.size())).first;
        pieces.push_back(found->second);
    }
    return pieces;
}

// Sums a . (b x c) over the faces, six times the signed volume of each tetrahedron with the
// origin. For a closed piece the parts outside it cancel, so the origin may lie anywhere; the
// result is positive when the faces wind outwards.
double signedVolume(int32_t firstFace, int32_t faceCount) {
    double sum = 0;
    for (int32_t f = firstFace; f < firstFace + faceCount; ++f) {
        const Point3& a = FlowerModel.vertices[FlowerModel.faces[f][0]];
        const Point3& b = FlowerModel.vertices[FlowerModel.faces[f][1]];
        const Point3& c = FlowerModel.vertices[FlowerModel.faces[f][2]];
        sum += a.x * (static_cast<double>(b.y) * c.z - static_cast<double>(b.z) * c.y) +
               a.y * (static_cast<double>(b.z) * c.x - static_cast<double>(b.x) * c.z) +
               a.z * (static_cast<double>(b.x) * c.y - static_cast<double>(b.y) * c.x);
    }
    return sum / 6;
}

} // namespace

TEST(FlowerModel, EveryFaceNamesVerticesOfTheModel) {
    for (const auto& face : FlowerModel.faces) {
        for (uint16_t index : face) {
            ASSERT_LT(index, FlowerVertexCount);
        }
    }
}

TEST(FlowerModel, TenPetalsOfEightVerticesThenALeafOfTwentySix) {
    const std::vector<int32_t> piece = pieceOfFaces();
    ASSERT_EQ(static_cast<size_t>(FlowerFaceCount), piece.size());
    for (int32_t f = 0; f < FlowerFaceCount; ++f) {
        // Twelve faces to a petal: face 25 belongs to piece 25 / 12 = 2, and its vertices must be
        // 16 to 23, for which v / 8 is 2 as well. Faces from 120 on are piece 10, the leaf.
        const int32_t expected = f < 120 ? f / 12 : 10;
        ASSERT_EQ(expected, piece[f]) << "face " << f;
        // Each piece uses its own run of vertices: 8 a petal, then 26 for the leaf.
        for (uint16_t v : FlowerModel.faces[f]) {
            if (f < 120) {
                ASSERT_EQ(f / 12, v / 8) << "face " << f;
            } else {
                ASSERT_GE(v, 80) << "face " << f;
            }
        }
    }
    std::vector<bool> used(FlowerVertexCount, false);
    for (const auto& face : FlowerModel.faces) {
        for (uint16_t v : face) {
            used[v] = true;
        }
    }
    for (int32_t v = 0; v < FlowerVertexCount; ++v) {
        EXPECT_TRUE(used[v]) << "vertex " << v << " belongs to no face";
    }
}

TEST(FlowerModel, EveryPieceIsClosedAndWindsOutwards) {
    // Closed and consistently wound: every directed edge once, and its reverse once.
    std::map<std::pair<int32_t, int32_t>, int32_t> directed;
    for (const auto& face : FlowerModel.faces) {
        for (int32_t i = 0; i < 3; ++i) {
            ++directed[{face[i], face[(i + 1) % 3]}];
        }
    }
    for (const auto& [edge, count] : directed) {
        EXPECT_EQ(1, count) << "edge " << edge.first << "-" << edge.second;
        const auto reverse = directed.find({edge.second, edge.first});
        EXPECT_TRUE(reverse != directed.end() && reverse->second == 1)
            << "edge " << edge.first << "-" << edge.second << " has no twin";
    }
    // No directed edge may repeat, so each face adds three of its own: 168 faces give 504 entries.
    EXPECT_EQ(3u * FlowerFaceCount, directed.size());
    for (int32_t petal = 0; petal < FlowerPetalCount; ++petal) {
        // A piece turned inside out still has a twin for every edge, so the test above cannot see
        // it; its volume would be negative here.
        EXPECT_GT(signedVolume(petal * 12, 12), 0.1) << "petal " << petal;
    }
    EXPECT_GT(signedVolume(120, 48), 0.1) << "leaf";
}

TEST(FlowerModel, ExtentsOfTheWholeThePetalsAndTheLeaf) {
    Point3 low = FlowerModel.vertices[0], high = low;
    for (const Point3& p : FlowerModel.vertices) {
        low  = {std::fmin(low.x, p.x), std::fmin(low.y, p.y), std::fmin(low.z, p.z)};
        high = {std::fmax(high.x, p.x), std::fmax(high.y, p.y), std::fmax(high.z, p.z)};
    }
    EXPECT_NEAR(-4.656, low.x, 1e-5);
    EXPECT_NEAR(7.476, high.x, 1e-5);
    EXPECT_NEAR(-0.087, low.y, 1e-5);
    EXPECT_NEAR(5.3, high.y, 1e-5);
    EXPECT_NEAR(-3.350, low.z, 1e-5);
    EXPECT_NEAR(3.250, high.z, 1e-5);

    float petalTop = 0;
    for (int32_t petal = 0; petal < FlowerPetalCount; ++petal) {
        Point3 centre = {0, 0, 0};
        for (int32_t v = petal * 8; v < petal * 8 + 8; ++v) {
            // Adding an eighth of each vertex leaves the mean of the petal's eight in centre.
            centre   = {centre.x + FlowerModel.vertices[v].x / 8, centre.y + FlowerModel.vertices[v].y / 8,
                        centre.z + FlowerModel.vertices[v].z / 8};
            petalTop = std::fmax(petalTop, FlowerModel.vertices[v].y);
        }
        EXPECT_GE(centre.x, 1.5f) << "petal " << petal;
        EXPECT_LE(centre.x, 6.0f) << "petal " << petal;
        // Around the vertical line x = 3.4, z = 0: the petal's centre stands off it, and its base near it.
        EXPECT_GT(std::hypot(centre.x - FlowerCentreX, centre.z), 0.8f) << "petal " << petal;
        // This relies on the vertex order within a petal: the second of its eight stands at the
        // base, vertex 25 for petal 3.
        const Point3& base = FlowerModel.vertices[petal * 8 + 1];
        EXPECT_LT(std::hypot(base.x - FlowerCentreX, base.z), 0.5f) << "petal " << petal;
    }
    // Equal to the highest y of the whole model, so a petal and not just the leaf reaches the top.
    EXPECT_FLOAT_EQ(5.3f, petalTop);

    float leafLow = 1e9f, leafHigh = -1e9f;
    for (int32_t v = 80; v < FlowerVertexCount; ++v) {
        leafLow  = std::fmin(leafLow, FlowerModel.vertices[v].x);
        leafHigh = std::fmax(leafHigh, FlowerModel.vertices[v].x);
    }
    // The leaf ends at x = 2.63 and goes down to the model's lowest x, -4.656; the model's
    // highest, 7.476, therefore belongs to a petal.
    EXPECT_NEAR(2.63, leafHigh, 1e-5);
    EXPECT_NEAR(-4.656, leafLow, 1e-5);
}

// At threshold 0.01 the faces reach depth 4 (doubled area 0.36 to 1.08), 5 (to 2.16) or 6 (to 6.48).
TEST(FlowerModel, FacesReachDepthsFourFiveAndSixAtOneHundredth) {
    std::map<int32_t, int32_t> facesAtDepth;
    std::map<int32_t, int32_t> pointsAtDepth;
    for (const auto& face : FlowerModel.faces) {
        const Point3 a = FlowerModel.vertices[face[0]], b = FlowerModel.vertices[face[1]],
                     c      = FlowerModel.vertices[face[2]];
        // The threshold is the float nearest to 0.01, written out. The chain is this test's to
        // release, after both its length and its deepest level have been read.
        SampleLevel* chain  = sampleTriangle(a, b, c, 0.009999999776482582f);
        // The chain counts the level at depth 0 too, so five levels mean depth 4.
        const int32_t depth = chainLength(chain) - 1;
        ++facesAtDepth[depth];
        pointsAtDepth[depth] += deepestLevel(chain)->count / 3;
        releaseSampleChain(chain);
        // Well inside its band, so that rounding cannot move a face to another depth.
        const double s       = doubledArea(a, b, c);
        const double bands[] = {0.36, 1.08, 2.16, 6.48};
        for (double bound : bands) {
            // The distance is relative: near 1.08, doubled areas from about 1.058 to 1.102 fail.
            // Each face is held against all four bounds, not only those of its own band.
            EXPECT_GT(std::fabs(s / bound - 1), 0.02)
                << "face " << face[0] << " " << face[1] << " " << face[2];
        }
    }
    // Comparing whole maps also rules out other depths. The faces add up to 48 + 81 + 39 = 168,
    // the full model, and the points below to 3456 + 8748 + 16848 = 29052.
    EXPECT_EQ((std::map<int32_t, int32_t>{{4, 48}, {5, 81}, {6, 39}}), facesAtDepth);
    EXPECT_EQ((std::map<int32_t, int32_t>{{4, 48 * 72}, {5, 81 * 108}, {6, 39 * 432}}), pointsAtDepth);
}
