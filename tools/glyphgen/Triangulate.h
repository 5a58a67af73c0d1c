// Triangulation of one flat glyph piece: an outline with holes, by ear clipping after bridging each
// hole into the outline. An outline of n points with h holes gives n + 2h - 2 triangles, using only
// the outline points (no points are added inside).
#pragma once

#include <array>
#include <string>
#include <vector>

struct PlanePoint {
    double x, y;
};

// contours[0] is the outline, the rest are holes; each is a list of indices into points, in either
// turning sense. On success fills triangles (indices into points, clockwise seen from +z, y up) and
// returns true; otherwise returns false with a reason in error.
bool TriangulatePiece(const std::vector<PlanePoint>& points, const std::vector<std::vector<int>>& contours,
                      std::vector<std::array<int, 3>>& triangles, std::string& error);

// Twice the signed area of the triangle a, b, c: positive when counter-clockwise (y up).
double DoubledPlaneArea(PlanePoint a, PlanePoint b, PlanePoint c);
