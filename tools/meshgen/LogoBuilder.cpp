// The logo's construction: outline expansion, shared points, the check that no point lies inside
// another polygon's side (which would leave a crack), the ear cutting of every polygon, the slant
// and the fit.
#include "tools/meshgen/LogoBuilder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace {

// Builds a flat mesh from a text description of polygons, in source coordinates up to the last
// step. BuildLogo reads the lines into outlines that index one shared point list, then refuses
// points lying within a side. cutEars next splits each outline into triangles, and after that the
// points are slanted and scaled into the fit box. Moving the points afterwards leaves the
// triangles' indices valid. Any failure returns before mesh is touched.
struct Point2 {
    double x, y;
};

// Polygons that meet refer to the same indices, so their common corners stay identical through the
// slant and the fit. The name is used in messages.
struct Outline {
    std::string name;
    std::vector<int32_t> points; // shared point indices, in outline order
};

double cross(Point2 o, Point2 a, Point2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// True when q lies inside or on the triangle (a, b, c), which runs counter-clockwise.
bool insideOrOn(Point2 q, Point2 a, Point2 b, Point2 c) {
    // The small margin makes a point on the border count as inside, so it blocks the ear.
    const double eps = 1e-12;
    return cross(a, b, q) >= -eps && cross(b, c, q) >= -eps && cross(c, a, q) >= -eps;
}

// The smallest angle of a triangle, in radians: ears are chosen to keep triangles from being slivers.
double smallestAngle(Point2 a, Point2 b, Point2 c) {
    auto angleAt = [](Point2 o, Point2 p, Point2 q) {
        const double ux = p.x - o.x, uy = p.y - o.y, vx = q.x - o.x, vy = q.y - o.y;
        // The cross and dot products carry the same length factor, so atan2 gives the angle
        // without normalising.
        return std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy);
    };
    return std::min({angleAt(a, b, c), angleAt(b, c, a), angleAt(c, a, b)});
}

// Cuts one simple polygon into ears; the triangles come out counter-clockwise.
bool cutEars(const Outline& outline, const std::vector<Point2>& points,
             std::vector<std::array<int32_t, 3>>& triangles, std::string& error) {
    std::vector<int32_t> ring = outline.points;
    // Twice the signed area; its sign tells the turning sense. A clockwise outline is reversed
    // below because the ear test takes a positive turn as convex.
    double area               = 0.0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const Point2 a = points[ring[i]], b = points[ring[(i + 1) % ring.size()]];
        area += a.x * b.y - b.x * a.y;
    }
    if (area < 0.0)
        std::reverse(ring.begin(), ring.end());
    // Each pass takes one corner off the copied ring, so n points give n - 2 triangles. The last
    // three corners go through the same test as the others, so a flat remainder is reported as an
    // error.
    while (ring.size() >= 3) {
        const size_t n = ring.size();
        size_t best    = n;
        double score   = -1.0;
        for (size_t i = 0; i < n; ++i) {
            const int32_t p = ring[(i + n - 1) % n], c = ring[i], q = ring[(i + 1) % n];
            const Point2 a = points[p], b = points[c], d = points[q];
            if (cross(a, b, d) <= 1e-12)
                continue; // reflex or straight: not an ear
            bool blocked = false;
            // The three corners are skipped by index; any other ring point in or on the triangle
            // means that cutting it would cover or touch another part of the outline.
            for (int32_t other : ring)
                if (other != p && other != c && other != q && insideOrOn(points[other], a, b, d)) {
                    blocked = true;
                    break;
                }
            // The strict comparison keeps the first of equally good ears, so the same source gives
            // the same triangles.
            if (!blocked && smallestAngle(a, b, d) > score) {
                score = smallestAngle(a, b, d);
                best  = i;
            }
        }
        // best still at n means that no corner qualified. Leaving here also prevents an endless
        // loop, since nothing was removed from the ring.
        if (best == n) {
            error = "polygon " + outline.name + " has no ear left (not simple, or all points in a line)";
            return false;
        }
        triangles.push_back({ring[(best + n - 1) % n], ring[best], ring[(best + 1) % n]});
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(best));
        if (ring.size() == 2)
            break;
    }
    return true;
}

} // namespace

