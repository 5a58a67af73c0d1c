// The overlay's drawing: translucent boxes, lines and the small font's dots as quads in window
// pixels (y down), sized by the height of the picture in the window (a dot is two pixels where the
// picture is 480 high).
#include "tools/workbench/WorkbenchOverlay.h"

#include "platform/gl/GlHeaders.h"
#include "platform/gl/PictureFramebuffer.h"
#include "tools/workbench/OverlayFont.h"

#include <algorithm>

namespace {

// Draws the workbench's overlay with immediate-mode OpenGL, everything built from coloured quads.
// DrawOverlay places the picture in the window, sets up pixel coordinates and blending, then draws
// whichever parts the view asks for. Those parts go through block() for boxed text, or through
// drawTimeline() and drawProgress() for the strips, which rest on rect() and text(). Depth testing
// is off, so the order of the calls decides what covers what. The sizes derive from the canvas's
// dot, which keeps text and boxes in proportion.
struct Colour {
    float red, green, blue, alpha;
};

// clang-format off
constexpr Colour Backdrop = {0.0f,  0.0f,  0.0f,  0.62f};
constexpr Colour Text     = {0.92f, 0.92f, 0.88f, 1.0f};
constexpr Colour Faint    = {0.62f, 0.62f, 0.60f, 1.0f};
constexpr Colour Warning  = {1.0f,  0.55f, 0.45f, 1.0f};
constexpr Colour Accent   = {1.0f,  0.85f, 0.3f,  1.0f};
constexpr Colour Filled   = {0.45f, 0.75f, 1.0f,  0.9f};
constexpr Colour Track    = {1.0f,  1.0f,  1.0f,  0.18f};
constexpr Colour LoopSpan = {1.0f,  0.85f, 0.3f,  0.22f};
// The scene kinds' bars, by the kind's number.
constexpr Colour Kinds[] = {
    {0.55f, 0.45f, 0.75f, 0.85f}, {0.85f, 0.55f, 0.35f, 0.85f}, {0.40f, 0.70f, 0.55f, 0.85f},
    {0.75f, 0.40f, 0.50f, 0.85f}, {0.45f, 0.60f, 0.85f, 0.85f}, {0.80f, 0.75f, 0.35f, 0.85f},
    {0.35f, 0.70f, 0.80f, 0.85f}, {0.70f, 0.50f, 0.80f, 0.85f}, {0.60f, 0.75f, 0.35f, 0.85f},
    {0.80f, 0.45f, 0.35f, 0.85f},
};
// clang-format on

struct Canvas {
    int32_t left, top, width, height; // the picture in the window, y down
    int32_t dot;                      // pixels of a font dot
};

// Relies on the projection and state DrawOverlay sets: x and y are window pixels with y down, and
// texturing is off so the plain colour shows.
void rect(float x, float y, float w, float h, const Colour& c) {
    glColor4f(c.red, c.green, c.blue, c.alpha);
    glBegin(GL_QUADS);
    glVertex2f(x, y);
    glVertex2f(x + w, y);
    glVertex2f(x + w, y + h);
    glVertex2f(x, y + h);
    glEnd();
}

// Counts the blank column after every character, the last one included, and takes one cell per
// byte of the string.
int32_t textWidth(const std::string& text, int32_t dot) {
    return static_cast<int32_t>(text.size()) * (OverlayFontWidth + 1) * dot;
}

// Three dots of space separate one line's glyphs from the next.
int32_t lineHeight(int32_t dot) {
    return (OverlayFontHeight + 3) * dot;
}

void text(int32_t x, int32_t y, const std::string& line, int32_t dot, const Colour& c) {
    glColor4f(c.red, c.green, c.blue, c.alpha);
    // One glBegin covers the whole line, as all its dots share a colour; each lit dot adds four
    // vertices.
    glBegin(GL_QUADS);
    for (size_t i = 0; i < line.size(); ++i) {
        const int32_t cellX = x + static_cast<int32_t>(i) * (OverlayFontWidth + 1) * dot;
        for (int32_t row = 0; row < OverlayFontHeight; ++row) {
            for (int32_t column = 0; column < OverlayFontWidth; ++column) {
                if (!OverlayGlyphLit(line[i], column, row)) {
                    continue;
                }
                const auto px = static_cast<float>(cellX + column * dot);
                const auto py = static_cast<float>(y + row * dot);
                const auto d  = static_cast<float>(dot);
                glVertex2f(px, py);
                glVertex2f(px + d, py);
                glVertex2f(px + d, py + d);
                glVertex2f(px, py + d);
            }
        }
    }
    glEnd();
}

// The lines cut to fit width pixels, at spaces where they can be.
std::vector<std::string> wrapped(const std::vector<std::string>& lines, int32_t width, int32_t dot) {
    // The floor of 8 characters also covers a width that is zero or negative. With a limit of 0
    // the loop below would cut nothing off and never end.
    const auto most = static_cast<size_t>(std::max(8, width / ((OverlayFontWidth + 1) * dot)));
    std::vector<std::string> out;
    for (std::string line : lines) {
        while (line.size() > most) {
            size_t cut = line.rfind(' ', most);
            // A space in the first half of the limit is ignored, since breaking there would leave
            // a very short line. With most at 40, a space at 30 cuts there and the next line
            // starts at 31, while a last space at 12 gives a hard cut at 40.
            cut        = cut == std::string::npos || cut < most / 2 ? most : cut;
            out.push_back(line.substr(0, cut));
            line = line.substr(cut == most ? cut : cut + 1);
        }
        // An empty input line still yields one empty line, so callers that want no box must pass
        // an empty list.
        out.push_back(line);
    }
    return out;
}

// A box of lines at (x, y), its backdrop behind; returns its height.
int32_t block(int32_t x, int32_t y, const std::vector<std::string>& lines, int32_t dot, const Colour& c) {
    // Zero height lets a caller stacking blocks add the result without leaving a gap.
    if (lines.empty()) {
        return 0;
    }
    int32_t width = 0;
    for (const std::string& line : lines) {
        width = std::max(width, textWidth(line, dot));
    }
    const int32_t pad    = 2 * dot;
    const int32_t height = static_cast<int32_t>(lines.size()) * lineHeight(dot);
    // The backdrop leaves out the spacing below the last line, but the returned height keeps it,
    // so stacked boxes stand three dots apart.
    rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width + 2 * pad),
         static_cast<float>(height + 2 * pad - 3 * dot), Backdrop);
    for (size_t i = 0; i < lines.size(); ++i) {
        text(x + pad, y + pad + static_cast<int32_t>(i) * lineHeight(dot), lines[i], dot, c);
    }
    return height + 2 * pad;
}

