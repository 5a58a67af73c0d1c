// The five ring records. All of them flip at the same events and share one array of fired flags,
// so an event fires once in the whole show, for whichever ring entry meets it first.
#include "data/RingShape.h"
#include "data/ShowRecords.h"

// clang-format off
//                 alpha  angle  rings  first  step  phase  outer   inner  spin   events
RingParams Rings1 = {0.02f, 0.0f, 5.0f,  10.0f, 2.0f, 0.3f, 10.5f,  3.2f,  2.05f, RingEventCount, RingEvents, RingEventsFired};
RingParams Rings2 = {0.04f, 0.0f, 5.0f,  10.0f, 2.0f, 0.3f, 11.0f,  3.2f,  4.4f,  RingEventCount, RingEvents, RingEventsFired};
RingParams Rings3 = {0.04f, 0.0f, 5.0f,  10.0f, 2.0f, 0.3f, 11.5f,  3.2f,  8.6f,  RingEventCount, RingEvents, RingEventsFired};
RingParams Rings4 = {0.04f, 0.0f, 5.0f,  10.0f, 2.0f, 0.3f, 12.0f,  3.2f,  8.9f,  RingEventCount, RingEvents, RingEventsFired};
RingParams Rings5 = {0.06f, 0.0f, 10.0f, 10.0f, 2.0f, 0.3f, 22.5f,  3.2f,  14.1f, RingEventCount, RingEvents, RingEventsFired};
// clang-format on
