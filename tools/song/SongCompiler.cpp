// The song compiler: source records to the module writer's description (samples synthesised by
// tools/song/Synth.h), the writer's image, and the C++ data file that embeds it.
#include "tools/song/SongCompiler.h"

#include "music/SynthSong.h"
#include "tools/song/Synth.h"

#include <cstdio>
#include <cstdlib>

namespace {

// A double as the shortest decimal that reads back as the same double.
std::string exactNumber(double x) {
    // Room enough for the longest result: sign, 17 digits, point, an exponent such as e-308 and
    // the final NUL take 25 characters.
    char text[40];
    // Seventeen significant digits are enough to tell any two doubles apart, so the loop ends with
    // a text that reads back exactly. 0.1 stops at 15 digits as "0.1"; the sum 0.1 + 0.2 needs all
    // 17 and gives 0.30000000000000004.
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, x);
        if (std::strtod(text, nullptr) == x)
            break;
    }
    return text;
}

// The enumerator's value is the index, so the names must stand in the order of the enum, and a new
// kind needs its name at the same place. The same holds for shapeName and loopName.
const char* kindName(SynthKind kind) {
    static const char* const names[] = {"SynthWave", "SynthTone", "SynthNoise", "SynthDrive"};
    return names[kind];
}
const char* shapeName(SynthShape shape) {
    static const char* const names[] = {"SynthSine", "SynthSaw", "SynthSquare", "SynthTriangle"};
    return names[shape];
}
const char* loopName(SynthLoop loop) {
    static const char* const names[] = {"SynthLoopNone", "SynthLoopForward", "SynthLoopPingPong"};
    return names[loop];
}

// The fields of a step that differ from a default step, as designated initialisers in the record's
// order.
std::string stepText(const SynthStep& s) {
    // The defaults come from the record itself, so a default changed in SynthStep changes which
    // fields are written here, and the generated file has to be built again.
    const SynthStep d;
    // The kind is written even when it is the default; every later field can then begin with a
    // comma.
    std::string out = std::string("{.kind = ") + kindName(s.kind);
    // An exact comparison: a value that differs from the default only in its last bit is still
    // written, as the samples must come out the same to the byte.
    auto number     = [&out](const char* name, double value, double otherwise) {
        if (value != otherwise)
            out += std::string(", .") + name + " = " + exactNumber(value);
    };
    auto whole = [&out](const char* name, int32_t value, int32_t otherwise) {
        if (value != otherwise)
            out += std::string(", .") + name + " = " + std::to_string(value);
    };
    // C++ accepts designated initialisers only in the order the fields are declared, so these
    // calls must keep the order of SynthStep.
    number("gain", s.gain, d.gain);
    whole("inFrom", s.inFrom, d.inFrom);
    whole("inTo", s.inTo, d.inTo);
    whole("outFrom", s.outFrom, d.outFrom);
    whole("outTo", s.outTo, d.outTo);
    if (s.shape != d.shape)
        out += std::string(", .shape = ") + shapeName(s.shape);
    number("octave", s.octave, d.octave);
    number("detune", s.detune, d.detune);
    whole("voices", s.voices, d.voices);
    number("spread", s.spread, d.spread);
    whole("partials", s.partials, d.partials);
    number("bright", s.bright, d.bright);
    if (s.seed != d.seed)
        out += ", .seed = " + std::to_string(s.seed) + "u";
    number("hz", s.hz, d.hz);
    number("toHz", s.toHz, d.toHz);
    number("glideMs", s.glideMs, d.glideMs);
    number("attackMs", s.attackMs, d.attackMs);
    number("holdMs", s.holdMs, d.holdMs);
    number("decayMs", s.decayMs, d.decayMs);
    number("lowpassHz", s.lowpassHz, d.lowpassHz);
    number("highpassHz", s.highpassHz, d.highpassHz);
    number("resonance", s.resonance, d.resonance);
    whole("bursts", s.bursts, d.bursts);
    number("gapMs", s.gapMs, d.gapMs);
    number("amount", s.amount, d.amount);
    return out + "},";
}

} // namespace

