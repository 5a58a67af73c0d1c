// Reader of instruments.txt: each instrument's line and its settings (sample shape, levels,
// envelopes, design note) and synthesis recipe steps, read through the tables of setting keys,
// recipe step kinds and recipe numbers below.
#include "tools/song/SourceFiles.h"
#include "tools/song/SourceText.h"

#include <cmath>

namespace {

// One setting line of the instrument being read, as its key's reader sees it.
struct InstrumentLine : SourceLine {
    // A reference to the instrument in the song being filled, so a setting's reader stores its
    // values there directly.
    InstrumentSource& instrument;
    bool& haveSample; // the instrument has its sample line
};

using InstrumentSetting = SourceSetting<InstrumentLine>;

// A setting of one whole number lo..hi into a field of the instrument.
template <auto Field, long Lo, long Hi> bool wholeSetting(InstrumentLine& line) {
    // The field and its range are template arguments, so each use in the settings table becomes a
    // separate function with the plain signature that the table needs.
    return ReadWholeSetting<Field, Lo, Hi>(line, line.instrument);
}

// sample 8bit|16bit end N loop none|forward S|pingpong S
bool readSample(InstrumentLine& line) {
    const std::vector<std::string>& w = line.words;
    InstrumentSource& ins             = line.instrument;
    long e = 0, s = 0;
    // The word count is tested first, since words 1 to 4 are indexed right after it. N runs from 1
    // to 1048576.
    bool ok = w.size() >= 5 && (w[1] == "8bit" || w[1] == "16bit") && w[2] == "end" &&
              ReadWholeNumber(w[3], 1, 1 << 20, e) && w[4] == "loop";
    // The exact word counts refuse anything left over at the end: six words without a loop, seven
    // with a start. The start may be at most N - 1, so 'end 1000' allows 0 to 999; testing ok
    // first makes sure that N was read before it is used as a limit.
    if (ok && w.size() == 6 && w[5] == "none") {
        ins.loop = LoopKind::None;
    } else if (ok && w.size() == 7 && (w[5] == "forward" || w[5] == "pingpong") &&
               ReadWholeNumber(w[6], 0, e - 1, s)) {
        ins.loop      = w[5] == "forward" ? LoopKind::Forward : LoopKind::PingPong;
        ins.loopStart = static_cast<uint32_t>(s);
    } else {
        ok = false;
    }
    if (!ok) {
        line.error = PlaceMessage(line.place, "sample takes '8bit|16bit end N loop none' or '... loop "
                                              "forward|pingpong START' with START below N");
        return false;
    }
    // Width and end are stored only once the whole line is accepted, and the flag is set last; it
    // is what lets the instrument pass the closing check in ReadInstrumentFile.
    ins.sixteenBit  = w[1] == "16bit";
    ins.end         = static_cast<uint32_t>(e);
    line.haveSample = true;
    return true;
}

// autovibrato sine|none1|none2|none3 sweep S depth D rate R
bool readAutoVibrato(InstrumentLine& line) {
    const std::vector<std::string>& w = line.words;
    long sw = 0, de = 0, ra = 0;
    // The stored type is the word's position in this list, 0 to 3. A missing or unknown word gives
    // -1, and the size test keeps w[1] from being read on a line with the key alone.
    int type = w.size() > 1 ? (w[1] == "sine"    ? 0
                               : w[1] == "none1" ? 1
                               : w[1] == "none2" ? 2
                               : w[1] == "none3" ? 3
                                                 : -1)
                            : -1;
    // Exactly eight words in a fixed order; the count is tested before any of them is indexed. The
    // upper limits 127, 15 and 255 all fit the 8-bit fields that the values are cast to below.
    if (w.size() != 8 || type < 0 || w[2] != "sweep" || !ReadWholeNumber(w[3], 0, 127, sw) ||
        w[4] != "depth" || !ReadWholeNumber(w[5], 0, 15, de) || w[6] != "rate" ||
        !ReadWholeNumber(w[7], 0, 255, ra)) {
        line.error =
            PlaceMessage(line.place, "autovibrato takes 'sine sweep 0..127 depth 0..15 rate 0..255'");
        return false;
    }
    line.instrument.autoVibType  = static_cast<uint8_t>(type);
    line.instrument.autoVibSweep = static_cast<uint8_t>(sw);
    line.instrument.autoVibDepth = static_cast<uint8_t>(de);
    line.instrument.autoVibRate  = static_cast<uint8_t>(ra);
    return true;
}

// volenv|panenv points TICKS/VALUE... [sustain N] [loop A B], the words in any order.
bool readEnvelope(InstrumentLine& line, InstrumentSource::Envelope& env) {
    const std::vector<std::string>& w = line.words;
    const SourcePlace& place          = line.place;
    std::string& error                = line.error;
    size_t i                          = 1;
    int points                        = 0;
    long v                            = 0;
    bool haveAny                      = false;
    // Each turn takes one keyword with its values and moves i past them. As the words come in any
    // order, sustain and loop may be read before the points, so they are only held to 0..11 here
    // and compared with the real last point after the loop.
    while (i < w.size()) {
        if (w[i] == "points") {
            ++i;
            // The points run until the first word without a slash, which the outer loop then reads
            // as a keyword: 'points 10/64 20/0 sustain 1' gives two points and a sustain.
            while (i < w.size() && w[i].find('/') != std::string::npos) {
                const std::string& p = w[i];
                const size_t slash   = p.find('/');
                long ticks = 0, value = 0;
                // The count is tested before anything is stored, so a thirteenth point is refused
                // instead of being written past the twelve places that points may fill. A second
                // 'points' word goes on from the same count.
                if (points >= 12 || !ReadWholeNumber(p.substr(0, slash), 0, 32767, ticks) ||
                    !ReadWholeNumber(p.substr(slash + 1), 0, 64, value)) {
                    error = PlaceMessage(place, "an envelope point is TICKS/VALUE (ticks 0..32767, value "
                                                "0..64), at most 12 points: '" +
                                                    p + "'");
                    return false;
                }
                env.ticks[static_cast<size_t>(points)]  = static_cast<uint16_t>(ticks);
                env.values[static_cast<size_t>(points)] = static_cast<uint16_t>(value);
                ++points;
                ++i;
            }
            haveAny = true;
        } else if (w[i] == "sustain" && i + 1 < w.size() && ReadWholeNumber(w[i + 1], 0, 11, v)) {
            env.sustain = static_cast<uint8_t>(v);
            i += 2;
        } else if (w[i] == "loop" && i + 2 < w.size()) {
            long a = 0, b = 0;
            // Equal indices are allowed and make a loop of one point.
            if (!ReadWholeNumber(w[i + 1], 0, 11, a) || !ReadWholeNumber(w[i + 2], 0, 11, b) || a > b) {
                error = PlaceMessage(place, "an envelope loop is START END point indices");
                return false;
            }
            env.loopStart = static_cast<uint8_t>(a);
            env.loopEnd   = static_cast<uint8_t>(b);
            i += 3;
        } else {
            // A sustain whose number is missing or outside 0..11 ends up here as well, and so does
            // a loop with fewer than two words after it.
            error = PlaceMessage(place, "unknown envelope word '" + w[i] + "' (points, sustain N, loop A B)");
            return false;
        }
    }
    if (!haveAny || points < 2) {
        error = PlaceMessage(place, "an envelope needs at least two points");
        return false;
    }
    // The index of the last point, not the number of points: three points give 2.
    env.last = static_cast<uint8_t>(points - 1);
    for (int p = 0; p < points - 1; ++p) {
        // Ticks are tested against 0 only and are not compared with each other, so they need not
        // rise. The last point may have 0: '1/64 0/0' passes and '0/64 1/0' does not.
        if (env.ticks[static_cast<size_t>(p)] == 0) {
            error = PlaceMessage(place, "every envelope point before the last needs at least 1 tick");
            return false;
        }
    }
    // 255 is exempt as the mark for no sustain or loop; a line cannot produce it, since written
    // indices stop at 11. With three points, sustain 3 is refused. Testing the loop's end is
    // enough, because its start is never above it.
    if ((env.sustain != 255 && env.sustain > env.last) || (env.loopEnd != 255 && env.loopEnd > env.last)) {
        error = PlaceMessage(place, "envelope sustain or loop point beyond the last point");
        return false;
    }
    return true;
}

// The settings table calls its readers with the line alone, so this and the next function only
// choose which envelope to fill.
bool readVolumeEnvelope(InstrumentLine& line) {
    return readEnvelope(line, line.instrument.volumeEnvelope);
}

bool readPanEnvelope(InstrumentLine& line) {
    return readEnvelope(line, line.instrument.panEnvelope);
}

bool readDesign(InstrumentLine& line) {
    const std::vector<std::string>& w = line.words;
    // A reference to the field, so the note name is stored before its range is tested. That does
    // no harm, as a refused note ends the whole read.
    uint8_t& note                     = line.instrument.designNote;
    // Besides a readable name, the note number must be 1 to 96; 0 is refused although it may come
    // from a name that reads well.
    if (w.size() != 2 || !ReadNoteName(w[1], note) || note == 0 || note > 96) {
        line.error = PlaceMessage(line.place, "design takes a note such as C-4");
        return false;
    }
    return true;
}

bool readPeak(InstrumentLine& line) {
    const std::vector<std::string>& w = line.words;
    double x                          = 0;
    // Written as a negated range so that a value that is not a number fails too: every comparison
    // with it is false, and 'x <= 0 || x > 1' would let it through.
    if (w.size() != 2 || !ReadNumber(w[1], x) || !(x > 0 && x <= 1)) {
        line.error = PlaceMessage(line.place, "peak takes a share of full scale above 0, at most 1");
        return false;
    }
    line.instrument.peak = x;
    return true;
}

// ---- recipe steps ----

// The step kinds: the word that starts a step's line, and the wave shape it starts with.
struct RecipeStepKind {
    // The word must also have a row in InstrumentSettings, which is what sends the line to
    // readRecipeStep.
    const char* word;
    RecipeKind kind;
    WaveShape shape;
};

const RecipeStepKind RecipeStepKinds[] = {
    {"wave", RecipeKind::Wave, WaveShape::Saw},
    {"tone", RecipeKind::Tone, WaveShape::Sine},
    {"noise", RecipeKind::Noise, WaveShape::Saw},
    {"drive", RecipeKind::Drive, WaveShape::Saw},
};

struct WaveShapeName {
    const char* name;
    WaveShape shape;
};

// A new shape needs a row here and its name in the message that readRecipeStep gives for an
// unknown shape.
const WaveShapeName WaveShapeNames[] = {
    {"sine", WaveShape::Sine},
    {"saw", WaveShape::Saw},
    {"square", WaveShape::Square},
    {"triangle", WaveShape::Triangle},
};

// Turns a kind into a single bit, so that one byte can list several kinds: the kind with value 2
// becomes 4. The byte has room for values 0 to 7.
constexpr uint8_t kindBit(RecipeKind kind) {
    return static_cast<uint8_t>(1u << static_cast<unsigned>(kind));
}

// Short names for the masks in the table below, such as Tone | Noise. They have to be constants:
// the combined value is an int, and only a constant that fits may go into the 8-bit field inside
// braces.
constexpr uint8_t Wave  = kindBit(RecipeKind::Wave);
constexpr uint8_t Tone  = kindBit(RecipeKind::Tone);
constexpr uint8_t Noise = kindBit(RecipeKind::Noise);
constexpr uint8_t Drive = kindBit(RecipeKind::Drive);

// A number of a recipe step: its key, the step kinds that take it, its range (a whole number or
// not; zeroIsOff: 0 is also taken, meaning none) and where it goes. data/song/README.md states
// the same ranges.
struct RecipeNumber {
    const char* key;
    // A key given on a step whose kind is not in this mask is treated as unknown.
    uint8_t kinds;
    double lo, hi;
    bool whole, zeroIsOff;
    // Called only after the range and whole-number tests, on which the casts in the table rely:
    // the upper limit of seed, 4294967295, is the largest value a uint32_t holds.
    void (*set)(RecipeStep& step, double x);
};

// clang-format off
const RecipeNumber RecipeNumbers[] = {
    {"gain",      Wave | Tone | Noise, -10,    10,         false, false, [](RecipeStep& s, double x) { s.gain = x; }},
    {"octave",    Wave,                -10,    10,         false, false, [](RecipeStep& s, double x) { s.octave = x; }},
    {"detune",    Wave,                -1200,  1200,       false, false, [](RecipeStep& s, double x) { s.detune = x; }},
    {"voices",    Wave,                1,      16,         true,  false, [](RecipeStep& s, double x) { s.voices = static_cast<int>(x); }},
    {"spread",    Wave,                0,      1200,       false, false, [](RecipeStep& s, double x) { s.spread = x; }},
    {"partials",  Wave,                1,      512,        true,  false, [](RecipeStep& s, double x) { s.partials = static_cast<int>(x); }},
    {"bright",    Wave,                0.01,   1e9,        false, false, [](RecipeStep& s, double x) { s.bright = x; }},
    {"seed",      Wave | Noise,        1,      4294967295, true,  false, [](RecipeStep& s, double x) { s.seed = static_cast<uint32_t>(x); }},
    {"hz",        Tone,                0.01,   100000,     false, false, [](RecipeStep& s, double x) { s.hz = x; }},
    {"to",        Tone,                0.01,   100000,     false, false, [](RecipeStep& s, double x) { s.toHz = x; }},
    {"glide",     Tone,                0.001,  100000,     false, false, [](RecipeStep& s, double x) { s.glideMs = x; }},
    {"attack",    Tone | Noise,        0,      100000,     false, false, [](RecipeStep& s, double x) { s.attackMs = x; }},
    {"hold",      Tone | Noise,        0,      100000,     false, false, [](RecipeStep& s, double x) { s.holdMs = x; }},
    {"decay",     Tone | Noise,        0.001,  100000,     false, true,  [](RecipeStep& s, double x) { s.decayMs = x; }},
    {"lowpass",   Noise,               1,      1000000,    false, true,  [](RecipeStep& s, double x) { s.lowpassHz = x; }},
    {"highpass",  Noise,               1,      1000000,    false, true,  [](RecipeStep& s, double x) { s.highpassHz = x; }},
    {"resonance", Noise,               0.01,   2,          false, false, [](RecipeStep& s, double x) { s.resonance = x; }},
    {"bursts",    Noise,               1,      16,         true,  false, [](RecipeStep& s, double x) { s.bursts = static_cast<int>(x); }},
    {"gap",       Noise,               0,      10000,      false, false, [](RecipeStep& s, double x) { s.gapMs = x; }},
    {"amount",    Drive,               0,      100,        false, false, [](RecipeStep& s, double x) { s.amount = x; }},
};
// clang-format on

// A FROM:TO range of value indices, FROM at most TO.
bool readRange(const std::string& text, int32_t& from, int32_t& to) {
    // '100:200' gives 100 and 200, and equal ends are allowed. The results are written only when
    // both halves are good, so a refused range leaves the step's values as they were. The sample's
    // length is not looked at here.
    const size_t colon = text.find(':');
    long a = 0, b = 0;
    if (colon == std::string::npos || !ReadWholeNumber(text.substr(0, colon), 0, 1 << 20, a) ||
        !ReadWholeNumber(text.substr(colon + 1), 0, 1 << 20, b) || a > b)
        return false;
    from = static_cast<int32_t>(a);
    to   = static_cast<int32_t>(b);
    return true;
}

// wave|tone|noise|drive KEY=VALUE...
bool readRecipeStep(InstrumentLine& line) {
    const std::vector<std::string>& w = line.words;
    RecipeStep step;
    step.line = line.place.line;
    // One of the words always matches, because the settings table sends only these four to this
    // function. A new kind needs a row in both tables.
    for (const RecipeStepKind& k : RecipeStepKinds) {
        if (w[0] == k.word) {
            step.kind  = k.kind;
            step.shape = k.shape;
        }
    }
    for (size_t i = 1; i < w.size(); ++i) {
        // The split is at the first '='; a further one stays in the value.
        const size_t eq = w[i].find('=');
        if (eq == std::string::npos) {
            line.error = PlaceMessage(line.place, "a recipe parameter is KEY=VALUE: '" + w[i] + "'");
            return false;
        }
        const std::string key = w[i].substr(0, eq);
        const std::string val = w[i].substr(eq + 1);
        double x              = 0;
        // The outcome is kept and not acted on yet, because the values of in, out and shape are
        // not numbers.
        const bool isNumber   = ReadNumber(val, x);
        // Sets the message and returns false, so that a failing branch can report and leave in one
        // statement.
        auto bad              = [&](const std::string& why) {
            line.error =
                PlaceMessage(line.place, "recipe parameter " + key + ": " + why + " ('" + val + "')");
            return false;
        };
        // These two keys and shape are handled before the number table and so are accepted in
        // every kind of step.
        if (key == "in" || key == "out") {
            if (!readRange(val, key == "in" ? step.inFrom : step.outFrom,
                           key == "in" ? step.inTo : step.outTo))
                return bad("a range of value indices FROM:TO");
            continue;
        }
        if (key == "shape") {
            const WaveShapeName* shape = nullptr;
            for (const WaveShapeName& s : WaveShapeNames)
                if (val == s.name)
                    shape = &s;
            if (shape == nullptr)
                return bad("sine, saw, square or triangle");
            // Replaces the shape that the step's kind set at the start.
            step.shape = shape->shape;
            continue;
        }
        const RecipeNumber* number = nullptr;
        // Key and kind must both fit: 'hz=440' is found for a tone step, while on a noise step it
        // stays unmatched and is reported as unknown.
        for (const RecipeNumber& n : RecipeNumbers)
            if (key == n.key && (n.kinds & kindBit(step.kind)))
                number = &n;
        if (number == nullptr)
            return bad("unknown for '" + w[0] + "'");
        // Lets 0 through where it means none although it lies below the range: decay starts at
        // 0.001, yet 'decay=0' is accepted.
        const bool off = number->zeroIsOff && isNumber && x == 0;
        // Whether the text is a number is tested first, as x means nothing otherwise. 'voices=2.5'
        // is within 1..16 but differs from its floor and is refused.
        if (!off &&
            (!isNumber || !NumberInRange(x, number->lo, number->hi) || (number->whole && x != std::floor(x))))
            return bad(std::string(number->whole ? "a whole number" : "a number") + " from " +
                       FormatSourceNumber(number->lo) + " to " + FormatSourceNumber(number->hi) +
                       (number->zeroIsOff ? ", or 0 for none" : ""));
        // When a key is repeated on the line, the last value stands.
        number->set(step, x);
    }
    // The step is added only after all its parameters have passed, and the recipe keeps the order
    // of the lines in the file.
    line.instrument.recipe.push_back(step);
    return true;
}

// clang-format off
const InstrumentSetting InstrumentSettings[] = {
    {"sample",      readSample},
    {"volume",      wholeSetting<&InstrumentSource::volume, 0, 64>},
    {"pan",         wholeSetting<&InstrumentSource::pan, 0, 255>},
    {"transpose",   wholeSetting<&InstrumentSource::transpose, -32768, 32767>},
    {"fadeout",     wholeSetting<&InstrumentSource::fadeout, 0, 65535>},
    {"autovibrato", readAutoVibrato},
    {"volenv",      readVolumeEnvelope},
    {"panenv",      readPanEnvelope},
    {"design",      readDesign},
    {"peak",        readPeak},
    {"wave",        readRecipeStep},
    {"tone",        readRecipeStep},
    {"noise",       readRecipeStep},
    {"drive",       readRecipeStep},
};
// clang-format on

} // namespace

