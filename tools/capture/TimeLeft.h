// The capture's time left, from what each part of the show costs to draw. The frames still to draw
// are counted by order (from a silent run of the song before the capture). An order already drawn
// for a while costs what its frames took; one not yet drawn costs what the table kept with the tool
// says it costs against the orders of its class (light or dear) drawn so far. The middle of the
// show costs eight to ten times its start a frame, so the speed so far alone says far too little;
// until both classes still to come have been seen, there is no estimate.
//
//   TimeLeft left;
//   TimeLeftAddFrames(left, order, frames);       // for each order, before the capture
//   TimeLeftDrawn(left, order, seconds);          // after each frame drawn, with its wall time
//   if (TimeLeftEstimate(left, &secondsLeft))     // false while it cannot be trusted
#pragma once

#include <cstdint>

struct TimeLeft {
    double plannedFrames[256] = {}; // of the capture, by order
    double drawnFrames[256]   = {}; // drawn so far, by order
    double drawnSeconds[256]  = {}; // the wall time they took
};

// What a frame of the order costs in the table, milliseconds at 640x480 on the machine it was
// measured on; orders past the table cost what its dearest does.
double TimeLeftOrderCost(int32_t order);
// Counts frames more of the capture in the order.
void TimeLeftAddFrames(TimeLeft& left, int32_t order, double frames);
// One more frame drawn in the order, in seconds of wall time.
void TimeLeftDrawn(TimeLeft& left, int32_t order, double seconds);
// The seconds still to draw; false (and nothing) until every class of order still to come has
// enough frames drawn to go by.
bool TimeLeftEstimate(const TimeLeft& left, double* secondsLeft);
