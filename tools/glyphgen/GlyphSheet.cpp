// The glyph sheet: each built glyph's triangles filled at 64 pixels a glyph unit, six glyphs a row.
#include "tools/glyphgen/GlyphSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Rasterises the built glyphs into one grey-scale image held in memory and returns it as the bytes
// of a PGM file. The glyphs are laid out in reading order, and each triangle is moved from glyph
// units into its cell's pixels with y turned downwards. It is then filled by testing pixel centres
// against its three sides. Triangles add their brightness to what is already there, so an overlap
// shows brighter than a single layer. Each cell's baseline goes on after its glyph.
std::string GlyphSheetPicture(const std::vector<BuiltGlyph>& glyphs) {
    constexpr int cellW = 210, cellH = 140, columns = 6, scale = 64;
    // Rounds up so that a part-filled last row gets its cells: 7 glyphs give (7 + 5) / 6 = 2 rows.
    // No glyphs give 0 rows and a picture of height 0.
    const int rows   = (static_cast<int>(glyphs.size()) + columns - 1) / columns;
    const int width  = cellW * columns;
    const int height = cellH * rows;
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height), 0);
    for (size_t g = 0; g < glyphs.size(); ++g) {
        const double originX = cellW * static_cast<double>(g % columns) + cellW / 2.0;
        // The baseline sits 25 pixels above the cell's bottom edge, leaving room for descending
        // parts.
        const double originY = cellH * static_cast<double>(g / columns) + cellH - 25.0;
        for (const auto& t : glyphs[g].triangles) {
            PlanePoint v[3];
            for (int k = 0; k < 3; ++k) {
                // The triangle indices count through the whole set, while points holds just this
                // glyph's own, so firstVertex is taken off first.
                const PlanePoint p = glyphs[g].points[static_cast<size_t>(t[k] - glyphs[g].firstVertex)];
                v[k]               = {originX + p.x * scale, originY - p.y * scale};
            }
            const int x0      = static_cast<int>(std::floor(std::min({v[0].x, v[1].x, v[2].x})));
            const int x1      = static_cast<int>(std::ceil(std::max({v[0].x, v[1].x, v[2].x})));
            const int y0      = static_cast<int>(std::floor(std::min({v[0].y, v[1].y, v[2].y})));
            const int y1      = static_cast<int>(std::ceil(std::max({v[0].y, v[1].y, v[2].y})));
            const double area = DoubledPlaneArea(v[0], v[1], v[2]);
            // The box is clamped to the picture, not to the cell, so a glyph wider than its cell
            // runs into the next one instead of being cut.
            for (int y = std::max(y0, 0); y <= std::min(y1, height - 1); ++y)
                for (int x = std::max(x0, 0); x <= std::min(x1, width - 1); ++x) {
                    const PlanePoint p = {x + 0.5, y + 0.5};
                    // Dividing by the triangle's own area makes the three weights non-negative
                    // inside it whichever way it turns, which matters because turning y downwards
                    // reverses the turning sense.
                    const double a     = DoubledPlaneArea(v[0], v[1], p) / area,
                                 b     = DoubledPlaneArea(v[1], v[2], p) / area,
                                 c     = DoubledPlaneArea(v[2], v[0], p) / area;
                    // A centre lying exactly on a side shared by two triangles passes for both.
                    // One layer gives 200 and a second stops at 255 rather than wrapping round to
                    // 144.
                    if (a >= 0 && b >= 0 && c >= 0)
                        pixels[static_cast<size_t>(y * width + x)] = static_cast<uint8_t>(
                            std::min(255, pixels[static_cast<size_t>(y * width + x)] + 200));
                }
        }
        // The baseline and the centre line of the cell, faintly.
        for (int x = 0; x < cellW; ++x)
            pixels[static_cast<size_t>(static_cast<int>(originY) * width + static_cast<int>(originX) -
                                       cellW / 2 + x)] |= 40;
    }
    std::string picture = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    picture.append(pixels.begin(), pixels.end());
    return picture;
}