// Instruments are added to the song as their lines are met, so after a failure the song holds
// those read so far, the last perhaps incomplete.
bool ReadInstrumentFile(const std::string& path, SongSource& song, std::string& error) {
    std::vector<std::string> lines;
    if (!ReadSourceLines(path, lines, error))
        return false;
    SourcePlace place{path, 0};
    // Points into the song's vector, where adding an element can move the others. It is therefore
    // set again right after each emplace_back, and no older pointer may be kept.
    InstrumentSource* ins = nullptr;
    bool haveSample       = false;
    // Checks the instrument that is being closed. It runs when the next one starts and once more
    // after the last line, and its message points at the instrument's own line, not at the one
    // where the lack was noticed.
    auto finish           = [&]() -> bool {
        if (ins != nullptr && !haveSample) {
            error = PlaceMessage(SourcePlace{path, ins->line},
                                           "instrument " + std::to_string(ins->number) + " has no sample line");
            return false;
        }
        return true;
    };
    for (const std::string& raw : lines) {
        // Counted before empty lines are skipped, so messages name the line as an editor shows it.
        ++place.line;
        const std::vector<std::string> w = SourceWords(StripSourceComment(raw));
        if (w.empty())
            continue;
        const std::string& key = w[0];
        if (key == "instrument") {
            long v = 0;
            // Has to come before the new instrument is added, while ins and haveSample still
            // belong to the previous one.
            if (!finish())
                return false;
            // The number must be one more than the instruments already read: after two of them
            // only 3 is accepted, so gaps, repeats and a first number other than 1 are refused.
            // 128 is also the most that ReadImage accepts.
            if (w.size() < 2 || !ReadWholeNumber(w[1], 1, 128, v) ||
                v != static_cast<long>(song.instruments.size()) + 1) {
                error = PlaceMessage(place, "instruments are numbered 1, 2, 3... in order: 'instrument " +
                                                std::to_string(song.instruments.size() + 1) + " NAME'");
                return false;
            }
            song.instruments.emplace_back();
            ins         = &song.instruments.back();
            ins->number = static_cast<int>(v);
            // The name is the third word alone and is empty when there is none; words after it are
            // ignored.
            ins->name   = w.size() > 2 ? w[2] : "";
            ins->line   = place.line;
            // Cleared for each instrument, otherwise the sample line of the one before would count
            // for this one too.
            haveSample  = false;
            continue;
        }
        // Keeps the null pointer from being dereferenced below, where the line is bound to the
        // current instrument.
        if (ins == nullptr) {
            error = PlaceMessage(place, "'" + key + "' before the first 'instrument' line");
            return false;
        }
        const InstrumentSetting* setting = FindSourceSetting(InstrumentSettings, key);
        if (setting == nullptr) {
            error = PlaceMessage(place, "unknown instrument setting '" + key + "'");
            return false;
        }
        // Made anew for each line. It carries haveSample by reference, so when readSample sets the
        // flag, the change reaches finish.
        InstrumentLine line{{w, place, error}, *ins, haveSample};
        if (!setting->read(line))
            return false;
    }
    // The last instrument has no following 'instrument' line to close it, so it is checked here.
    if (!finish())
        return false;
    // Reached for a file of blank lines and comments only; the message then carries the number of
    // the last line.
    if (song.instruments.empty()) {
        error = PlaceMessage(place, "no instruments");
        return false;
    }
    return true;
}