bool BuildLogo(const std::string& sourcePath, ToolMesh& mesh, std::string& error) {
    std::vector<SourceLine> lines;
    if (!ReadMeshSourceLines(sourcePath, lines, error))
        return false;
    double slant  = 0.0;
    double fit[4] = {0.0, 0.0, 0.0, 0.0}; // left, bottom, right, top
    bool haveFit  = false;
    std::vector<Point2> points;
    std::map<std::pair<long long, long long>, int32_t> pointIndex;
    std::vector<Outline> outlines;
    // The polygon being read, or null between polygons. It points into outlines, which grows just
    // while open is null and so cannot move the element under it.
    Outline* open = nullptr;

    // Adds a point to the open polygon, reusing the index of an equal one seen earlier in any
    // polygon. It needs open to be set.
    auto addPoint = [&](double x, double y) {
        // Points are matched by coordinates rounded to millionths, so an arc's computed end can
        // meet a typed point: 0.1234564 and 0.123456 both give the key 123456.
        const std::pair<long long, long long> key{std::llround(x * 1e6), std::llround(y * 1e6)};
        auto found = pointIndex.find(key);
        int32_t index;
        if (found == pointIndex.end()) {
            index = static_cast<int32_t>(points.size());
            // The stored point is made from the key, not from the input, so it does not depend on
            // which of several near-equal inputs came first.
            points.push_back({static_cast<double>(key.first) / 1e6, static_cast<double>(key.second) / 1e6});
            pointIndex.emplace(key, index);
        } else {
            index = found->second;
        }
        // Drops a point equal to the one before it, as when an arc starts where the last side
        // ended; it would make a side of zero length.
        if (open->points.empty() || open->points.back() != index)
            open->points.push_back(index);
    };

    for (const SourceLine& line : lines) {
        const std::vector<std::string>& w = line.words;
        const std::string where           = sourcePath + ":" + std::to_string(line.number) + ": ";
        auto number                       = [&](size_t i) { return std::stod(w[i]); };
        // Each branch checks the word count and whether a polygon is open, so a misplaced line,
        // such as a slant inside a polygon, falls through to the error at the end.
        if (w[0] == "slant" && w.size() == 2 && !open) {
            slant = number(1);
        } else if (w[0] == "fit" && w.size() == 5 && !open) {
            for (size_t i = 0; i < 4; ++i)
                fit[i] = number(i + 1);
            haveFit = true;
        } else if (w[0] == "polygon" && w.size() == 2 && !open) {
            outlines.push_back({w[1], {}});
            open = &outlines.back();
        } else if (w[0] == "point" && w.size() == 3 && open) {
            addPoint(number(1), number(2));
        } else if (w[0] == "arc" && w.size() == 8 && open) {
            const double cx = number(1), cy = number(2), rx = number(3), ry = number(4);
            const double from = number(5), to = number(6);
            const int32_t segments = static_cast<int32_t>(number(7));
            // Both ends are included: 4 segments from 0 to 90 degrees give five points at 0, 22.5,
            // 45, 67.5 and 90. With to below from, the arc runs clockwise.
            for (int32_t k = 0; k <= segments; ++k) {
                const double a = (from + (to - from) * k / segments) * std::numbers::pi / 180.0;
                addPoint(cx + rx * std::cos(a), cy + ry * std::sin(a));
            }
        } else if (w[0] == "end" && w.size() == 1 && open) {
            // The last side closes by itself, so a repeated first point is removed. This comes
            // before the count, so A B A is left with two points and refused.
            if (open->points.size() > 1 && open->points.front() == open->points.back())
                open->points.pop_back();
            if (open->points.size() < 3) {
                error = where + "polygon " + open->name + " has fewer than three points";
                return false;
            }
            open = nullptr;
        } else {
            error = where + "cannot read this line";
            return false;
        }
    }
    // open still set here means that the last polygon has no end line.
    if (open || !haveFit || outlines.empty()) {
        error = sourcePath + ": needs a fit line and closed polygons";
        return false;
    }

    // A point in the middle of another polygon's side would leave a crack between the two.
    for (const Outline& o : outlines)
        for (size_t i = 0; i < o.points.size(); ++i) {
            const int32_t a = o.points[i], b = o.points[(i + 1) % o.points.size()];
            const Point2 pa = points[a], pb = points[b];
            const double length2 = (pb.x - pa.x) * (pb.x - pa.x) + (pb.y - pa.y) * (pb.y - pa.y);
            // Every point is tried, those of the same polygon included.
            for (int32_t q = 0; q < static_cast<int32_t>(points.size()); ++q) {
                if (q == a || q == b)
                    continue;
                const Point2 pq    = points[q];
                // The dot product is the position along the side times its squared length. For a
                // side from (0,0) to (2,0), the point (1,0) gives 2, between 0 and 4, and is
                // refused.
                const double along = (pq.x - pa.x) * (pb.x - pa.x) + (pq.y - pa.y) * (pb.y - pa.y);
                if (std::fabs(cross(pa, pb, pq)) < 1e-9 && along > 0.0 && along < length2) {
                    // The number shown is the point's index from 0, in order of first appearance
                    // in the source.
                    error = "point " + std::to_string(q) + " lies inside a side of polygon " + o.name;
                    return false;
                }
            }
        }

    std::vector<std::array<int32_t, 3>> triangles;
    for (const Outline& o : outlines)
        if (!cutEars(o, points, triangles, error))
            return false;

    // Slant, then fit the bounding box onto the logo's box.
    double box[4] = {1e30, 1e30, -1e30, -1e30};
    for (Point2& p : points) {
        // Moves x in proportion to height: a slant of 0.2 shifts a point at y = 5 by 1. The box is
        // gathered from the slanted x, because the fit must hold the leaning shape. A shear keeps
        // areas and turning senses, so the triangles cut earlier still hold.
        p.x += slant * p.y;
        box[0] = std::min(box[0], p.x);
        box[1] = std::min(box[1], p.y);
        box[2] = std::max(box[2], p.x);
        box[3] = std::max(box[3], p.y);
    }
    // Width and height scale separately, so the shape may be stretched. Neither divisor is zero,
    // since every polygon has yielded a triangle with area. A source box from 0 to 10 fitted to
    // -1..1 has a scale of 0.2, which puts x = 5 at 0.
    const double sx = (fit[2] - fit[0]) / (box[2] - box[0]);
    const double sy = (fit[3] - fit[1]) / (box[3] - box[1]);
    mesh            = {};
    // Vertices are written in point order, so the triangles' indices carry over unchanged.
    for (const Point2& p : points)
        mesh.vertices.push_back({RoundCoordinate(fit[0] + (p.x - box[0]) * sx),
                                 RoundCoordinate(fit[1] + (p.y - box[1]) * sy), 0.0f});
    // Counter-clockwise from the cutting, written clockwise seen from +z.
    for (const auto& t : triangles)
        mesh.triangles.push_back({t[0], t[2], t[1]});
    return true;
}
