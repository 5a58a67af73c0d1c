// Linear periods to frequencies through four 16-entry exponential tables, one per hex digit of the
// offset period, with three multiplications and no floating point; period limits and note periods.
#include "music/Pitch.h"

#include "music/ModulePlayer.h"

// clang-format off
// T0[i] = 32768 * 2^(-i / 3072), to the nearest integer
const uint16_t FrequencyT0[16] = {32768, 32761, 32753, 32746, 32738, 32731, 32724, 32716,
                                   32709, 32702, 32694, 32687, 32679, 32672, 32665, 32657};
// T1[i] = 32768 * 2^(-i / 192)
const uint16_t FrequencyT1[16] = {32768, 32650, 32532, 32415, 32298, 32182, 32066, 31950,
                                   31835, 31720, 31606, 31492, 31379, 31266, 31153, 31041};
// T2[i] = 32768 * 2^(-i / 12)
const uint16_t FrequencyT2[16] = {32768, 30929, 29193, 27554, 26008, 24548, 23170, 21870,
                                   20643, 19484, 18390, 17358, 16384, 15464, 14596, 13777};
// T3[i] = 6848 * 2^((32 - 4 * i) / 3)
const uint32_t FrequencyT3[16] = {11131415, 4417505, 1753088, 695713, 276094, 109568, 43482, 17256,
                                    6848,     2718,    1078,    428,    170,    67,     27,    11};
// clang-format on

uint32_t PeriodToFrequency(int32_t period) {
    const uint32_t x = (static_cast<uint32_t>(period) + 32768u) & 0xFFFF;
    uint64_t f       = FrequencyT3[x >> 12];
    f                = f * FrequencyT2[(x >> 8) & 15] / 32768;
    f                = f * FrequencyT1[(x >> 4) & 15] / 32768;
    f                = f * FrequencyT0[x & 15] / 32768;
    return static_cast<uint32_t>(f);
}

int32_t ClampPeriod(const ModulePlayer& player, int32_t period) {
    if (period <= player.header.periodMin)
        period = player.header.periodMin;
    if (period >= player.header.periodMax)
        period = player.header.periodMax;
    return period;
}

int32_t NotePeriod(uint8_t note, int16_t transpose) {
    const int32_t linear = (note - 1) * 256 + transpose;
    return static_cast<int16_t>(static_cast<uint16_t>((12288 - linear) & 0xFFFF));
}

uint16_t FrequencyToStep(uint32_t frequency) {
    return static_cast<uint16_t>((static_cast<uint64_t>(frequency) * 14 / 494) & ~uint64_t{1});
}
