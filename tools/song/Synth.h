// The synthesiser as the song's tools call it: an instrument of the parsed source made into the
// programs' recipe records (music/SynthRecipe.h) and synthesised by the same code that makes the
// show's samples at start-up (music/Synth.h), so the two can never drift apart.
#pragma once

#include "music/SynthRecipe.h"
#include "tools/song/SongSource.h"

#include <cstdint>
#include <string>
#include <vector>

// The recipe's steps as the programs hold them.
std::vector<SynthStep> SynthStepsOf(const InstrumentSource& instrument);
// The instrument's sample shape and recipe as the programs hold them, its steps those given.
SynthInstrument SynthInstrumentOf(const InstrumentSource& instrument, const std::vector<SynthStep>& steps);

// Sample values per second at which the player plays a note (1..96) of a sample with the given
// transpose: the player's step for that note's period, in 1/1024 value per 44,100 Hz frame.
double PlaybackRate(int note, int transpose);
// The player's step for a note of a sample with that transpose, as the channel update works it out.
uint32_t NoteStep(int note, int transpose);

// The fundamentals of a wave step's voices in cycles per sample value, as the synthesiser places
// them: with a loop, whole units of the loop's grid (so they may differ from the exact pitch).
std::vector<double> WaveVoiceCycles(const InstrumentSource& instrument, const RecipeStep& step,
                                    double tuningHz);

// The work a recipe step takes to synthesise, in units of about one partial value of a looped
// wave (a few nanoseconds): sample values times the voices' partials below the Nyquist limit for
// a wave (four units each without a loop), twenty units a value for a tone, ten and one a burst for
// noise, two for a drive.
double SynthesisWork(const InstrumentSource& instrument, const RecipeStep& step, double tuningHz);
// The most work a whole song's synthesis may take: about a second.
constexpr double SynthesisWorkLimit = 134217728.0;

// The sample of an instrument: end + 1 values, full-scale 8-bit (-128..127) or 16-bit values.
// tuningHz is what written C-4 sounds at octave 0. False with a message when the recipe gives
// silence or a result that is not finite.
bool SynthesizeSample(const InstrumentSource& instrument, double tuningHz, std::vector<int16_t>& values,
                      std::string& error);
