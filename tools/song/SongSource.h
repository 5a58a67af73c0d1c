// The song's readable source as the tools hold it: header settings, order list, instruments with
// their sample shapes and synthesis recipes, and patterns of rows in tracker notation. ReadSongSource
// parses a source folder (song.txt, instruments.txt, patterns/pattern-NN.txt; data/song/README.md
// describes the notation) and reports the first mistake with its file and line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One synthesis step of an instrument's recipe; which fields count depends on the kind.
enum class RecipeKind { Wave, Tone, Noise, Drive };
enum class WaveShape { Sine, Saw, Square, Triangle };

struct RecipeStep {
    RecipeKind kind = RecipeKind::Wave;
    int line        = 0;   // line of instruments.txt, for messages
    double gain     = 1.0; // relative level of this step
    int32_t inFrom  = -1;  // fade-in from this value index (-1 = none) ...
    int32_t inTo    = -1;  // ... to full at this one
    int32_t outFrom = -1;  // fade-out from this value index (-1 = none) ...
    int32_t outTo   = -1;  // ... to silence at this one
    // wave: a periodic band-limited wave whose partials fit the sample's loop exactly
    WaveShape shape = WaveShape::Saw;
    double octave   = 0;   // written C-4 sounds the song's tuning times 2^octave
    double detune   = 0;   // cents
    int voices      = 1;   // detuned copies
    double spread   = 0;   // cents from the lowest to the highest voice
    int partials    = 64;  // highest harmonic number
    double bright   = 1e9; // harmonic h is scaled by e^(-(h - 1) / bright)
    uint32_t seed   = 1;   // chooses the partials' signs (wave) or the noise sequence (noise)
    // tone: a one-shot oscillator with a pitch glide; tone and noise share the envelope fields
    double hz       = 100; // start frequency at the design note's playback rate
    double toHz     = -1;  // frequency the glide tends to (-1 = no glide)
    double glideMs  = 10;  // time constant of the glide
    double attackMs = 0;   // linear rise
    double holdMs   = 0;   // time at full level before the decay
    double decayMs  = 0;   // time constant of the exponential decay (0 = none)
    // noise: white noise through optional filters, in bursts
    double lowpassHz  = 0;   // 0 = off
    double highpassHz = 0;   // 0 = off
    double resonance  = 0.7; // filter damping: 2 = flat, lower = more resonant
    int bursts        = 1;   // clap-like repeats
    double gapMs      = 0;   // time between bursts
    // drive: soft saturation of everything before this step, y = (1 + a) x / (1 + a |x|)
    double amount = 1.0;
};

enum class LoopKind { None, Forward, PingPong };

struct InstrumentSource {
    int number = 0; // 1..instrumentCount
    std::string name;
    int line            = 0; // line of the instrument's first line
    bool sixteenBit     = false;
    uint32_t end        = 0; // loop end or length, in sample values
    LoopKind loop       = LoopKind::None;
    uint32_t loopStart  = 0;
    uint8_t volume      = 64;
    uint8_t pan         = 128;
    int16_t transpose   = 0; // 1/256 semitone
    uint16_t fadeout    = 0;
    uint8_t autoVibType = 0, autoVibSweep = 0, autoVibDepth = 0, autoVibRate = 0;
    struct Envelope {
        uint8_t last = 0, sustain = 255, loopStart = 0, loopEnd = 255;
        std::array<uint16_t, 12> ticks{};
        std::array<uint16_t, 12> values{};
    };
    Envelope volumeEnvelope;
    Envelope panEnvelope;
    uint8_t designNote = 49;   // the note whose playback rate the recipe's Hz and ms refer to
    double peak        = 0.98; // the synthesised sample is scaled to this share of full scale
    std::vector<RecipeStep> recipe;
};

// One cell of a pattern: a channel's entry on a row. present = false: the channel has no entry.
struct SourceCell {
    bool present       = false;
    uint8_t note       = 0; // 0 none, 1..96, 97 key off
    uint8_t instrument = 0;
    uint8_t volume     = 0; // volume-column byte
    uint8_t effect     = 0; // 0..51
    uint8_t param      = 0;
};

struct PatternSource {
    int number        = 0;
    uint32_t rowCount = 64;
    std::vector<std::vector<SourceCell>> rows; // rows[r][channel]
};

struct SongSource {
    std::string title;
    uint8_t speed         = 6;
    uint8_t tempo         = 125;
    uint16_t flags        = 0;
    uint32_t restartOrder = 0;
    uint32_t channelCount = 8;
    int32_t periodMin     = -18432;
    int32_t periodMax     = 24576;
    std::array<uint8_t, 32> channelPan{};
    double tuningHz = 152.4;                   // what written C-4 sounds at an instrument's octave 0
    std::vector<uint8_t> orders;               // played orders
    std::vector<uint8_t> afterOrders;          // order-list bytes stored past the played ones
    std::vector<InstrumentSource> instruments; // instrument n at index n - 1
    std::vector<PatternSource> patterns;       // pattern p at index p
};

// Reads a source folder. On a mistake returns false and sets error to "FILE:LINE: what".
bool ReadSongSource(const std::string& folder, SongSource& song, std::string& error);

// The note name of a note number in the source's notation ("C#4", "===" key off, "..." none).
std::string NoteName(uint8_t note);
