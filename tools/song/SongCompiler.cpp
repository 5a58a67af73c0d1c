// The song compiler: source records to the module writer's description (samples synthesised by
// tools/song/Synth.h), the writer's image, and the C++ data file that embeds it.
#include "tools/song/SongCompiler.h"

#include "tools/song/Synth.h"

#include <cstdio>

namespace {

// Turns a parsed song into a module image, and an image into C++ source text. BuildSongImage reads
// the folder, has DescribeSong fill the writer's description, and passes that to WriteModule.
// DescribeSong checks design notes and total synthesis work before it makes any sample, then
// converts instruments and patterns, and ends with the writer's own check. Failures travel back as
// false with a message in the shared error string, to which the callers add the place.
// EmbeddedImageSource stands apart and needs only the finished bytes.
WriterEnvelope writerEnvelope(const InstrumentSource::Envelope& env, uint16_t flatValue) {
    WriterEnvelope out;
    out.last      = env.last;
    out.sustain   = env.sustain;
    out.loopStart = env.loopStart;
    out.loopEnd   = env.loopEnd;
    // An envelope whose last point is 0 is flat: only point 0 gets a value, 64 for volume or 32
    // for pan as passed by DescribeSong, and the source's own points are ignored.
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

bool DescribeSong(const SongSource& song, ModuleDescription& d, std::string& error) {
    // Starts from an empty description, so nothing from an earlier use stays in the lists appended
    // to below.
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
    // The list stores the played orders and then the extra ones, while orderCount below covers
    // only the played part: 10 played and 2 after give 12 entries and a count of 10.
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
    for (const InstrumentSource& ins : song.instruments) {
        for (const RecipeStep& step : ins.recipe) {
            const double stepWork = SynthesisWork(ins, step, song.tuningHz);
            work += stepWork;
            // The total runs across the instruments, so the step named is the one that crosses the
            // limit, not necessarily the costliest. That is why the message also gives the step's
            // own figure.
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
        // A start position left in the source of an unlooped sample is dropped here.
        s.loopStart = ins.loop == LoopKind::None ? 0 : ins.loopStart;
        s.end       = ins.end;
        // A ping-pong loop sets both the loop bit and the ping-pong bit; a forward loop sets the
        // loop bit alone.
        s.flags     = static_cast<uint8_t>(
            (ins.sixteenBit ? WriterSample16Bit : 0) |
            (ins.loop == LoopKind::Forward ? WriterSampleLoop : 0) |
            (ins.loop == LoopKind::PingPong ? WriterSampleLoop | WriterSamplePingPong : 0));
        s.defaultVolume = ins.volume;
        s.defaultPan    = ins.pan;
        s.transpose     = ins.transpose;
        // The error comes back without a place, so the instrument's line and number are put in
        // front of it.
        if (!SynthesizeSample(ins, song.tuningHz, s.values, error)) {
            error = "instruments.txt:" + std::to_string(ins.line) + ": instrument " +
                    std::to_string(ins.number) + ": " + error;
            return false;
        }
        w.samples.push_back(s);
        d.instruments.push_back(w);
    }
    // The pattern's number is not carried over; from here on its position in song.patterns is what
    // identifies it.
    for (const PatternSource& p : song.patterns) {
        WriterPattern w;
        w.rowCount = p.rowCount;
        for (const std::vector<SourceCell>& cells : p.rows) {
            std::vector<WriterEntry> row;
            for (size_t c = 0; c < cells.size(); ++c) {
                const SourceCell& cell = cells[c];
                if (!cell.present)
                    continue;
                // Skipping empty cells loses the column position, so each entry carries its
                // channel: cells in channels 0 and 3 give two entries marked 0 and 3, in rising
                // order.
                row.push_back(WriterEntry{static_cast<uint8_t>(c), cell.note, cell.instrument, cell.volume,
                                          cell.effect, cell.param});
            }
            // A row without entries is still added, or the later rows would move up and no longer
            // match rowCount.
            w.rows.push_back(row);
        }
        d.patterns.push_back(w);
    }
    // An empty string means that no mistake was found, and the return value below rests on that.
    error = CheckModuleDescription(d);
    if (!error.empty())
        error = "the compiled song: " + error;
    return error.empty();
}

bool BuildSongImage(const std::string& folder, std::vector<uint8_t>& image, std::string& error) {
    SongSource song;
    if (!ReadSongSource(folder, song, error))
        return false;
    ModuleDescription description;
    if (!DescribeSong(song, description, error)) {
        // rfind at position 0 tests for a prefix. A message that begins with the file name is
        // joined by a slash into a path, as in "data/song/instruments.txt:12: ..."; others follow
        // the folder after a colon.
        error = folder + (error.rfind("instruments.txt:", 0) == 0 ? "/" : ": ") + error;
        return false;
    }
    // Reached only when both steps succeeded, so a failure leaves the caller's image as it was.
    image = WriteModule(description);
    return true;
}

std::string EmbeddedImageSource(const std::vector<uint8_t>& image) {
    std::string out;
    out += "// The song held in the program: the QXM module image that qelv-song builds from data/song/.\n";
    out +=
        "// Generated by `qelv-song build data/song --cpp data/SongImage.cpp`; edit the source, not this.\n";
    out += "#include \"data/SongImage.h\"\n\n";
    out += "// clang-format off\n";
    out += "uint8_t SongImage[" + std::to_string(image.size()) + "] = {\n";
    // An entry such as " 0xff," takes six characters and the terminator, so it fits.
    char buffer[8];
    for (size_t i = 0; i < image.size(); ++i) {
        if (i % 16 == 0)
            out += "   ";
        std::snprintf(buffer, sizeof buffer, " 0x%02x,", image[i]);
        out += buffer;
        // Ends the line after 16 bytes or after the last byte: 20 bytes give lines of 16 and 4.
        // Being one condition, it adds a single newline when the size is a multiple of 16.
        if (i % 16 == 15 || i + 1 == image.size())
            out += "\n";
    }
    out += "};\n";
    out += "// clang-format on\n\n";
    out += "const uint32_t SongImageSize = sizeof SongImage;\n";
    return out;
}
