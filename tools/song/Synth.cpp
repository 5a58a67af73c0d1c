// The synthesiser: additive waves whose partials fit the sample's loop exactly (so a forward or
// ping-pong loop has no seam), one-shot tones with a pitch glide, filtered noise bursts and soft
// saturation, mixed and scaled to full scale. Only + - * / and floor are used (tools/song/DetMath.h).
#include "tools/song/Synth.h"

#include "tools/song/DetMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The player's frequency tables, built by their rule: T0[i] = 32768 * 2^(-i/3072), T1[i] = 32768 *
// 2^(-i/192), T2[i] = 32768 * 2^(-i/12), T3[i] = 6848 * 2^((32 - 4i)/3), each to the nearest integer.
struct FrequencyTables {
    int64_t t0[16], t1[16], t2[16], t3[16];
    FrequencyTables() {
        for (int i = 0; i < 16; ++i) {
            t0[i] = detmath::Round(32768.0 * detmath::Exp2(-i / 3072.0));
            t1[i] = detmath::Round(32768.0 * detmath::Exp2(-i / 192.0));
            t2[i] = detmath::Round(32768.0 * detmath::Exp2(-i / 12.0));
            t3[i] = detmath::Round(6848.0 * detmath::Exp2((32.0 - 4.0 * i) / 3.0));
        }
    }
};

uint32_t periodToFrequency(int32_t period) {
    static const FrequencyTables tables;
    const uint32_t x = static_cast<uint32_t>(period + 32768) & 0xFFFF;
    int64_t f        = tables.t3[x >> 12];
    f                = f * tables.t2[(x >> 8) & 15] / 32768;
    f                = f * tables.t1[(x >> 4) & 15] / 32768;
    f                = f * tables.t0[x & 15] / 32768;
    return static_cast<uint32_t>(f);
}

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

// Weight of a step at value i from its in/out fade ranges (raised cosine ramps).
double window(const RecipeStep& step, int64_t i) {
    double w  = 1.0;
    auto ramp = [](double x) { return 0.5 - 0.5 * detmath::Cos(detmath::Pi * x); }; // 0..1 -> 0..1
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
double envelope(const RecipeStep& step, double ms) {
    if (ms < 0)
        return 0.0;
    double level            = step.attackMs > 0 && ms < step.attackMs ? ms / step.attackMs : 1.0;
    const double decayStart = step.attackMs + step.holdMs;
    if (step.decayMs > 0 && ms > decayStart)
        level *= detmath::Exp(-(ms - decayStart) / step.decayMs);
    return level;
}

double partialAmplitude(WaveShape shape, int h) {
    switch (shape) {
    case WaveShape::Sine:
        return h == 1 ? 1.0 : 0.0;
    case WaveShape::Saw:
        return 1.0 / h;
    case WaveShape::Square:
        return h % 2 == 1 ? 1.0 / h : 0.0;
    case WaveShape::Triangle:
        return h % 2 == 1 ? 1.0 / (static_cast<double>(h) * h) : 0.0;
    }
    return 0.0;
}

// The loop's grid: a forward loop holds whole cycles of every partial, a ping-pong loop whole half
// cycles; 0 without a loop.
int64_t loopGrid(const InstrumentSource& ins) {
    const int64_t loopLength = static_cast<int64_t>(ins.end) - ins.loopStart;
    return ins.loop == LoopKind::PingPong ? 2 * loopLength : ins.loop == LoopKind::Forward ? loopLength : 0;
}

// Adds a periodic wave. With a loop its partials lie on the loop's grid, cosines about the loop
// start, so the phase of every partial is an exact fraction and the loop joins without a seam.
void addWave(const InstrumentSource& ins, const RecipeStep& step, double tuningHz, std::vector<double>& out) {
    const int64_t grid   = loopGrid(ins);
    const int64_t origin = ins.loop == LoopKind::None ? 0 : ins.loopStart;
    std::vector<double> cosTable;
    if (grid > 0) {
        cosTable.resize(static_cast<size_t>(grid));
        for (int64_t q = 0; q < grid; ++q)
            cosTable[static_cast<size_t>(q)] =
                detmath::Cos(2.0 * detmath::Pi * static_cast<double>(q) / static_cast<double>(grid));
    }
    // The step's fade weights, once for all its partials.
    std::vector<double> weights(out.size());
    for (size_t i = 0; i < out.size(); ++i)
        weights[i] = window(step, static_cast<int64_t>(i));
    const std::vector<double> voices = WaveVoiceCycles(ins, step, tuningHz);
    for (int v = 0; v < step.voices; ++v) {
        const double voiceCycles = voices[static_cast<size_t>(v)];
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
            for (size_t i = 0; i < out.size(); ++i) {
                const double w = weights[i];
                if (w == 0.0)
                    continue;
                double c = 0;
                if (grid > 0) {
                    int64_t q = (h * units * (static_cast<int64_t>(i) - origin)) % grid;
                    if (q < 0)
                        q += grid;
                    c = cosTable[static_cast<size_t>(q)];
                } else {
                    c = detmath::Cos(2.0 * detmath::Pi * h * voiceCycles * static_cast<double>(i));
                }
                out[i] += w * a * c;
            }
        }
    }
}

