// An instrument's synthesis recipe as the programs hold it: the sample's shape and the steps that
// make its values (music/Synth.h). The song compiler writes these records from data/song/ into
// data/SongImage.cpp, and makes them from any source folder it compiles.
#pragma once

#include <cstdint>

enum SynthKind : uint8_t { SynthWave, SynthTone, SynthNoise, SynthDrive };
enum SynthShape : uint8_t { SynthSine, SynthSaw, SynthSquare, SynthTriangle };
enum SynthLoop : uint8_t { SynthLoopNone, SynthLoopForward, SynthLoopPingPong };

inline constexpr int SynthMostVoices = 16; // detuned copies of a wave step

// One step; which fields count depends on the kind.
struct SynthStep {
    SynthKind kind  = SynthWave;
    double gain     = 1.0; // relative level of this step
    int32_t inFrom  = -1;  // fade-in from this value index (-1 = none) ...
    int32_t inTo    = -1;  // ... to full at this one
    int32_t outFrom = -1;  // fade-out from this value index (-1 = none) ...
    int32_t outTo   = -1;  // ... to silence at this one
    // wave: a periodic band-limited wave whose partials fit the sample's loop exactly
    SynthShape shape = SynthSaw;
    double octave    = 0;   // written C-4 sounds the song's tuning times 2^octave
    double detune    = 0;   // cents
    int32_t voices   = 1;   // detuned copies, 1..SynthMostVoices
    double spread    = 0;   // cents from the lowest to the highest voice
    int32_t partials = 64;  // highest harmonic number
    double bright    = 1e9; // harmonic h is scaled by e^(-(h - 1) / bright)
    uint32_t seed    = 1;   // chooses the partials' signs (wave) or the noise sequence (noise)
    // tone: a one-shot oscillator with a pitch glide; tone and noise share the envelope fields
    double hz       = 100; // start frequency at the design note's playback rate
    double toHz     = -1;  // frequency the glide tends to (-1 = no glide)
    double glideMs  = 10;  // time constant of the glide, ms
    double attackMs = 0;   // linear rise, ms
    double holdMs   = 0;   // time at full level before the decay, ms
    double decayMs  = 0;   // time constant of the exponential decay, ms (0 = none)
    // noise: white noise through optional filters, in bursts
    double lowpassHz  = 0;   // 0 = off
    double highpassHz = 0;   // 0 = off
    double resonance  = 0.7; // filter damping: 2 = flat, lower = more resonant
    int32_t bursts    = 1;   // clap-like repeats
    double gapMs      = 0;   // time between bursts, ms
    // drive: soft saturation of everything before this step, y = (1 + a) x / (1 + a |x|)
    double amount = 1.0;
};

// One instrument's sample and its recipe.
struct SynthInstrument {
    uint32_t end           = 0; // loop end or length, in sample values; the sample holds end + 1
    uint32_t loopStart     = 0; // sample values
    SynthLoop loop         = SynthLoopNone;
    bool sixteenBit        = false; // 16-bit values, else 8-bit
    int16_t transpose      = 0;     // 1/256 semitone
    uint8_t designNote     = 49;    // the note whose playback rate the recipe's Hz and ms refer to
    double peak            = 0.98;  // the sample is scaled to this share of full scale
    const SynthStep* steps = nullptr;
    uint32_t stepCount     = 0;
};
