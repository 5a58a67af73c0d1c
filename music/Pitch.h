// The pitch model: linear periods (256 units a semitone, larger = lower), the note period of a note
// with a sample's transpose, the song's period limits and the table-driven period-to-frequency map.
#pragma once

#include <cstdint>

struct ModulePlayer;

// The four exponential tables, each 16 entries; their rules are given beside them in Pitch.cpp.
extern const uint16_t FrequencyT0[16];
extern const uint16_t FrequencyT1[16];
extern const uint16_t FrequencyT2[16];
extern const uint32_t FrequencyT3[16];

// Frequency value of a period: 6848 at period 0, doubling for every 3072 units less. Integer only.
uint32_t PeriodToFrequency(int32_t period);
// Limits a period to the song's periodMin and periodMax.
int32_t ClampPeriod(const ModulePlayer& player, int32_t period);
// Note period of note 1..96 with a transpose in 1/256 semitone: 12288 - ((note - 1) * 256 + transpose),
// taken modulo 65536 and read as signed 16-bit.
int32_t NotePeriod(uint8_t note, int16_t transpose);
// Mixer step of a frequency value: floor(frequency * 14 / 494) with bit 0 cleared, in 1/1024
// sample value per 44.1 kHz frame, kept to 16 bits.
uint16_t FrequencyToStep(uint32_t frequency);