double shapeAt(WaveShape shape, double phase) {
    const double turn = phase / (2.0 * detmath::Pi);
    const double frac = turn - std::floor(turn);
    switch (shape) {
    case WaveShape::Sine:
        return detmath::Sin(phase);
    case WaveShape::Triangle:
        return frac < 0.5 ? 4.0 * frac - 1.0 : 3.0 - 4.0 * frac;
    case WaveShape::Square:
        return frac < 0.5 ? 1.0 : -1.0;
    case WaveShape::Saw:
        return 2.0 * frac - 1.0;
    }
    return 0.0;
}

// Adds a one-shot oscillator whose frequency glides exponentially from hz toward toHz.
void addTone(const InstrumentSource& ins, const RecipeStep& step, std::vector<double>& out) {
    const double rate   = PlaybackRate(ins.designNote, ins.transpose);
    const double target = step.toHz > 0 ? step.toHz : step.hz;
    const double glide  = detmath::Exp(-1000.0 / (step.glideMs * rate)); // per value
    double offset       = step.hz - target;
    double phase        = 0;
    for (size_t i = 0; i < out.size(); ++i) {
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
void addNoise(const InstrumentSource& ins, const RecipeStep& step, std::vector<double>& out) {
    const double rate = PlaybackRate(ins.designNote, ins.transpose);
    uint32_t state    = step.seed * 2654435761u + 12345u;
    Filter lowpass(step.lowpassHz > 0 ? step.lowpassHz : 1, rate, step.resonance);
    Filter highpass(step.highpassHz > 0 ? step.highpassHz : 1, rate, step.resonance);
    for (size_t i = 0; i < out.size(); ++i) {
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

void drive(const RecipeStep& step, std::vector<double>& out) {
    double peak = 0;
    for (double x : out)
        peak = std::max(peak, std::abs(x));
    if (peak == 0)
        return;
    for (double& x : out) {
        const double y = x / peak;
        x              = (1.0 + step.amount) * y / (1.0 + step.amount * std::abs(y));
    }
}

} // namespace

std::vector<double> WaveVoiceCycles(const InstrumentSource& ins, const RecipeStep& step, double tuningHz) {
    const double rate = PlaybackRate(ins.designNote, ins.transpose);
    const double hz =
        tuningHz * detmath::Exp2(step.octave + (ins.designNote - 49) / 12.0 + step.detune / 1200.0);
    const double cycles = hz / rate; // cycles per value
    const int64_t grid  = loopGrid(ins);
    std::vector<double> voices;
    if (grid == 0) {
        for (int v = 0; v < step.voices; ++v)
            voices.push_back(
                step.voices > 1
                    ? cycles *
                          detmath::Exp2((-step.spread / 2 + step.spread * v / (step.voices - 1)) / 1200.0)
                    : cycles);
        return voices;
    }
    // Each voice's fundamental is a whole number of grid units; detuned voices are spaced evenly (at
    // least one unit apart) and placed so that their mean is nearest the pitch.
    const double exactUnits = cycles * static_cast<double>(grid);
    int64_t spacing         = 1;
    if (step.voices > 1) {
        const double spreadUnits = exactUnits * (detmath::Exp2(step.spread / 1200.0) - 1.0);
        spacing                  = std::max<int64_t>(1, detmath::Round(spreadUnits / (step.voices - 1)));
    }
    const double firstExact  = exactUnits - 0.5 * static_cast<double>(spacing * (step.voices - 1));
    const int64_t firstUnits = std::max<int64_t>(1, detmath::Round(firstExact));
    for (int v = 0; v < step.voices; ++v)
        voices.push_back(static_cast<double>(firstUnits + spacing * v) / static_cast<double>(grid));
    return voices;
}

double SynthesisWork(const InstrumentSource& ins, const RecipeStep& step, double tuningHz) {
    const double values = static_cast<double>(ins.end) + 1;
    switch (step.kind) {
    case RecipeKind::Wave: {
        double partials = 0;
        for (double cycles : WaveVoiceCycles(ins, step, tuningHz))
            for (int h = 1; h <= step.partials && h * cycles < 0.45; ++h)
                partials += partialAmplitude(step.shape, h) != 0.0 ? 1 : 0;
        return values * (4 + partials * (loopGrid(ins) > 0 ? 1 : 4));
    }
    case RecipeKind::Tone:
        return values * 20;
    case RecipeKind::Noise:
        return values * (10 + step.bursts);
    case RecipeKind::Drive:
        return values * 2;
    }
    return values;
}

uint32_t NoteStep(int note, int transpose) {
    int32_t period = 12288 - ((note - 1) * 256 + transpose);
    period         = static_cast<int16_t>(static_cast<uint16_t>(period & 0xFFFF));
    return static_cast<uint32_t>(static_cast<uint64_t>(periodToFrequency(period)) * 14 / 494) & ~1u;
}

double PlaybackRate(int note, int transpose) {
    return static_cast<double>(NoteStep(note, transpose)) * 44100.0 / 1024.0;
}

bool SynthesizeSample(const InstrumentSource& ins, double tuningHz, std::vector<int16_t>& values,
                      std::string& error) {
    std::vector<double> sum(ins.end + 1, 0.0);
    for (const RecipeStep& step : ins.recipe) {
        switch (step.kind) {
        case RecipeKind::Wave:
            addWave(ins, step, tuningHz, sum);
            break;
        case RecipeKind::Tone:
            addTone(ins, step, sum);
            break;
        case RecipeKind::Noise:
            addNoise(ins, step, sum);
            break;
        case RecipeKind::Drive:
            drive(step, sum);
            break;
        }
    }
    if (ins.loop == LoopKind::None) { // a one-shot sample ends at silence: 24 values fade out
        const size_t fade = std::min<size_t>(24, sum.size());
        for (size_t k = 0; k < fade; ++k)
            sum[sum.size() - 1 - k] *= static_cast<double>(k) / static_cast<double>(fade);
    }
    double peak = 0;
    for (double x : sum) {
        if (!std::isfinite(x)) {
            error = "the recipe's result is not finite";
            return false;
        }
        peak = std::max(peak, std::abs(x));
    }
    if (peak == 0) {
        error = "the recipe gives silence";
        return false;
    }
    const double full  = ins.sixteenBit ? 32767.0 : 127.0;
    const double scale = peak > 0 ? ins.peak * full / peak : 0.0;
    values.assign(sum.size(), 0);
    for (size_t i = 0; i < sum.size(); ++i) {
        const int64_t v = std::clamp<int64_t>(detmath::Round(sum[i] * scale), ins.sixteenBit ? -32768 : -128,
                                              ins.sixteenBit ? 32767 : 127);
        values[i]       = static_cast<int16_t>(v);
    }
    return true;
}
