// The parsed source's instruments made into the programs' recipe records, and synthesised through
// music/Synth.h.
#include "tools/song/Synth.h"

#include "music/Synth.h"

namespace {

// The source's kinds, shapes and loops in the records' terms.
SynthKind kindOf(RecipeKind kind) {
    // No default label, so a compiler that warns about unhandled enumerators can point here when a
    // kind is added.
    switch (kind) {
    case RecipeKind::Wave:
        return SynthWave;
    case RecipeKind::Tone:
        return SynthTone;
    case RecipeKind::Noise:
        return SynthNoise;
    case RecipeKind::Drive:
        return SynthDrive;
    }
    // Reached only by a value outside the four enumerators; it is then treated as a wave, so the
    // function has a result on every path.
    return SynthWave;
}

SynthShape shapeOf(WaveShape shape) {
    switch (shape) {
    case WaveShape::Sine:
        return SynthSine;
    case WaveShape::Saw:
        return SynthSaw;
    case WaveShape::Square:
        return SynthSquare;
    case WaveShape::Triangle:
        return SynthTriangle;
    }
    return SynthSaw;
}

// Only kind and shape need translating; the rest is copied as it stands. A field added to both
// records has to be added here too, or the source's value never reaches the synthesiser.
SynthStep stepOf(const RecipeStep& r) {
    SynthStep s;
    s.kind       = kindOf(r.kind);
    s.gain       = r.gain;
    s.inFrom     = r.inFrom;
    s.inTo       = r.inTo;
    s.outFrom    = r.outFrom;
    s.outTo      = r.outTo;
    s.shape      = shapeOf(r.shape);
    s.octave     = r.octave;
    s.detune     = r.detune;
    s.voices     = r.voices;
    s.spread     = r.spread;
    s.partials   = r.partials;
    s.bright     = r.bright;
    s.seed       = r.seed;
    s.hz         = r.hz;
    s.toHz       = r.toHz;
    s.glideMs    = r.glideMs;
    s.attackMs   = r.attackMs;
    s.holdMs     = r.holdMs;
    s.decayMs    = r.decayMs;
    s.lowpassHz  = r.lowpassHz;
    s.highpassHz = r.highpassHz;
    s.resonance  = r.resonance;
    s.bursts     = r.bursts;
    s.gapMs      = r.gapMs;
    s.amount     = r.amount;
    return s;
}

} // namespace

std::vector<SynthStep> SynthStepsOf(const InstrumentSource& ins) {
    std::vector<SynthStep> steps;
    for (const RecipeStep& step : ins.recipe)
        steps.push_back(stepOf(step));
    return steps;
}

SynthInstrument SynthInstrumentOf(const InstrumentSource& ins, const std::vector<SynthStep>& steps) {
    SynthInstrument s;
    s.end        = ins.end;
    // An instrument without a loop gets start 0 whatever its source holds, so a leftover loopStart
    // cannot reach the record.
    s.loopStart  = ins.loop == LoopKind::None ? 0 : ins.loopStart;
    s.loop       = ins.loop == LoopKind::Forward    ? SynthLoopForward
                   : ins.loop == LoopKind::PingPong ? SynthLoopPingPong
                                                    : SynthLoopNone;
    s.sixteenBit = ins.sixteenBit;
    s.transpose  = ins.transpose;
    s.designNote = ins.designNote;
    s.peak       = ins.peak;
    // The record borrows the vector's storage. The vector has to outlive the record and must not
    // grow or be reassigned while the record is in use.
    s.steps      = steps.data();
    s.stepCount  = static_cast<uint32_t>(steps.size());
    return s;
}

std::vector<double> WaveVoiceCycles(const InstrumentSource& ins, const RecipeStep& step, double tuningHz) {
    const SynthStep synthStep = stepOf(step);
    double cycles[SynthMostVoices];
    // The step goes in on its own, so the instrument is made with an empty step list. That
    // temporary list lives until the end of this statement, which covers the call.
    SynthWaveVoiceCycles(SynthInstrumentOf(ins, {}), synthStep, tuningHz, cycles);
    // One entry per voice is taken from an array of SynthMostVoices, so step.voices must not
    // exceed that number.
    return std::vector<double>(cycles, cycles + step.voices);
}

double SynthesisWork(const InstrumentSource& ins, const RecipeStep& step, double tuningHz) {
    return SynthStepWork(SynthInstrumentOf(ins, {}), stepOf(step), tuningHz);
}

uint32_t NoteStep(int note, int transpose) {
    return SynthNoteStep(note, transpose);
}

double PlaybackRate(int note, int transpose) {
    return SynthPlaybackRate(note, transpose);
}

bool SynthesizeSample(const InstrumentSource& ins, double tuningHz, std::vector<int16_t>& values,
                      std::string& error) {
    // Kept in a named vector because synth points into it until the synthesis below is done.
    const std::vector<SynthStep> steps = SynthStepsOf(ins);
    const SynthInstrument synth        = SynthInstrumentOf(ins, steps);
    std::vector<double> work(SynthWorkDoubles(synth));
    // ins.end is the index of the last value, not a count: an end of 99 needs 100 values.
    std::vector<int16_t> made(static_cast<size_t>(ins.end) + 1);
    switch (SynthSample(synth, tuningHz, work.data(), made.data())) {
    case SynthMade:
        // The caller's vector is replaced only here, so a failed synthesis leaves its old contents
        // in place.
        values = std::move(made);
        return true;
    case SynthSilent:
        error = "the recipe gives silence";
        return false;
    case SynthNotFinite:
        error = "the recipe's result is not finite";
        return false;
    }
    return false;
}