namespace {

// Copies an envelope into the writer's form. flatValue is the level an instrument without a real
// envelope holds: DescribeSong passes 64 for volume and 32 for panning.
WriterEnvelope writerEnvelope(const InstrumentSource::Envelope& env, uint16_t flatValue) {
    WriterEnvelope out;
    out.last      = env.last;
    out.sustain   = env.sustain;
    out.loopStart = env.loopStart;
    out.loopEnd   = env.loopEnd;
    // last is the index of the last point, so 0 leaves a single point. Its value is flatValue,
    // whatever the source's own first value is.
    if (env.last == 0) {
        out.points[0].value = flatValue;
        return out;
    }
    for (size_t p = 0; p < 12; ++p) {
        out.points[p].ticks = env.ticks[p];
        out.points[p].value = env.values[p];
    }
    return out;
}

} // namespace

// Turns the read source into the writer's description, in an order that matters: the cheap checks
// of every instrument first, then the synthesis, the patterns, and a check of the whole. d is
// cleared at the start and stays partly filled when the result is false, so it is of use only
// after true.
bool DescribeSong(const SongSource& song, ModuleDescription& d, std::string& error) {
    d              = ModuleDescription{};
    d.restartOrder = song.restartOrder;
    d.channelCount = song.channelCount;
    d.initialSpeed = song.speed;
    d.initialTempo = song.tempo;
    d.flags        = song.flags;
    d.periodMin    = song.periodMin;
    d.periodMax    = song.periodMax;
    d.channelPan   = song.channelPan;
    d.orders       = song.orders;
    // The extra orders go into the list but not into the count: 40 orders with 2 after them give a
    // list of 42 and an orderCount of 40.
    d.orders.insert(d.orders.end(), song.afterOrders.begin(), song.afterOrders.end());
    d.orderCount      = static_cast<uint32_t>(song.orders.size());
    d.instrumentCount = static_cast<uint32_t>(song.instruments.size());
    // A recipe is tuned to the playback rate of its design note: one that plays the sample at step 0
    // (a transpose far up or down) gives none to tune to.
    for (const InstrumentSource& ins : song.instruments) {
        if (NoteStep(ins.designNote, ins.transpose) == 0) {
            error =
                "instruments.txt:" + std::to_string(ins.line) + ": instrument " + std::to_string(ins.number) +
                ": its design note " + NoteName(ins.designNote) +
                " plays the sample at step 0 (it would not move): choose another design note or transpose";
            return false;
        }
    }
    // The synthesis must end quickly whatever the source asks: its work is counted first.
    double work = 0;
    // The limit is for the whole song, not for one instrument. The step named in the message is
    // the one that took the sum over it, which may be a small one after many large ones; its own
    // work is printed for that reason.
    for (const InstrumentSource& ins : song.instruments) {
        for (const RecipeStep& step : ins.recipe) {
            const double stepWork = SynthesisWork(ins, step, song.tuningHz);
            work += stepWork;
            if (work > SynthesisWorkLimit) {
                char figures[160];
                std::snprintf(figures, sizeof figures, "more than %.0f units (this step %.0f)",
                              SynthesisWorkLimit, stepWork);
                error = "instruments.txt:" + std::to_string(step.line) +
                        ": the song's synthesis would take " + figures +
                        ": shorten the samples, or use fewer voices or partials";
                return false;
            }
        }
    }
    for (const InstrumentSource& ins : song.instruments) {
        WriterInstrument w;
        w.fadeout        = ins.fadeout;
        w.autoVibType    = ins.autoVibType;
        w.autoVibSweep   = ins.autoVibSweep;
        w.autoVibDepth   = ins.autoVibDepth;
        w.autoVibRate    = ins.autoVibRate;
        w.volumeEnvelope = writerEnvelope(ins.volumeEnvelope, 64);
        w.panEnvelope    = writerEnvelope(ins.panEnvelope, 32);
        WriterSample s;
        // Without a loop the start is written as 0, so a loopStart left in the source has no
        // effect on the image.
        s.loopStart = ins.loop == LoopKind::None ? 0 : ins.loopStart;
        s.end       = ins.end;
        // Ping-pong sets the loop flag as well as its own. The cast is needed because the joined
        // flags are an int.
        s.flags     = static_cast<uint8_t>(
            (ins.sixteenBit ? WriterSample16Bit : 0) |
            (ins.loop == LoopKind::Forward ? WriterSampleLoop : 0) |
            (ins.loop == LoopKind::PingPong ? WriterSampleLoop | WriterSamplePingPong : 0));
        s.defaultVolume = ins.volume;
        s.defaultPan    = ins.pan;
        s.transpose     = ins.transpose;
        // The message gets the same "instruments.txt:LINE" start as the checks above, which
        // buildFromSource looks for when it adds the folder.
        if (!SynthesizeSample(ins, song.tuningHz, s.values, error)) {
            error = "instruments.txt:" + std::to_string(ins.line) + ": instrument " +
                    std::to_string(ins.number) + ": " + error;
            return false;
        }
        // Each instrument of the source gives exactly one sample.
        w.samples.push_back(s);
        d.instruments.push_back(w);
    }
    for (const PatternSource& p : song.patterns) {
        WriterPattern w;
        w.rowCount = p.rowCount;
        for (const std::vector<SourceCell>& cells : p.rows) {
            std::vector<WriterEntry> row;
            for (size_t c = 0; c < cells.size(); ++c) {
                const SourceCell& cell = cells[c];
                // Empty cells take no entry, so the column is kept as the entry's channel: cells
                // present in columns 0 and 3 give two entries, with channels 0 and 3.
                if (!cell.present)
                    continue;
                row.push_back(WriterEntry{static_cast<uint8_t>(c), cell.note, cell.instrument, cell.volume,
                                          cell.effect, cell.param});
            }
            // A row without entries is added as well; leaving it out would move the rows after it
            // up.
            w.rows.push_back(row);
        }
        d.patterns.push_back(w);
    }
    // The check answers with a text, and an empty one means the description can be written.
    error = CheckModuleDescription(d);
    if (!error.empty())
        error = "the compiled song: " + error;
    return error.empty();
}

