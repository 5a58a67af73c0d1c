// The capture's time left by the cost of each order of the show.
#include "tools/capture/TimeLeft.h"

namespace {

// Milliseconds a frame of each order (index) costs at 640x480, read from one capture of the whole
// show to MP4 at 60 frames a second on 15 cores (its progress lines timed: the curve is
// tests/capture/cost-curve-640x480.txt). Only their ratios within a class count.
constexpr double OrderCosts[] = {
    1.8,                                           // 0: never drawn from the start
    3.5,  1.8,  1.4,  1.4,  1.5,  2.4,  8.3, 12.4, // 1 to 8: crawlers, words and meshes; the blobs from 7
    13.5, 13.2, 14.0, 14.1, 14.1, 14.6, 2.8, 1.8,  // 9 to 16: the blobs and the field, then the flower
};
constexpr int32_t OrderCount = sizeof OrderCosts / sizeof OrderCosts[0];
constexpr double DearestCost = 14.6;

// Orders whose frames cost this much or more in the table are dear (the blobs' and the field's
// isosurfaces); their cost against the light ones' differs with the machine and the picture's size.
constexpr double DearCost = 5.0;
// Frames of an order, or of a class, drawn before their cost is gone by: fewer say more of the
// start-up and of the frame pipeline's slack than of the drawing.
constexpr double TrustedFrames = 60.0;

bool dear(int32_t order) {
    return TimeLeftOrderCost(order) >= DearCost;
}

} // namespace

double TimeLeftOrderCost(int32_t order) {
    return order >= 0 && order < OrderCount ? OrderCosts[order] : DearestCost;
}

void TimeLeftAddFrames(TimeLeft& left, int32_t order, double frames) {
    if (order >= 0 && order < 256) {
        left.plannedFrames[order] += frames;
    }
}

void TimeLeftDrawn(TimeLeft& left, int32_t order, double seconds) {
    if (order >= 0 && order < 256) {
        left.drawnFrames[order] += 1;
        left.drawnSeconds[order] += seconds;
    }
}

bool TimeLeftEstimate(const TimeLeft& left, double* secondsLeft) {
    // Each class's seconds against its frames' weight in the table.
    double classSeconds[2] = {}, classWeight[2] = {}, classFrames[2] = {};
    for (int32_t order = 0; order < 256; ++order) {
        const int c = dear(order) ? 1 : 0;
        classSeconds[c] += left.drawnSeconds[order];
        classWeight[c] += left.drawnFrames[order] * TimeLeftOrderCost(order);
        classFrames[c] += left.drawnFrames[order];
    }
    double seconds = 0;
    for (int32_t order = 0; order < 256; ++order) {
        const double remaining = left.plannedFrames[order] - left.drawnFrames[order];
        if (remaining <= 0) {
            continue;
        }
        if (left.drawnFrames[order] >= TrustedFrames) {
            seconds += remaining * left.drawnSeconds[order] / left.drawnFrames[order];
            continue;
        }
        const int c = dear(order) ? 1 : 0;
        if (classFrames[c] < TrustedFrames) {
            return false;
        }
        seconds += remaining * TimeLeftOrderCost(order) * classSeconds[c] / classWeight[c];
    }
    *secondsLeft = seconds;
    return true;
}
