// The synthesiser: additive waves whose partials fit the sample's loop exactly (so a forward or
// ping-pong loop has no seam), one-shot tones with a pitch glide, filtered noise bursts and soft
// saturation, mixed and scaled to full scale. Only + - * /, floor and sqrt are used
// (music/DetMath.h), in one order for every build.
#include "music/Synth.h"

#include "music/Pitch.h"
#include "music/DetMath.h"

#include <algorithm>
#include <cmath>

namespace {

// A hash of three numbers, for the signs of the partials.
uint32_t mix(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// 0..1 -> 0..1 along a raised cosine.
double ramp(double x) {
    return 0.5 - 0.5 * detmath::Cos(detmath::Pi * x);
}

// Weight of a step at value i from its in/out fade ranges (raised cosine ramps).
double window(const SynthStep& step, int64_t i) {
    double w = 1.0;
    if (step.inFrom >= 0) {
        if (i < step.inFrom)
            w = 0.0;
        else if (i < step.inTo)
            w *= ramp(static_cast<double>(i - step.inFrom) / static_cast<double>(step.inTo - step.inFrom));
    }
    if (step.outFrom >= 0) {
        if (i >= step.outTo)
            w = 0.0;
        else if (i >= step.outFrom)
            w *= 1.0 -
                 ramp(static_cast<double>(i - step.outFrom) / static_cast<double>(step.outTo - step.outFrom));
    }
    return w;
}

// Level of a tone or noise at time ms after its start: linear attack, hold, exponential decay.
double envelope(const SynthStep& step, double ms) {
    if (ms < 0)
        return 0.0;
    double level            = step.attackMs > 0 && ms < step.attackMs ? ms / step.attackMs : 1.0;
    const double decayStart = step.attackMs + step.holdMs;
    if (step.decayMs > 0 && ms > decayStart)
        level *= detmath::Exp(-(ms - decayStart) / step.decayMs);
    return level;
}

double partialAmplitude(SynthShape shape, int h) {
    switch (shape) {
    case SynthSine:
        return h == 1 ? 1.0 : 0.0;
    case SynthSaw:
        return 1.0 / h;
    case SynthSquare:
        return h % 2 == 1 ? 1.0 / h : 0.0;
    case SynthTriangle:
        return h % 2 == 1 ? 1.0 / (static_cast<double>(h) * h) : 0.0;
    }
    return 0.0;
}

// The loop's grid: a forward loop holds whole cycles of every partial, a ping-pong loop whole half
// cycles; 0 without a loop.
int64_t loopGrid(const SynthInstrument& ins) {
    const int64_t loopLength = static_cast<int64_t>(ins.end) - ins.loopStart;
    return ins.loop == SynthLoopPingPong ? 2 * loopLength : ins.loop == SynthLoopForward ? loopLength : 0;
}

// Adds a periodic wave. With a loop its partials lie on the loop's grid, cosines about the loop
// start, so the phase of every partial is an exact fraction and the loop joins without a seam.
// weights and cosTable are work room of n and 2n doubles.
void addWave(const SynthInstrument& ins, const SynthStep& step, double tuningHz, double* out, size_t n,
             double* weights, double* cosTable) {
    const int64_t grid   = loopGrid(ins);
    const int64_t origin = ins.loop == SynthLoopNone ? 0 : ins.loopStart;
    for (int64_t q = 0; q < grid; ++q)
        cosTable[q] = detmath::Cos(2.0 * detmath::Pi * static_cast<double>(q) / static_cast<double>(grid));
    // The step's fade weights, once for all its partials.
    for (size_t i = 0; i < n; ++i)
        weights[i] = window(step, static_cast<int64_t>(i));
    double voices[SynthMostVoices];
    SynthWaveVoiceCycles(ins, step, tuningHz, voices);
    for (int v = 0; v < step.voices; ++v) {
        const double voiceCycles = voices[v];
        const int64_t units      = grid > 0 ? detmath::Round(voiceCycles * static_cast<double>(grid)) : 0;
        for (int h = 1; h <= step.partials; ++h) {
            if (h * voiceCycles >= 0.45)
                break;
            double a = partialAmplitude(step.shape, h);
            if (a == 0.0)
                continue;
            a *= detmath::Exp(-(h - 1) / step.bright) * step.gain / step.voices;
            if (mix(step.seed, static_cast<uint32_t>(v), static_cast<uint32_t>(h)) & 1)
                a = -a;
            for (size_t i = 0; i < n; ++i) {
                const double w = weights[i];
                if (w == 0.0)
                    continue;
                double c = 0;
                if (grid > 0) {
                    int64_t q = (h * units * (static_cast<int64_t>(i) - origin)) % grid;
                    if (q < 0)
                        q += grid;
                    c = cosTable[q];
                } else {
                    c = detmath::Cos(2.0 * detmath::Pi * h * voiceCycles * static_cast<double>(i));
                }
                out[i] += w * a * c;
            }
        }
    }
}

double shapeAt(SynthShape shape, double phase) {
    const double turn = phase / (2.0 * detmath::Pi);
    const double frac = turn - std::floor(turn);
    switch (shape) {
    case SynthSine:
        return detmath::Sin(phase);
    case SynthTriangle:
        return frac < 0.5 ? 4.0 * frac - 1.0 : 3.0 - 4.0 * frac;
    case SynthSquare:
        return frac < 0.5 ? 1.0 : -1.0;
    case SynthSaw:
        return 2.0 * frac - 1.0;
    }
    return 0.0;
}

// Adds a one-shot oscillator whose frequency glides exponentially from hz toward toHz.
void addTone(const SynthInstrument& ins, const SynthStep& step, double* out, size_t n) {
    const double rate   = SynthPlaybackRate(ins.designNote, ins.transpose);
    const double target = step.toHz > 0 ? step.toHz : step.hz;
    const double glide  = detmath::Exp(-1000.0 / (step.glideMs * rate)); // per value
    double offset       = step.hz - target;
    double phase        = 0;
    for (size_t i = 0; i < n; ++i) {
        const double ms = 1000.0 * static_cast<double>(i) / rate;
        out[i] += step.gain * window(step, static_cast<int64_t>(i)) * envelope(step, ms) *
                  shapeAt(step.shape, phase);
        phase += 2.0 * detmath::Pi * (target + offset) / rate;
        offset *= glide;
    }
}

// State-variable filter (two poles): f = 2 sin(pi fc / rate), damping q.
struct Filter {
    double f = 0, q = 0.7, low = 0, band = 0;
    // The filter stays stable while f^2 + 2 q f < 4; f is kept below f^2 + 2 q f = 3.6.
    Filter(double hz, double rate, double damping) : q(damping) {
        const double fc = std::min(hz, rate * 0.2);
        f               = std::min(2.0 * detmath::Sin(detmath::Pi * fc / rate), std::sqrt(q * q + 3.6) - q);
    }
    double high(double in) {
        low += f * band;
        const double h = in - low - q * band;
        band += f * h;
        return h;
    }
};

// Adds white noise through an optional low-pass and high-pass filter, in one or more bursts.
void addNoise(const SynthInstrument& ins, const SynthStep& step, double* out, size_t n) {
    const double rate = SynthPlaybackRate(ins.designNote, ins.transpose);
    uint32_t state    = step.seed * 2654435761u + 12345u;
    Filter lowpass(step.lowpassHz > 0 ? step.lowpassHz : 1, rate, step.resonance);
    Filter highpass(step.highpassHz > 0 ? step.highpassHz : 1, rate, step.resonance);
    for (size_t i = 0; i < n; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        double x = static_cast<double>(static_cast<int32_t>(state)) / 2147483648.0;
        if (step.lowpassHz > 0) {
            lowpass.high(x);
            x = lowpass.low;
        }
        if (step.highpassHz > 0)
            x = highpass.high(x);
        const double ms = 1000.0 * static_cast<double>(i) / rate;
        double level    = 0;
        for (int b = 0; b < step.bursts; ++b)
            level += envelope(step, ms - b * step.gapMs);
        out[i] += step.gain * window(step, static_cast<int64_t>(i)) * level * x;
    }
}

void drive(const SynthStep& step, double* out, size_t n) {
    double peak = 0;
    for (size_t i = 0; i < n; ++i)
        peak = std::max(peak, std::abs(out[i]));
    if (peak == 0)
        return;
    for (size_t i = 0; i < n; ++i) {
        const double y = out[i] / peak;
        out[i]         = (1.0 + step.amount) * y / (1.0 + step.amount * std::abs(y));
    }
}

} // namespace

void SynthWaveVoiceCycles(const SynthInstrument& ins, const SynthStep& step, double tuningHz,
                          double cycles[SynthMostVoices]) {
    const double rate = SynthPlaybackRate(ins.designNote, ins.transpose);
    const double hz =
        tuningHz * detmath::Exp2(step.octave + (ins.designNote - 49) / 12.0 + step.detune / 1200.0);
    const double exact = hz / rate; // cycles per value
    const int64_t grid = loopGrid(ins);
    if (grid == 0) {
        for (int v = 0; v < step.voices; ++v)
            cycles[v] =
                step.voices > 1
                    ? exact * detmath::Exp2((-step.spread / 2 + step.spread * v / (step.voices - 1)) / 1200.0)
                    : exact;
        return;
    }
    // Each voice's fundamental is a whole number of grid units; detuned voices are spaced evenly (at
    // least one unit apart) and placed so that their mean is nearest the pitch.
    const double exactUnits = exact * static_cast<double>(grid);
    int64_t spacing         = 1;
    if (step.voices > 1) {
        const double spreadUnits = exactUnits * (detmath::Exp2(step.spread / 1200.0) - 1.0);
        spacing                  = std::max<int64_t>(1, detmath::Round(spreadUnits / (step.voices - 1)));
    }
    const double firstExact  = exactUnits - 0.5 * static_cast<double>(spacing * (step.voices - 1));
    const int64_t firstUnits = std::max<int64_t>(1, detmath::Round(firstExact));
    for (int v = 0; v < step.voices; ++v)
        cycles[v] = static_cast<double>(firstUnits + spacing * v) / static_cast<double>(grid);
}

double SynthStepWork(const SynthInstrument& ins, const SynthStep& step, double tuningHz) {
    const double values = static_cast<double>(ins.end) + 1;
    switch (step.kind) {
    case SynthWave: {
        double cycles[SynthMostVoices];
        SynthWaveVoiceCycles(ins, step, tuningHz, cycles);
        double partials = 0;
        for (int v = 0; v < step.voices; ++v)
            for (int h = 1; h <= step.partials && h * cycles[v] < 0.45; ++h)
                partials += partialAmplitude(step.shape, h) != 0.0 ? 1 : 0;
        return values * (4 + partials * (loopGrid(ins) > 0 ? 1 : 4));
    }
    case SynthTone:
        return values * 20;
    case SynthNoise:
        return values * (10 + step.bursts);
    case SynthDrive:
        return values * 2;
    }
    return values;
}

uint32_t SynthNoteStep(int note, int transpose) {
    const uint32_t frequency =
        PeriodToFrequency(NotePeriod(static_cast<uint8_t>(note), static_cast<int16_t>(transpose)));
    return static_cast<uint32_t>(static_cast<uint64_t>(frequency) * 14 / 494) & ~1u;
}

double SynthPlaybackRate(int note, int transpose) {
    return static_cast<double>(SynthNoteStep(note, transpose)) * 44100.0 / 1024.0;
}

SynthResult SynthSample(const SynthInstrument& ins, double tuningHz, double* work, int16_t* values) {
    const size_t n = static_cast<size_t>(ins.end) + 1;
    double* sum    = work;
    for (size_t i = 0; i < n; ++i)
        sum[i] = 0.0;
    for (uint32_t s = 0; s < ins.stepCount; ++s) {
        const SynthStep& step = ins.steps[s];
        switch (step.kind) {
        case SynthWave:
            addWave(ins, step, tuningHz, sum, n, work + n, work + 2 * n);
            break;
        case SynthTone:
            addTone(ins, step, sum, n);
            break;
        case SynthNoise:
            addNoise(ins, step, sum, n);
            break;
        case SynthDrive:
            drive(step, sum, n);
            break;
        }
    }
    if (ins.loop == SynthLoopNone) { // a one-shot sample ends at silence: 24 values fade out
        const size_t fade = std::min<size_t>(24, n);
        for (size_t k = 0; k < fade; ++k)
            sum[n - 1 - k] *= static_cast<double>(k) / static_cast<double>(fade);
    }
    double peak = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(sum[i]))
            return SynthNotFinite;
        peak = std::max(peak, std::abs(sum[i]));
    }
    if (peak == 0)
        return SynthSilent;
    const double full  = ins.sixteenBit ? 32767.0 : 127.0;
    const double scale = peak > 0 ? ins.peak * full / peak : 0.0;
    for (size_t i = 0; i < n; ++i) {
        const int64_t v = std::clamp<int64_t>(detmath::Round(sum[i] * scale), ins.sixteenBit ? -32768 : -128,
                                              ins.sixteenBit ? 32767 : 127);
        values[i]       = static_cast<int16_t>(v);
    }
    return SynthMade;
}
