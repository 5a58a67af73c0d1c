// The cage's construction. Directions are taken in cube coordinates (a face at distance 1, its
// tangent coordinates u, v in -1..1) and projected onto |x|^p + |y|^p + |z|^p = radius^p, which keeps
// every coordinate within the radius and rounds the cube's edges and corners.
#include "tools/meshgen/CageBuilder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace {

struct CageSource {
    double exponent        = 0.0; // p of the rounded-cube surface
    double radius          = 0.0; // half the side of the cube the surface rounds
    double rimRadius       = 0.0; // octagon corner radius in tangent units of a face at distance 1
    int32_t rimSegments    = 0;   // segments of each octagon side
    int32_t ridgePoints[3] = {};  // points inside an edge, by the axis the edge runs along
};

bool readCageSource(const std::string& path, CageSource& source, std::string& error) {
    std::vector<SourceLine> lines;
    if (!ReadMeshSourceLines(path, lines, error))
        return false;
    for (const SourceLine& line : lines) {
        const std::string& key = line.words[0];
        if (line.words.size() != 2) {
            error = path + ":" + std::to_string(line.number) + ": expected a key and one value";
            return false;
        }
        const double value = std::stod(line.words[1]);
        if (key == "exponent")
            source.exponent = value;
        else if (key == "radius")
            source.radius = value;
        else if (key == "rim-octagon-radius")
            source.rimRadius = value;
        else if (key == "rim-side-segments")
            source.rimSegments = static_cast<int32_t>(value);
        else if (key == "ridge-points-x")
            source.ridgePoints[0] = static_cast<int32_t>(value);
        else if (key == "ridge-points-y")
            source.ridgePoints[1] = static_cast<int32_t>(value);
        else if (key == "ridge-points-z")
            source.ridgePoints[2] = static_cast<int32_t>(value);
        else {
            error = path + ":" + std::to_string(line.number) + ": unknown key " + key;
            return false;
        }
    }
    if (source.exponent <= 1.0 || source.radius <= 0.0 || source.rimRadius <= 0.0 || source.rimSegments < 1) {
        error = path + ": exponent, radius, rim-octagon-radius and rim-side-segments are all needed";
        return false;
    }
    return true;
}

using Direction = std::array<double, 3>;

// The point where the ray along d meets the rounded-cube surface, rounded as the data file holds it.
std::array<float, 3> project(const CageSource& s, const Direction& d) {
    double sum = 0.0;
    for (double c : d)
        sum += std::pow(std::fabs(c), s.exponent);
    const double t = s.radius / std::pow(sum, 1.0 / s.exponent);
    return {RoundCoordinate(d[0] * t), RoundCoordinate(d[1] * t), RoundCoordinate(d[2] * t)};
}

struct LoopPoint {
    double angle;   // radians about the face normal, in the face's (u, v) plane
    int32_t vertex; // index into the mesh
};

// Joins two loops around one face, both sorted by angle, with one triangle per loop step.
void zipLoops(const std::vector<LoopPoint>& inner, const std::vector<LoopPoint>& outer, ToolMesh& mesh) {
    const double base = inner[0].angle;
    const double turn = 2.0 * std::numbers::pi;
    auto relative     = [&](double a) {
        double r = std::fmod(a - base, turn);
        return r < 0.0 ? r + turn : r;
    };
    size_t outerStart = 0;
    for (size_t j = 1; j < outer.size(); ++j)
        if (relative(outer[j].angle) < relative(outer[outerStart].angle))
            outerStart = j;
    const size_t n = inner.size(), m = outer.size();
    auto innerAngle = [&](size_t i) { return i == n ? turn : relative(inner[i].angle); };
    auto outerAngle = [&](size_t j) {
        const double a = relative(outer[(outerStart + j) % m].angle);
        return j == m ? relative(outer[outerStart].angle) + turn : a;
    };
    auto innerVertex = [&](size_t i) { return inner[i % n].vertex; };
    auto outerVertex = [&](size_t j) { return outer[(outerStart + j) % m].vertex; };
    size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (j == m || (i < n && innerAngle(i + 1) < outerAngle(j + 1))) {
            mesh.triangles.push_back({innerVertex(i), innerVertex(i + 1), outerVertex(j)});
            ++i;
        } else {
            mesh.triangles.push_back({innerVertex(i), outerVertex(j + 1), outerVertex(j)});
            ++j;
        }
    }
}

// Turns a triangle so that its vertices run counter-clockwise seen from the origin.
void faceCentre(const ToolMesh& mesh, std::array<int32_t, 3>& t) {
    const auto& a = mesh.vertices[t[0]];
    const auto& b = mesh.vertices[t[1]];
    const auto& c = mesh.vertices[t[2]];
    double e1[3], e2[3], centre[3];
    for (int k = 0; k < 3; ++k) {
        e1[k]     = static_cast<double>(b[k]) - a[k];
        e2[k]     = static_cast<double>(c[k]) - a[k];
        centre[k] = (static_cast<double>(a[k]) + b[k] + c[k]) / 3.0;
    }
    const double normal[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                              e1[0] * e2[1] - e1[1] * e2[0]};
    if (normal[0] * centre[0] + normal[1] * centre[1] + normal[2] * centre[2] > 0.0)
        std::swap(t[1], t[2]);
}

} // namespace

