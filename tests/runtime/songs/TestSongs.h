// Song images for the runtime's and the capture tool's tests, built with the module writer: the
// show's timeline (17 orders of 64-row patterns with the show's pattern breaks), silent or with a
// loud square wave on four channels that drives the mix past the 16-bit range.
#pragma once

#include <cstdint>
#include <vector>

// Rows each order plays in the timeline song: 64, except orders 6, 8, 9, 10 (60), 11 (61), 7 (33).
uint32_t TimelineRowsInOrder(uint32_t order);
// The timeline song at speed (ticks a row) and tempo; loud adds the square wave from 1:0 on.
std::vector<uint8_t> TimelineSong(uint8_t speed, uint8_t tempo, bool loud);
// Frames one row lasts at speed and tempo (a tick is 44100 * 2.5 / tempo frames).
double TimelineRowFrames(uint8_t speed, uint8_t tempo);