// x of a frame along a strip of the picture's width.
float along(const Canvas& canvas, int64_t frame, int64_t frames) {
    // Frame 300 of 1200 on a picture 640 wide lands 160 pixels from its left edge. With no frames
    // everything falls on that edge instead of dividing by zero.
    const double share = frames > 0 ? static_cast<double>(frame) / static_cast<double>(frames) : 0.0;
    return static_cast<float>(canvas.left + share * canvas.width);
}

void drawProgress(const OverlayView& view, const Canvas& canvas) {
    const auto d       = static_cast<float>(canvas.dot);
    const float line   = static_cast<float>(lineHeight(canvas.dot));
    const float h      = 4 * d;
    // Laid out from the bottom up: the bar is four dots high and ends six dots above the picture's
    // lower edge, with the text one line above it.
    const float top    = static_cast<float>(canvas.top + canvas.height) - h - 6 * d;
    const float x0     = static_cast<float>(canvas.left) + 4 * d;
    const float w      = static_cast<float>(canvas.width) - 8 * d;
    // At least 1, so that share() never divides by zero.
    const double total = static_cast<double>(std::max<int64_t>(view.frames, 1));
    const auto share = [&](int64_t frame) { return static_cast<float>(static_cast<double>(frame) / total); };
    rect(x0 - d, top - 2 * d - line, w + 2 * d, h + 3 * d + line, Backdrop);
    rect(x0, top, w, h, Track);
    rect(x0, top, w * share(view.progressFrame), h, Filled);
    // Half a dot is taken off to centre the marker on the target; it stands out a dot above and
    // below the bar.
    rect(x0 + w * share(view.progressTarget) - d / 2, top - d, d, h + 2 * d, Accent);
    text(static_cast<int32_t>(x0), static_cast<int32_t>(top - line), view.progressText, canvas.dot, Text);
}