bool BuildCage(const std::string& sourcePath, ToolMesh& mesh, std::string& error) {
    CageSource s;
    if (!readCageSource(sourcePath, s, error))
        return false;
    mesh = {};

    // Corners, indexed by their signs: bit 0 set for +x, bit 1 for +y, bit 2 for +z.
    int32_t corner[8];
    for (int32_t c = 0; c < 8; ++c) {
        corner[c] = static_cast<int32_t>(mesh.vertices.size());
        mesh.vertices.push_back(project(s, {c & 1 ? 1.0 : -1.0, c & 2 ? 1.0 : -1.0, c & 4 ? 1.0 : -1.0}));
    }

    // Ridge points: for an edge along axis e, the two other coordinates' signs name the edge.
    std::map<std::array<int32_t, 3>, std::vector<int32_t>> ridge; // (axis, sign a, sign b) -> vertices
    for (int32_t e = 0; e < 3; ++e)
        for (int32_t sa = -1; sa <= 1; sa += 2)
            for (int32_t sb = -1; sb <= 1; sb += 2) {
                const int32_t k              = s.ridgePoints[e];
                std::vector<int32_t>& points = ridge[{e, sa, sb}];
                for (int32_t i = 1; i <= k; ++i) {
                    Direction d{};
                    d[e]           = -1.0 + 2.0 * i / (k + 1);
                    d[(e + 1) % 3] = sa;
                    d[(e + 2) % 3] = sb;
                    points.push_back(static_cast<int32_t>(mesh.vertices.size()));
                    mesh.vertices.push_back(project(s, d));
                }
            }

    struct Face {
        int32_t axis, sign;
        std::vector<LoopPoint> rim, outer;
    };
    std::vector<Face> faces;
    for (int32_t axis = 0; axis < 3; ++axis)
        for (int32_t sign = -1; sign <= 1; sign += 2)
            faces.push_back({axis, sign, {}, {}});

    for (Face& f : faces) {
        const int32_t t1 = (f.axis + 1) % 3, t2 = (f.axis + 2) % 3;
        auto direction = [&](double u, double v) {
            Direction d{};
            d[f.axis] = f.sign;
            d[t1]     = u;
            d[t2]     = v;
            return d;
        };
        // The rim: an octagon with corners at 22.5 + 45 k degrees, its sides cut into segments.
        for (int32_t k = 0; k < 8; ++k) {
            const double a0 = (22.5 + 45.0 * k) * std::numbers::pi / 180.0;
            const double a1 = a0 + std::numbers::pi / 4.0;
            for (int32_t j = 0; j < s.rimSegments; ++j) {
                const double w = static_cast<double>(j) / s.rimSegments;
                const double u = s.rimRadius * ((1.0 - w) * std::cos(a0) + w * std::cos(a1));
                const double v = s.rimRadius * ((1.0 - w) * std::sin(a0) + w * std::sin(a1));
                f.rim.push_back({std::atan2(v, u), static_cast<int32_t>(mesh.vertices.size())});
                mesh.vertices.push_back(project(s, direction(u, v)));
            }
        }
        // The outer loop: the face's four corners and the ridge points of its four edges.
        for (int32_t c = 0; c < 8; ++c) {
            const double cs[3] = {c & 1 ? 1.0 : -1.0, c & 2 ? 1.0 : -1.0, c & 4 ? 1.0 : -1.0};
            if (cs[f.axis] != f.sign)
                continue;
            f.outer.push_back({std::atan2(cs[t2], cs[t1]), corner[c]});
        }
        for (const auto& [key, points] : ridge) {
            const int32_t e = key[0];
            if (e == f.axis)
                continue;
            int32_t sg[3]   = {0, 0, 0}; // the edge's fixed signs, 0 along the edge
            sg[(e + 1) % 3] = key[1];
            sg[(e + 2) % 3] = key[2];
            if (sg[f.axis] != f.sign)
                continue;
            const int32_t k = static_cast<int32_t>(points.size());
            for (int32_t i = 0; i < k; ++i) {
                Direction d{};
                d[e]           = -1.0 + 2.0 * (i + 1) / (k + 1);
                d[(e + 1) % 3] = key[1];
                d[(e + 2) % 3] = key[2];
                f.outer.push_back({std::atan2(d[t2], d[t1]), points[i]});
            }
        }
        auto byAngle = [](const LoopPoint& a, const LoopPoint& b) { return a.angle < b.angle; };
        std::sort(f.rim.begin(), f.rim.end(), byAngle);
        std::sort(f.outer.begin(), f.outer.end(), byAngle);
    }
    for (const Face& f : faces)
        zipLoops(f.rim, f.outer, mesh);
    for (auto& t : mesh.triangles)
        faceCentre(mesh, t);
    return true;
}
