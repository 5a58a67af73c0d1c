// Ear clipping with hole bridges for the glyph generator. Among all ears it always clips the one
// whose smallest angle is largest, so the long straight strokes split into well-shaped triangles.
#include "tools/glyphgen/Triangulate.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns an outline and its holes into triangles by first making them one ring of point indices and
// then cutting corners off that ring. TriangulatePiece sets the turning senses, has bridgeHole
// splice in the holes one after another, and clips ears until three corners are left. The segment
// and ring tests decide whether a bridge is clear, while the triangle and angle tests choose the
// ears. Points are referred to by index throughout and are neither moved nor added. This tolerance
// keeps rounding errors from deciding the comparisons.
constexpr double eps = 1e-9;

// Positive when b lies to the left of the line from o to a, negative to the right, near zero when
// all three are in line. With o (0,0), a (2,0) and b (0,3) it is 6, twice the triangle's area.
double cross(PlanePoint o, PlanePoint a, PlanePoint b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Shoelace sum over the ring's sides, the last one closing back to the first point. The callers
// use its sign: positive means counter-clockwise.
double contourArea(const std::vector<PlanePoint>& points, const std::vector<int>& ring) {
    double sum = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const PlanePoint a = points[ring[i]], b = points[ring[(i + 1) % ring.size()]];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;
}

// True when p lies inside or on the border of the counter-clockwise triangle a, b, c.
bool inTriangle(PlanePoint p, PlanePoint a, PlanePoint b, PlanePoint c) {
    return cross(a, b, p) >= -eps && cross(b, c, p) >= -eps && cross(c, a, p) >= -eps;
}

bool onSegment(PlanePoint p, PlanePoint a, PlanePoint b) {
    // A cross product near zero shows just that p is on the endless line through a and b; the box
    // comparisons then limit it to the stretch between them.
    return std::fabs(cross(a, b, p)) <= eps && p.x >= std::min(a.x, b.x) - eps &&
           p.x <= std::max(a.x, b.x) + eps && p.y >= std::min(a.y, b.y) - eps &&
           p.y <= std::max(a.y, b.y) + eps;
}

// True when segments p-q and a-b share any point other than a common end.
bool segmentsMeet(PlanePoint p, PlanePoint q, PlanePoint a, PlanePoint b) {
    auto same = [](PlanePoint u, PlanePoint v) {
        return std::fabs(u.x - v.x) <= eps && std::fabs(u.y - v.y) <= eps;
    };
    // A bridge necessarily touches the sides that meet at its own two ends, and those contacts
    // must not count as obstacles.
    const bool sharedEnd = same(p, a) || same(p, b) || same(q, a) || same(q, b);
    const double d1 = cross(p, q, a), d2 = cross(p, q, b), d3 = cross(a, b, p), d4 = cross(a, b, q);
    // A true crossing has each segment's ends strictly on opposite sides of the other. What is
    // left after this are touches, which count unless the segments have an end in common.
    if (((d1 > eps && d2 < -eps) || (d1 < -eps && d2 > eps)) &&
        ((d3 > eps && d4 < -eps) || (d3 < -eps && d4 > eps)))
        return true;
    if (sharedEnd)
        return false;
    return onSegment(a, p, q) || onSegment(b, p, q) || onSegment(p, a, b) || onSegment(q, a, b);
}

bool insideRing(const std::vector<PlanePoint>& points, const std::vector<int>& ring, PlanePoint p) {
    bool inside = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const PlanePoint a = points[ring[i]], b = points[ring[j]];
        // Counts the sides crossed by a ray going right from p; an odd count means inside. The
        // first comparison counts a corner at p's height consistently and rejects horizontal
        // sides, so the division never has a zero divisor.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

double smallestAngle(PlanePoint a, PlanePoint b, PlanePoint c) {
    auto angle = [](PlanePoint o, PlanePoint u, PlanePoint v) {
        const double ux = u.x - o.x, uy = u.y - o.y, vx = v.x - o.x, vy = v.y - o.y;
        // atan2 of the cross and dot products gives the angle from 0 to pi without normalising the
        // sides.
        return std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy);
    };
    return std::min({angle(a, b, c), angle(b, c, a), angle(c, a, b)});
}

// Joins a hole into the ring by a bridge from the hole's rightmost point to the nearest ring point
// that it can see; the bridge's two ends appear twice in the joined ring.
bool bridgeHole(const std::vector<PlanePoint>& points, std::vector<int>& ring, const std::vector<int>& hole,
                const std::vector<std::vector<int>>& allHoles, std::string& error) {
    size_t m = 0;
    for (size_t i = 1; i < hole.size(); ++i)
        if (points[hole[i]].x > points[hole[m]].x)
            m = i;
    const PlanePoint from = points[hole[m]];
    std::vector<size_t> order(ring.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    auto distance = [&](size_t i) {
        return std::hypot(points[ring[i]].x - from.x, points[ring[i]].y - from.y);
    };
    // Nearest points are tried first to keep the bridge short. The stable sort leaves equally
    // distant ones in ring order, so the choice is repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return distance(a) < distance(b); });
    auto crossesRing = [&](const std::vector<int>& r, PlanePoint to) {
        for (size_t i = 0; i < r.size(); ++i)
            if (segmentsMeet(from, to, points[r[i]], points[r[(i + 1) % r.size()]]))
                return true;
        return false;
    };
    for (size_t candidate : order) {
        const PlanePoint to = points[ring[candidate]];
        bool clear          = !crossesRing(ring, to);
        for (const std::vector<int>& h : allHoles)
            clear = clear && !crossesRing(h, to);
        // A line that crosses nothing may still run wholly outside the outline, over a notch, or
        // through a hole. Testing its midpoint rules that out.
        const PlanePoint mid = {(from.x + to.x) / 2, (from.y + to.y) / 2};
        clear                = clear && insideRing(points, ring, mid);
        for (const std::vector<int>& h : allHoles)
            clear = clear && !insideRing(points, h, mid);
        if (!clear)
            continue;
        // Goes along the ring to the candidate, once round the hole from m back to m, then on from
        // the candidate again. Ring 0 1 2 3 with hole 4 5 6, bridged from 6 to 1, becomes 0 1 6 4
        // 5 6 1 2 3: two entries more than the points.
        std::vector<int> joined(ring.begin(), ring.begin() + static_cast<long>(candidate) + 1);
        for (size_t i = 0; i <= hole.size(); ++i)
            joined.push_back(hole[(m + i) % hole.size()]);
        joined.insert(joined.end(), ring.begin() + static_cast<long>(candidate), ring.end());
        ring = joined;
        return true;
    }
    error = "no bridge from a hole to its outline";
    return false;
}

} // namespace

double DoubledPlaneArea(PlanePoint a, PlanePoint b, PlanePoint c) {
    return cross(a, b, c);
}

// contours must hold an outline of at least three points. Triangles are appended, so several
// pieces can share one list; after a failure those already clipped remain in it.
bool TriangulatePiece(const std::vector<PlanePoint>& points, const std::vector<std::vector<int>>& contours,
                      std::vector<std::array<int, 3>>& triangles, std::string& error) {
    std::vector<int> ring = contours[0];
    // With the outline counter-clockwise and the holes clockwise, the filled side is to the left
    // of every side of the joined ring, which the convexity test below depends on.
    if (contourArea(points, ring) < 0)
        std::reverse(ring.begin(), ring.end());
    std::vector<std::vector<int>> holes(contours.begin() + 1, contours.end());
    for (std::vector<int>& hole : holes)
        if (contourArea(points, hole) > 0)
            std::reverse(hole.begin(), hole.end());
    // Holes reaching farthest right are joined first, so later bridges cannot cross earlier ones.
    auto maxX = [&](const std::vector<int>& h) {
        double x = -1e30;
        for (int i : h)
            x = std::max(x, points[i].x);
        return x;
    };
    std::stable_sort(holes.begin(), holes.end(),
                     [&](const auto& a, const auto& b) { return maxX(a) > maxX(b); });
    for (size_t i = 0; i < holes.size(); ++i) {
        // Holes before this one are already part of ring and are tested there, so the list passed
        // on holds those still to be joined.
        const std::vector<std::vector<int>> later(holes.begin() + static_cast<long>(i) + 1, holes.end());
        if (!bridgeHole(points, ring, holes[i], later, error))
            return false;
    }

    // Each pass removes one corner and yields one triangle, so a ring of 9 entries gives 6 here
    // and the last one below.
    while (ring.size() > 3) {
        long best        = -1;
        double bestAngle = -1;
        const size_t n   = ring.size();
        for (size_t i = 0; i < n; ++i) {
            const int a = ring[(i + n - 1) % n], b = ring[i], c = ring[(i + 1) % n];
            const PlanePoint pa = points[a], pb = points[b], pc = points[c];
            // A reflex or straight corner cannot be an ear. It may become one later, when a
            // neighbour has been clipped.
            if (cross(pa, pb, pc) <= eps)
                continue;
            bool ear = true;
            for (size_t j = 0; j < n && ear; ++j) {
                const int p = ring[j];
                // Compared by index because a bridge's ends occur twice in the ring, and the
                // second copy of a corner must not block its own ear.
                if (p == a || p == b || p == c)
                    continue;
                ear = !inTriangle(points[p], pa, pb, pc);
            }
            if (!ear)
                continue;
            const double angle = smallestAngle(pa, pb, pc);
            // The margin makes near-equal ears go to the earliest one, so rounding noise does not
            // change the result.
            if (angle > bestAngle + eps) {
                bestAngle = angle;
                best      = static_cast<long>(i);
            }
        }
        if (best < 0) {
            error = "no ear left to clip";
            return false;
        }
        const size_t i = static_cast<size_t>(best);
        // The ring runs counter-clockwise, so naming the next point before the ear's tip gives the
        // clockwise order that callers expect.
        triangles.push_back({ring[(i + n - 1) % n], ring[(i + 1) % n], ring[i]});
        ring.erase(ring.begin() + best);
    }
    // The loop stops before testing the last three corners, so their turn is checked here.
    if (cross(points[ring[0]], points[ring[1]], points[ring[2]]) <= eps) {
        error = "the last triangle is flat";
        return false;
    }
    triangles.push_back({ring[0], ring[2], ring[1]});
    return true;
}
