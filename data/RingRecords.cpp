// The ring records. All of them flip at the same events and share one array of fired flags,
// so an event fires once in the whole show, for whichever ring entry meets it first.
// Written by qelv-show (tools/show) from data/show/rings.txt; edit the source, not this file.
#include "data/ShowRecords.h"

// clang-format off
const SongPos RingEvents[RingEventCount] = {
    // order  row
    {  1,     52 },
    {  2,     48 },
    {  2,     50 },
    {  2,     54 },
    {  2,     56 },
};

uint8_t RingEventsFired[RingEventCount] = {};

//                  alpha   angle rings first step phase outer  inner spin   events
RingParams Rings1 = {0.02f, 0,    5,    10,   2,   0.3f, 10.5f, 3.2f, 2.05f, RingEventCount, RingEvents, RingEventsFired};
RingParams Rings2 = {0.04f, 0,    5,    10,   2,   0.3f, 11,    3.2f, 4.4f,  RingEventCount, RingEvents, RingEventsFired};
RingParams Rings3 = {0.04f, 0,    5,    10,   2,   0.3f, 11.5f, 3.2f, 8.6f,  RingEventCount, RingEvents, RingEventsFired};
RingParams Rings4 = {0.04f, 0,    5,    10,   2,   0.3f, 12,    3.2f, 8.9f,  RingEventCount, RingEvents, RingEventsFired};
RingParams Rings5 = {0.06f, 0,    10,   10,   2,   0.3f, 22.5f, 3.2f, 14.1f, RingEventCount, RingEvents, RingEventsFired};
// clang-format on