// The first lanes are tall enough for the names; the rest, of the short entries that overlap them,
// are thin bars.
constexpr int32_t NamedLanes = 4;

// Lane 6 starts four full lines plus two thin bars of three dots down. Given the number of lanes,
// the same sum is the height of them all.
int32_t laneTop(int32_t lane, int32_t dot) {
    const int32_t named = std::min(lane, NamedLanes);
    return named * lineHeight(dot) + (lane - named) * 3 * dot;
}

void drawTimeline(const OverlayView& view, const Canvas& canvas) {
    const int32_t dot    = canvas.dot;
    const int32_t header = lineHeight(dot) + dot;
    // The strip is a header for order numbers, the lanes, and four dots at the bottom for the
    // marks. It keeps room for one lane even when there are none.
    const int32_t height = header + laneTop(std::max(1, view.lanes), dot) + 4 * dot;
    const int32_t top    = canvas.top + canvas.height - height;
    rect(static_cast<float>(canvas.left), static_cast<float>(top), static_cast<float>(canvas.width),
         static_cast<float>(height), Backdrop);
    if (view.loopFirst >= 0) {
        // loopLast is itself part of the loop, so the span ends where the following frame begins.
        const float a = along(canvas, view.loopFirst, view.frames),
                    b = along(canvas, view.loopLast + 1, view.frames);
        rect(a, static_cast<float>(top), b - a, static_cast<float>(height), LoopSpan);
    }
    // The orders: a tick and the number where it fits.
    int32_t lastLabelEnd = -1000;
    for (size_t i = 0; i < view.orderStarts.size(); ++i) {
        const float x = along(canvas, view.orderStarts[i], view.frames);
        rect(x, static_cast<float>(top), 1.0f, static_cast<float>(height), Track);
        // orderNumbers runs parallel to orderStarts and must be at least as long.
        const std::string number = std::to_string(view.orderNumbers[i]);
        // Every order gets its tick, but a number is skipped if it would crowd the one before. At
        // dot 2, a label ending at 50 lets the next be drawn from a tick at 53 on.
        if (static_cast<int32_t>(x) > lastLabelEnd + dot) {
            text(static_cast<int32_t>(x) + dot, top + dot, number, dot, Faint);
            lastLabelEnd = static_cast<int32_t>(x) + dot + textWidth(number, dot);
        }
    }
    // The entries, one lane each where they overlap, named where the name fits.
    for (const TimelineBar& bar : view.bars) {
        const float a = along(canvas, bar.first, view.frames), b = along(canvas, bar.last + 1, view.frames);
        const float y      = static_cast<float>(top + header + laneTop(bar.lane, dot));
        const bool named   = bar.lane < NamedLanes;
        const int32_t tall = named ? lineHeight(dot) - dot : 2 * dot;
        // One pixel is left free between neighbouring bars, yet a very short entry still shows as
        // one pixel. The kind wraps round the ten colours, so kind 12 uses index 2.
        rect(a, y, std::max(1.0f, b - a - 1.0f), static_cast<float>(tall),
             Kinds[static_cast<size_t>(bar.kind) % (sizeof Kinds / sizeof Kinds[0])]);
        // A name is drawn whole or not at all, with a dot of room on either side.
        if (named && textWidth(bar.name, dot) + 2 * dot <= static_cast<int32_t>(b - a)) {
            text(static_cast<int32_t>(a) + dot, static_cast<int32_t>(y) + dot, bar.name, dot,
                 {0.05f, 0.05f, 0.05f, 1});
        }
    }
    // The states kept: ticks along the bottom, bright for an exact picture.
    const float marksTop = static_cast<float>(top + height - 3 * dot);
    for (const TimelineMark& mark : view.marks) {
        // exact takes precedence over picture; a mark with neither gets the faintest colour.
        const Colour& c = mark.exact ? Filled : mark.picture ? Faint : Track;
        rect(along(canvas, mark.frame, view.frames), marksTop, 1.0f, static_cast<float>(3 * dot), c);
    }
    // The playhead.
    rect(along(canvas, view.playhead, view.frames) - 1.0f, static_cast<float>(top), 2.0f,
         static_cast<float>(height), Accent);
}

} // namespace

