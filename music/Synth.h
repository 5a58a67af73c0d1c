// The synthesiser: turns an instrument's recipe (music/SynthRecipe.h) into its sample values. Every
// sample of the song is made here, deterministically: the same recipe gives the same values in every
// program and build (doubles, + - * / floor and sqrt only, never contracted into fused operations).
// The show makes its song's samples once at start-up, before PlayerLoad (SynthSongImage); the song
// compiler makes those of any source it compiles. This is not the player, which stays integer-only.
#pragma once

#include "music/SynthRecipe.h"

#include <cstdint>

// The player's step for a note (1..96) of a sample with that transpose, in 1/1024 value per
// 44,100 Hz frame, as the channel update works it out (without its 16-bit bound).
uint32_t SynthNoteStep(int note, int transpose);
// Sample values per second at which the player plays that note: the step's rate.
double SynthPlaybackRate(int note, int transpose);

// The fundamentals of a wave step's voices (step.voices of them) in cycles per sample value, as the
// synthesiser places them: with a loop, whole units of the loop's grid (so they may differ from the
// exact pitch).
void SynthWaveVoiceCycles(const SynthInstrument& instrument, const SynthStep& step, double tuningHz,
                          double cycles[SynthMostVoices]);

// The work a recipe step takes to synthesise, in units of about one partial value of a looped
// wave (a few nanoseconds): sample values times the voices' partials below the Nyquist limit for
// a wave (four units each without a loop), twenty units a value for a tone, ten and one a burst for
// noise, two for a drive.
double SynthStepWork(const SynthInstrument& instrument, const SynthStep& step, double tuningHz);

// Doubles of work room SynthSample needs for an instrument: four for every sample value.
inline uint64_t SynthWorkDoubles(const SynthInstrument& instrument) {
    return 4 * (static_cast<uint64_t>(instrument.end) + 1);
}

enum SynthResult : uint8_t {
    SynthMade,      // the values are written
    SynthSilent,    // the recipe gives silence
    SynthNotFinite, // the recipe's result is not finite
};
// Makes the sample of an instrument: end + 1 values, full-scale 8-bit (-128..127) or 16-bit ones,
// into values; work holds SynthWorkDoubles(instrument) doubles. tuningHz is what written C-4 sounds
// at octave 0. Nothing is written to values unless the result is SynthMade.
SynthResult SynthSample(const SynthInstrument& instrument, double tuningHz, double* work, int16_t* values);
