// One walk step of a volume or panning envelope: the value for this tick, then the advance by one
// tick, honouring the sustain point while the key is held and the loop from loop end to loop start.
#pragma once

#include "music/ModuleFormat.h"

#include <cstdint>

// An envelope's shape as the instrument record holds it.
struct EnvelopeShape {
    uint8_t last;      // index of the last point
    uint8_t sustain;   // sustain point, 255 = none
    uint8_t loopStart; // loop start point
    uint8_t loopEnd;   // loop end point, 255 = no loop
    const EnvelopePoint* points;
};

EnvelopeShape VolumeEnvelope(const InstrumentRecord& record);
EnvelopeShape PanEnvelope(const InstrumentRecord& record);

// Returns the envelope value (0..64) at point *point, *tick ticks into its segment, and advances
// the two by one tick (or holds at the sustain point while keyOn is set).
int32_t EnvelopeStep(const EnvelopeShape& shape, uint32_t* point, uint16_t* tick, bool keyOn);