void DrawOverlay(const OverlayView& view, int32_t windowWidth, int32_t windowHeight) {
    const PicturePlace place = picturePlacement(windowWidth, windowHeight);
    // place.y counts up from the window's bottom, while the canvas counts down from its top. A
    // picture 480 high at y 20 in a window 600 high has its top at 100.
    Canvas canvas = {place.x, windowHeight - (place.y + place.height), place.width, place.height, 1};
    // Integer division keeps dots at whole pixels: 480 gives 2, 700 still gives 2, and anything
    // under 240 is held at 1.
    canvas.dot    = std::max(1, place.height / 240);
    glViewport(0, 0, windowWidth, windowHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top are passed swapped, which makes y grow downwards and one unit equal one
    // window pixel.
    glOrtho(0.0, windowWidth, windowHeight, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    const int32_t dot    = canvas.dot;
    const int32_t margin = 3 * dot;
    // Takes off the margin on both sides and the two dots of padding block() adds at each side, so
    // wrapped text stays inside the picture.
    const int32_t inner  = canvas.width - 2 * margin - 4 * dot;
    if (view.empty) {
        // Opaque, to hide the picture completely; it comes first so that messages and the other
        // parts remain visible on top.
        rect(static_cast<float>(canvas.left), static_cast<float>(canvas.top),
             static_cast<float>(canvas.width), static_cast<float>(canvas.height), {0, 0, 0, 1});
        const std::vector<std::string> reason = wrapped({view.emptyReason}, inner, dot);
        block(canvas.left + margin, canvas.top + canvas.height / 2 - lineHeight(dot), reason, dot, Faint);
    }
    // The messages, and the error after them.
    int32_t y = canvas.top + margin;
    // y moves down by the height of the messages, which puts the error directly below them, or in
    // their place when there are none.
    y += block(canvas.left + margin, y, wrapped(view.messages, inner, dot), dot, Text);
    block(canvas.left + margin, y,
          wrapped(view.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{view.error},
                  inner, dot),
          dot, Warning);
    if (view.timeline) {
        drawTimeline(view, canvas);
    }
    if (view.progress) {
        drawProgress(view, canvas);
    }
    // The timeline and the progress bar occupy the same bottom edge, so the state word gives way
    // to either.
    if (!view.state.empty() && !view.timeline && !view.progress) {
        block(canvas.left + margin, canvas.top + canvas.height - margin - lineHeight(dot) - dot, {view.state},
              dot, Accent);
    }
    if (view.help) {
        // As large as fits the picture's width.
        int32_t helpDot = dot, width = 0;
        for (;; --helpDot) {
            width = 0;
            for (const std::string& line : view.helpLines) {
                width = std::max(width, textWidth(line, helpDot));
            }
            if (helpDot == 1 || width + 2 * margin <= canvas.width) {
                break;
            }
        }
        const int32_t height = static_cast<int32_t>(view.helpLines.size()) * lineHeight(helpDot);
        // Centred, but never nearer the left or top edge than the margin, even if the text is
        // larger than the picture.
        block(canvas.left + std::max(margin, (canvas.width - width) / 2),
              canvas.top + std::max(margin, (canvas.height - height) / 2), view.helpLines, helpDot, Text);
    }
    if (view.prompt) {
        // The underscore stands as a cursor after the typed text. Drawn last, the prompt lies over
        // the help and the timeline.
        const std::string line = "go to (ORDER:ROW or entry number): " + view.promptText + "_";
        block(canvas.left + std::max(margin, (canvas.width - textWidth(line, dot)) / 2),
              canvas.top + canvas.height / 3, {line}, dot, Accent);
    }
}
