// Envelope walking: interpolation between points truncated toward zero, hold at the last point,
// sustain at the start of the sustain point's segment, loop one tick after the loop end is reached.
#include "music/Envelope.h"

EnvelopeShape VolumeEnvelope(const InstrumentRecord& r) {
    return {r.volEnvLast, r.volEnvSustain, r.volEnvLoopStart, r.volEnvLoopEnd, r.volEnv};
}

EnvelopeShape PanEnvelope(const InstrumentRecord& r) {
    return {r.panEnvLast, r.panEnvSustain, r.panEnvLoopStart, r.panEnvLoopEnd, r.panEnv};
}

int32_t EnvelopeStep(const EnvelopeShape& shape, uint32_t* point, uint16_t* tick, bool keyOn) {
    uint32_t q = *point;
    uint16_t k = *tick;
    if (k != 0 && q == shape.loopEnd) {
        q      = shape.loopStart;
        *point = q;
    }
    if (q == shape.last)
        return shape.points[q].value;
    const int32_t ticks = shape.points[q].ticks;
    const int32_t from  = shape.points[q].value;
    const int32_t to    = shape.points[q + 1].value;
    // In 64 bits: 16-bit values and tick counts make products beyond 32 bits. C++ division
    // truncates toward zero.
    const int32_t value = static_cast<int32_t>(from + int64_t{to - from} * k / ticks);
    if (!(k == 0 && keyOn && q == shape.sustain)) {
        k = static_cast<uint16_t>(k + 1);
        if (k >= ticks) {
            k = 0;
            ++q;
        }
    }
    *point = q;
    *tick  = k;
    return value;
}