namespace {

// Reads the source folder into song and builds its image; false with the message.
bool buildFromSource(const std::string& folder, SongSource& song, std::vector<uint8_t>& image,
                     std::string& error) {
    if (!ReadSongSource(folder, song, error))
        return false;
    ModuleDescription description;
    if (!DescribeSong(song, description, error)) {
        // A message that starts with the file's name is joined as a path,
        // "data/song/instruments.txt:12: ..."; other messages follow a colon, "data/song: the
        // compiled song: ...".
        error = folder + (error.rfind("instruments.txt:", 0) == 0 ? "/" : ": ") + error;
        return false;
    }
    image = WriteModule(description);
    return true;
}

} // namespace

bool BuildSongImage(const std::string& folder, std::vector<uint8_t>& image, std::string& error) {
    SongSource song;
    return buildFromSource(folder, song, image, error);
}

// Builds the image, proves that the score and recipes alone give it back, and then writes the C++
// text from those same records. text is set only after that proof, while image may already be
// filled when the result is false.
bool BuildEmbeddedSong(const std::string& folder, std::vector<uint8_t>& image, std::string& text,
                       std::string& error) {
    SongSource song;
    if (!buildFromSource(folder, song, image, error))
        return false;

    // The records the programs hold, made into the image again as they make it.
    const uint32_t scoreBytes = ReadImageU32(image, 28); // where the sample block begins
    std::vector<std::vector<SynthStep>> steps;
    std::vector<SynthInstrument> instruments;
    for (const InstrumentSource& ins : song.instruments)
        steps.push_back(SynthStepsOf(ins));
    // SynthSongImage is given no steps of its own and reaches them through the instruments. All
    // steps are therefore gathered before this loop, and the vector must not change until the
    // image has been made again.
    for (size_t n = 0; n < song.instruments.size(); ++n)
        instruments.push_back(SynthInstrumentOf(song.instruments[n], steps[n]));
    // The score is the front part of the image itself; scoreBytes marks where it ends and the
    // samples begin.
    const SynthSong synth = {image.data(),  scoreBytes,         static_cast<uint32_t>(image.size()),
                             song.tuningHz, instruments.data(), static_cast<uint32_t>(instruments.size())};
    std::vector<uint8_t> made(image.size());
    // The whole image is compared, samples included: a single differing byte would mean that the
    // programs play something other than the song built here.
    if (!SynthSongImage(synth, made.data()) || made != image) {
        error = folder + ": the score and the recipes do not make the song's image again";
        return false;
    }

    text =
        "// The song held in the programs, as the song compiler builds it from data/song/: the QXM\n"
        "// image's score (header, instruments, patterns; everything before the sample block) and the\n"
        "// instruments' recipes. SongImageMake (data/SongImageMake.cpp) synthesises the samples and\n"
        "// makes the whole image at start-up.\n"
        "// Generated by `qelv-song build data/song --cpp data/SongImage.cpp`; edit the source, not this.\n";
    text += "#include \"data/SongImage.h\"\n\n";
    text += "// clang-format off\n";
    text += "namespace {\n\n";
    text += "const uint8_t SongScore[" + std::to_string(scoreBytes) + "] = {\n";
    // " 0xff," and its NUL take 7 characters.
    char buffer[8];
    for (uint32_t i = 0; i < scoreBytes; ++i) {
        if (i % 16 == 0)
            text += "   ";
        std::snprintf(buffer, sizeof buffer, " 0x%02x,", image[i]);
        text += buffer;
        // Ends a full line of 16 and also a shorter last one: 20 bytes give lines of 16 and 4.
        // With 32 bytes both conditions hold at the last byte, yet only one line break is added.
        if (i % 16 == 15 || i + 1 == scoreBytes)
            text += "\n";
    }
    text += "};\n\n";
    text += "// Each instrument's steps, as data/song/instruments.txt gives them (unnamed fields keep the\n"
            "// record's defaults).\n";
    text += "const SynthStep SongSteps[] = {\n";
    for (size_t n = 0; n < song.instruments.size(); ++n) {
        text +=
            "    // " + std::to_string(song.instruments[n].number) + " " + song.instruments[n].name + "\n";
        for (const SynthStep& step : steps[n])
            text += "    " + stepText(step) + "\n";
    }
    text += "};\n\n";
    text += "const SynthInstrument SongInstruments[" + std::to_string(instruments.size()) + "] = {\n";
    // The steps of all instruments lie in one array, so each instrument needs the index of its
    // first. Step counts of 3, 2 and 4 give 0, 3 and 5. This holds only while the instruments are
    // written in the same order as their steps above.
    uint32_t first = 0;
    for (size_t n = 0; n < instruments.size(); ++n) {
        const SynthInstrument& ins = instruments[n];
        // Unlike the steps, every field here is written, default or not; the order must again be
        // that of the record.
        text += "    {.end = " + std::to_string(ins.end) + ", .loopStart = " + std::to_string(ins.loopStart) +
                ", .loop = " + loopName(ins.loop) + ", .sixteenBit = " + (ins.sixteenBit ? "true" : "false") +
                ", .transpose = " + std::to_string(ins.transpose) +
                ", .designNote = " + std::to_string(ins.designNote) + ", .peak = " + exactNumber(ins.peak) +
                ", .steps = SongSteps + " + std::to_string(first) +
                ", .stepCount = " + std::to_string(ins.stepCount) + "}, // " +
                std::to_string(song.instruments[n].number) + " " + song.instruments[n].name + "\n";
        first += ins.stepCount;
    }
    text += "};\n\n";
    text += "} // namespace\n";
    text += "// clang-format on\n\n";
    // These values have no field names, so they must follow the field order of SynthSong, as synth
    // does above. sizeof SongScore comes to scoreBytes.
    text += "const SynthSong SongSynth = {SongScore, sizeof SongScore, " + std::to_string(image.size()) +
            ", " + exactNumber(song.tuningHz) + ", SongInstruments, " + std::to_string(instruments.size()) +
            "};\n\n";
    text += "// Made by SongImageMake; decoded in place by the player's load.\n";
    // Written without const and without values, as the bytes are filled in at start-up; only the
    // size is fixed here.
    text += "uint8_t SongImage[" + std::to_string(image.size()) + "];\n";
    text += "const uint32_t SongImageSize = sizeof SongImage;\n";
    return true;
}
