// Parser of the song's source folder: song.txt (header and order list), instruments.txt (sample
// shapes, envelopes and synthesis recipes) and patterns/pattern-NN.txt (rows in tracker notation).
#include "tools/song/SongSource.h"

#include "tools/common/ToolFiles.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// Where a message points: the file being read and its line.
struct Place {
    std::string file;
    int line = 0;
};

std::string at(const Place& place, const std::string& what) {
    return place.file + ":" + std::to_string(place.line) + ": " + what;
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// A '#' at the start of a line or after a blank starts a comment ("C#4" is a note, not one).
std::string stripComment(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    return line;
}

// The lines of a file, read through the tools' bounded reader ("FILE: is a folder", "FILE: cannot
// be read (why)", "FILE: too large ...").
bool readLines(const std::string& path, std::vector<std::string>& lines, std::string& error) {
    std::string text;
    if (!ReadInputFile(path, text, error))
        return false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at               = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        // A NUL byte would end a word early for the number readers: refuse it where it stands.
        if (line.find('\0') != std::string::npos) {
            error = path + ":" + std::to_string(lines.size()) + ": holds a NUL byte";
            return false;
        }
    }
    return true;
}

// Whether all of text was read from begin (a NUL byte inside it would stop the C reader early).
bool readWhole(const std::string& text, const char* end) {
    return end == text.c_str() + text.size();
}

bool toInt(const std::string& text, long lo, long hi, long& value) {
    if (text.empty())
        return false;
    char* endp = nullptr;
    value      = std::strtol(text.c_str(), &endp, 10);
    return readWhole(text, endp) && value >= lo && value <= hi;
}

bool toNumber(const std::string& text, double& value) {
    if (text.empty())
        return false;
    char* endp = nullptr;
    value      = std::strtod(text.c_str(), &endp);
    return readWhole(text, endp);
}

// lo <= x <= hi; false for a value that is not a number.
bool inRange(double x, double lo, double hi) {
    return x >= lo && x <= hi;
}

std::string formatNumber(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", x);
    return text;
}

bool hexDigit(char c, int& value) {
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else
        return false;
    return true;
}

// ---- song.txt ----

bool readSongFile(const std::string& path, SongSource& song, std::string& error) {
    std::vector<std::string> lines;
    if (!readLines(path, lines, error))
        return false;
    song.channelPan.fill(128);
    bool haveOrders = false;
    int restartLine = 0;
    Place place{path, 0};
    for (const std::string& raw : lines) {
        ++place.line;
        const std::vector<std::string> w = words(stripComment(raw));
        if (w.empty())
            continue;
        const std::string& key = w[0];
        long v                 = 0;
        auto one               = [&](long lo, long hi) -> bool {
            if (w.size() != 2 || !toInt(w[1], lo, hi, v)) {
                error = at(place, key + " takes one whole number from " + std::to_string(lo) + " to " +
                                                    std::to_string(hi));
                return false;
            }
            return true;
        };
        if (key == "title") {
            song.title = w.size() > 1 ? w[1] : "";
        } else if (key == "speed") {
            if (!one(1, 31))
                return false;
            song.speed = static_cast<uint8_t>(v);
        } else if (key == "tempo") {
            if (!one(32, 255))
                return false;
            song.tempo = static_cast<uint8_t>(v);
        } else if (key == "flags") {
            if (!one(0, 65535))
                return false;
            song.flags = static_cast<uint16_t>(v);
        } else if (key == "restart") {
            if (!one(0, 255))
                return false;
            song.restartOrder = static_cast<uint32_t>(v);
            restartLine       = place.line;
        } else if (key == "channels") {
            if (!one(1, 32))
                return false;
            song.channelCount = static_cast<uint32_t>(v);
        } else if (key == "periods") {
            long lo = 0, hi = 0;
            if (w.size() != 3 || !toInt(w[1], -32768, 32767, lo) || !toInt(w[2], -32768, 32767, hi) ||
                lo >= hi) {
                error = at(place, "periods takes the lowest and the highest period, lowest first");
                return false;
            }
            song.periodMin = static_cast<int32_t>(lo);
            song.periodMax = static_cast<int32_t>(hi);
        } else if (key == "pan") {
            if (w.size() != 2 && w.size() != 33) {
                error = at(place, "pan takes one pan for every channel or 32 pans");
                return false;
            }
            for (size_t i = 1; i < w.size(); ++i) {
                if (!toInt(w[i], 0, 255, v)) {
                    error = at(place, "a pan is 0 to 255: '" + w[i] + "'");
                    return false;
                }
                if (w.size() == 2)
                    song.channelPan.fill(static_cast<uint8_t>(v));
                else
                    song.channelPan[i - 1] = static_cast<uint8_t>(v);
            }
        } else if (key == "tuning") {
            double hz = 0;
            if (w.size() != 2 || !toNumber(w[1], hz) || !inRange(hz, 20, 2000)) {
                error = at(place, "tuning takes the frequency in Hz of written C-4 at octave 0");
                return false;
            }
            song.tuningHz = hz;
        } else if (key == "orders" || key == "after") {
            std::vector<uint8_t>& list = key == "orders" ? song.orders : song.afterOrders;
            for (size_t i = 1; i < w.size(); ++i) {
                if (!toInt(w[i], 0, 255, v)) {
                    error = at(place, "an order names a pattern 0 to 255: '" + w[i] + "'");
                    return false;
                }
                list.push_back(static_cast<uint8_t>(v));
            }
            haveOrders = haveOrders || key == "orders";
        } else {
            error = at(place, "unknown setting '" + key + "'");
            return false;
        }
    }
    if (!haveOrders || song.orders.empty()) {
        error = at(place, "the order list is missing");
        return false;
    }
    if (song.orders.size() + song.afterOrders.size() > 256) {
        error = at(place, "the order list holds at most 256 entries");
        return false;
    }
    if (song.restartOrder >= song.orders.size()) {
        error = at(Place{path, restartLine}, "restart names order " + std::to_string(song.restartOrder) +
                                                 ", past the " + std::to_string(song.orders.size()) +
                                                 " played orders (0 to " +
                                                 std::to_string(song.orders.size() - 1) + ")");
        return false;
    }
    return true;
}

// ---- instruments.txt ----

bool parseNote(const std::string& text, uint8_t& note);

bool parseEnvelope(const Place& place, const std::vector<std::string>& w, InstrumentSource::Envelope& env,
                   std::string& error) {
    size_t i     = 1;
    int points   = 0;
    long v       = 0;
    bool haveAny = false;
    while (i < w.size()) {
        if (w[i] == "points") {
            ++i;
            while (i < w.size() && w[i].find('/') != std::string::npos) {
                const std::string& p = w[i];
                const size_t slash   = p.find('/');
                long ticks = 0, value = 0;
                if (points >= 12 || !toInt(p.substr(0, slash), 0, 32767, ticks) ||
                    !toInt(p.substr(slash + 1), 0, 64, value)) {
                    error = at(place, "an envelope point is TICKS/VALUE (ticks 0..32767, value 0..64), at "
                                      "most 12 points: '" +
                                          p + "'");
                    return false;
                }
                env.ticks[static_cast<size_t>(points)]  = static_cast<uint16_t>(ticks);
                env.values[static_cast<size_t>(points)] = static_cast<uint16_t>(value);
                ++points;
                ++i;
            }
            haveAny = true;
        } else if (w[i] == "sustain" && i + 1 < w.size() && toInt(w[i + 1], 0, 11, v)) {
            env.sustain = static_cast<uint8_t>(v);
            i += 2;
        } else if (w[i] == "loop" && i + 2 < w.size()) {
            long a = 0, b = 0;
            if (!toInt(w[i + 1], 0, 11, a) || !toInt(w[i + 2], 0, 11, b) || a > b) {
                error = at(place, "an envelope loop is START END point indices");
                return false;
            }
            env.loopStart = static_cast<uint8_t>(a);
            env.loopEnd   = static_cast<uint8_t>(b);
            i += 3;
        } else {
            error = at(place, "unknown envelope word '" + w[i] + "' (points, sustain N, loop A B)");
            return false;
        }
    }
    if (!haveAny || points < 2) {
        error = at(place, "an envelope needs at least two points");
        return false;
    }
    env.last = static_cast<uint8_t>(points - 1);
    for (int p = 0; p < points - 1; ++p) {
        if (env.ticks[static_cast<size_t>(p)] == 0) {
            error = at(place, "every envelope point before the last needs at least 1 tick");
            return false;
        }
    }
    if ((env.sustain != 255 && env.sustain > env.last) || (env.loopEnd != 255 && env.loopEnd > env.last)) {
        error = at(place, "envelope sustain or loop point beyond the last point");
        return false;
    }
    return true;
}

bool parseRange(const std::string& text, int32_t& from, int32_t& to) {
    const size_t colon = text.find(':');
    long a = 0, b = 0;
    if (colon == std::string::npos || !toInt(text.substr(0, colon), 0, 1 << 20, a) ||
        !toInt(text.substr(colon + 1), 0, 1 << 20, b) || a > b)
        return false;
    from = static_cast<int32_t>(a);
    to   = static_cast<int32_t>(b);
    return true;
}

uint8_t kindBit(RecipeKind kind) {
    return static_cast<uint8_t>(1u << static_cast<unsigned>(kind));
}

constexpr uint8_t kWave  = 1u << static_cast<unsigned>(RecipeKind::Wave);
constexpr uint8_t kTone  = 1u << static_cast<unsigned>(RecipeKind::Tone);
constexpr uint8_t kNoise = 1u << static_cast<unsigned>(RecipeKind::Noise);
constexpr uint8_t kDrive = 1u << static_cast<unsigned>(RecipeKind::Drive);

// A number of a recipe step: its key, the step kinds that take it, its range (a whole number or
// not; zeroIsOff: 0 is also taken, meaning none) and where it goes. data/song/README.md states
// the same ranges.
struct RecipeNumber {
    const char* key;
    uint8_t kinds;
    double lo, hi;
    bool whole, zeroIsOff;
    void (*set)(RecipeStep& step, double x);
};

// clang-format off
const RecipeNumber kRecipeNumbers[] = {
    {"gain",      kWave | kTone | kNoise, -10,    10,         false, false, [](RecipeStep& s, double x) { s.gain = x; }},
    {"octave",    kWave,                  -10,    10,         false, false, [](RecipeStep& s, double x) { s.octave = x; }},
    {"detune",    kWave,                  -1200,  1200,       false, false, [](RecipeStep& s, double x) { s.detune = x; }},
    {"voices",    kWave,                  1,      16,         true,  false, [](RecipeStep& s, double x) { s.voices = static_cast<int>(x); }},
    {"spread",    kWave,                  0,      1200,       false, false, [](RecipeStep& s, double x) { s.spread = x; }},
    {"partials",  kWave,                  1,      512,        true,  false, [](RecipeStep& s, double x) { s.partials = static_cast<int>(x); }},
    {"bright",    kWave,                  0.01,   1e9,        false, false, [](RecipeStep& s, double x) { s.bright = x; }},
    {"seed",      kWave | kNoise,         1,      4294967295, true,  false, [](RecipeStep& s, double x) { s.seed = static_cast<uint32_t>(x); }},
    {"hz",        kTone,                  0.01,   100000,     false, false, [](RecipeStep& s, double x) { s.hz = x; }},
    {"to",        kTone,                  0.01,   100000,     false, false, [](RecipeStep& s, double x) { s.toHz = x; }},
    {"glide",     kTone,                  0.001,  100000,     false, false, [](RecipeStep& s, double x) { s.glideMs = x; }},
    {"attack",    kTone | kNoise,         0,      100000,     false, false, [](RecipeStep& s, double x) { s.attackMs = x; }},
    {"hold",      kTone | kNoise,         0,      100000,     false, false, [](RecipeStep& s, double x) { s.holdMs = x; }},
    {"decay",     kTone | kNoise,         0.001,  100000,     false, true,  [](RecipeStep& s, double x) { s.decayMs = x; }},
    {"lowpass",   kNoise,                 1,      1000000,    false, true,  [](RecipeStep& s, double x) { s.lowpassHz = x; }},
    {"highpass",  kNoise,                 1,      1000000,    false, true,  [](RecipeStep& s, double x) { s.highpassHz = x; }},
    {"resonance", kNoise,                 0.01,   2,          false, false, [](RecipeStep& s, double x) { s.resonance = x; }},
    {"bursts",    kNoise,                 1,      16,         true,  false, [](RecipeStep& s, double x) { s.bursts = static_cast<int>(x); }},
    {"gap",       kNoise,                 0,      10000,      false, false, [](RecipeStep& s, double x) { s.gapMs = x; }},
    {"amount",    kDrive,                 0,      100,        false, false, [](RecipeStep& s, double x) { s.amount = x; }},
};
// clang-format on

bool parseRecipeStep(const Place& place, const std::vector<std::string>& w, RecipeStep& step,
                     std::string& error) {
    step.line = place.line;
    if (w[0] == "wave")
        step.kind = RecipeKind::Wave;
    else if (w[0] == "tone")
        step.kind = RecipeKind::Tone;
    else if (w[0] == "noise")
        step.kind = RecipeKind::Noise;
    else if (w[0] == "drive")
        step.kind = RecipeKind::Drive;
    step.shape = step.kind == RecipeKind::Tone ? WaveShape::Sine : WaveShape::Saw;
    for (size_t i = 1; i < w.size(); ++i) {
        const size_t eq = w[i].find('=');
        if (eq == std::string::npos) {
            error = at(place, "a recipe parameter is KEY=VALUE: '" + w[i] + "'");
            return false;
        }
        const std::string key = w[i].substr(0, eq);
        const std::string val = w[i].substr(eq + 1);
        double x              = 0;
        const bool isNumber   = toNumber(val, x);
        auto bad              = [&](const std::string& why) {
            error = at(place, "recipe parameter " + key + ": " + why + " ('" + val + "')");
            return false;
        };
        if (key == "in" || key == "out") {
            if (!parseRange(val, key == "in" ? step.inFrom : step.outFrom,
                            key == "in" ? step.inTo : step.outTo))
                return bad("a range of value indices FROM:TO");
            continue;
        }
        if (key == "shape") {
            if (val == "sine")
                step.shape = WaveShape::Sine;
            else if (val == "saw")
                step.shape = WaveShape::Saw;
            else if (val == "square")
                step.shape = WaveShape::Square;
            else if (val == "triangle")
                step.shape = WaveShape::Triangle;
            else
                return bad("sine, saw, square or triangle");
            continue;
        }
        const RecipeNumber* number = nullptr;
        for (const RecipeNumber& n : kRecipeNumbers)
            if (key == n.key && (n.kinds & kindBit(step.kind)))
                number = &n;
        if (number == nullptr)
            return bad("unknown for '" + w[0] + "'");
        const bool off = number->zeroIsOff && isNumber && x == 0;
        if (!off &&
            (!isNumber || !inRange(x, number->lo, number->hi) || (number->whole && x != std::floor(x))))
            return bad(std::string(number->whole ? "a whole number" : "a number") + " from " +
                       formatNumber(number->lo) + " to " + formatNumber(number->hi) +
                       (number->zeroIsOff ? ", or 0 for none" : ""));
        number->set(step, x);
    }
    return true;
}

bool readInstrumentFile(const std::string& path, SongSource& song, std::string& error) {
    std::vector<std::string> lines;
    if (!readLines(path, lines, error))
        return false;
    Place place{path, 0};
    InstrumentSource* ins = nullptr;
    bool haveSample       = false;
    auto finish           = [&]() -> bool {
        if (ins != nullptr && !haveSample) {
            error = at(Place{path, ins->line},
                                 "instrument " + std::to_string(ins->number) + " has no sample line");
            return false;
        }
        return true;
    };
    for (const std::string& raw : lines) {
        ++place.line;
        const std::vector<std::string> w = words(stripComment(raw));
        if (w.empty())
            continue;
        const std::string& key = w[0];
        long v                 = 0;
        if (key == "instrument") {
            if (!finish())
                return false;
            if (w.size() < 2 || !toInt(w[1], 1, 128, v) ||
                v != static_cast<long>(song.instruments.size()) + 1) {
                error = at(place, "instruments are numbered 1, 2, 3... in order: 'instrument " +
                                      std::to_string(song.instruments.size() + 1) + " NAME'");
                return false;
            }
            song.instruments.emplace_back();
            ins         = &song.instruments.back();
            ins->number = static_cast<int>(v);
            ins->name   = w.size() > 2 ? w[2] : "";
            ins->line   = place.line;
            haveSample  = false;
            continue;
        }
        if (ins == nullptr) {
            error = at(place, "'" + key + "' before the first 'instrument' line");
            return false;
        }
        auto one = [&](long lo, long hi) -> bool {
            if (w.size() != 2 || !toInt(w[1], lo, hi, v)) {
                error = at(place, key + " takes one whole number from " + std::to_string(lo) + " to " +
                                      std::to_string(hi));
                return false;
            }
            return true;
        };
        if (key == "sample") {
            // sample 8bit|16bit end N loop none|forward S|pingpong S
            long e = 0, s = 0;
            bool ok = w.size() >= 5 && (w[1] == "8bit" || w[1] == "16bit") && w[2] == "end" &&
                      toInt(w[3], 1, 1 << 20, e) && w[4] == "loop";
            if (ok && w.size() == 6 && w[5] == "none") {
                ins->loop = LoopKind::None;
            } else if (ok && w.size() == 7 && (w[5] == "forward" || w[5] == "pingpong") &&
                       toInt(w[6], 0, e - 1, s)) {
                ins->loop      = w[5] == "forward" ? LoopKind::Forward : LoopKind::PingPong;
                ins->loopStart = static_cast<uint32_t>(s);
            } else {
                ok = false;
            }
            if (!ok) {
                error = at(place, "sample takes '8bit|16bit end N loop none' or '... loop forward|pingpong "
                                  "START' with START below N");
                return false;
            }
            ins->sixteenBit = w[1] == "16bit";
            ins->end        = static_cast<uint32_t>(e);
            haveSample      = true;
        } else if (key == "volume") {
            if (!one(0, 64))
                return false;
            ins->volume = static_cast<uint8_t>(v);
        } else if (key == "pan") {
            if (!one(0, 255))
                return false;
            ins->pan = static_cast<uint8_t>(v);
        } else if (key == "transpose") {
            if (!one(-32768, 32767))
                return false;
            ins->transpose = static_cast<int16_t>(v);
        } else if (key == "fadeout") {
            if (!one(0, 65535))
                return false;
            ins->fadeout = static_cast<uint16_t>(v);
        } else if (key == "autovibrato") {
            // autovibrato sine|none1|none2|none3 sweep S depth D rate R
            long sw = 0, de = 0, ra = 0;
            int type = w.size() > 1 ? (w[1] == "sine"    ? 0
                                       : w[1] == "none1" ? 1
                                       : w[1] == "none2" ? 2
                                       : w[1] == "none3" ? 3
                                                         : -1)
                                    : -1;
            if (w.size() != 8 || type < 0 || w[2] != "sweep" || !toInt(w[3], 0, 127, sw) || w[4] != "depth" ||
                !toInt(w[5], 0, 15, de) || w[6] != "rate" || !toInt(w[7], 0, 255, ra)) {
                error = at(place, "autovibrato takes 'sine sweep 0..127 depth 0..15 rate 0..255'");
                return false;
            }
            ins->autoVibType  = static_cast<uint8_t>(type);
            ins->autoVibSweep = static_cast<uint8_t>(sw);
            ins->autoVibDepth = static_cast<uint8_t>(de);
            ins->autoVibRate  = static_cast<uint8_t>(ra);
        } else if (key == "volenv" || key == "panenv") {
            if (!parseEnvelope(place, w, key == "volenv" ? ins->volumeEnvelope : ins->panEnvelope, error))
                return false;
        } else if (key == "design") {
            if (w.size() != 2 || !parseNote(w[1], ins->designNote) || ins->designNote == 0 ||
                ins->designNote > 96) {
                error = at(place, "design takes a note such as C-4");
                return false;
            }
        } else if (key == "peak") {
            double x = 0;
            if (w.size() != 2 || !toNumber(w[1], x) || !(x > 0 && x <= 1)) {
                error = at(place, "peak takes a share of full scale above 0, at most 1");
                return false;
            }
            ins->peak = x;
        } else if (key == "wave" || key == "tone" || key == "noise" || key == "drive") {
            RecipeStep step;
            if (!parseRecipeStep(place, w, step, error))
                return false;
            ins->recipe.push_back(step);
        } else {
            error = at(place, "unknown instrument setting '" + key + "'");
            return false;
        }
    }
    if (!finish())
        return false;
    if (song.instruments.empty()) {
        error = at(place, "no instruments");
        return false;
    }
    return true;
}

// ---- patterns ----

bool parseNote(const std::string& text, uint8_t& note) {
    if (text == "...") {
        note = 0;
        return true;
    }
    if (text == "===") {
        note = 97;
        return true;
    }
    static const char* const names = "C-C#D-D#E-F-F#G-G#A-A#B-";
    if (text.size() != 3 || text[2] < '0' || text[2] > '7')
        return false;
    for (int s = 0; s < 12; ++s) {
        if (text[0] == names[2 * s] && text[1] == names[2 * s + 1]) {
            note = static_cast<uint8_t>((text[2] - '0') * 12 + s + 1);
            return true;
        }
    }
    return false;
}

bool parseVolume(const std::string& text, uint8_t& volume) {
    if (text == "...") {
        volume = 0;
        return true;
    }
    long v = 0;
    if (text.size() != 3 || !toInt(text.substr(1), 0, 64, v))
        return false;
    const char c = text[0];
    if (c == 'v') {
        volume = static_cast<uint8_t>(0x10 + v);
        return true;
    }
    if (v > 15)
        return false;
    const int command = c == 'd' ? 6 : c == 'u' ? 7 : c == 'h' ? 11 : c == 'p' ? 12 : c == 'g' ? 15 : -1;
    if (command < 0)
        return false;
    volume = static_cast<uint8_t>(command * 16 + v);
    return true;
}

bool parseEffect(const std::string& text, uint8_t& effect, uint8_t& param) {
    if (text == "...") {
        effect = param = 0;
        return true;
    }
    int hi = 0, lo = 0;
    if (text.size() != 3 || !hexDigit(text[1], hi) || !hexDigit(text[2], lo))
        return false;
    // The effects the player has: 0-6, 8, 9, A, C, D, F, K, R, and E1, E2, EA-ED of the extended
    // group. Any other letter or digit would compile to an effect number that does nothing.
    static const std::string kEffects = "012345689ACDFKR", kExtended = "12ABCD";
    const char c = text[0];
    if (c == 'E' ? kExtended.find(static_cast<char>(std::toupper(text[1]))) == std::string::npos
                 : kEffects.find(c) == std::string::npos)
        return false;
    if (c == 'D' && (hi > 9 || lo > 9))
        return false; // a pattern break names its row in two decimal digits
    const int number = c <= '9' ? c - '0' : c - 'A' + 10;
    if (number == 14) { // the extended group: E x y is effect 36 + x with parameter y
        effect = static_cast<uint8_t>(36 + hi);
        param  = static_cast<uint8_t>(lo);
    } else {
        effect = static_cast<uint8_t>(number);
        param  = static_cast<uint8_t>(hi * 16 + lo);
    }
    return true;
}

bool parseCell(const Place& place, const std::string& text, int channel, const SongSource& song,
               SourceCell& cell, std::string& error) {
    const std::vector<std::string> w = words(text);
    const std::string where          = "channel " + std::to_string(channel) + ": ";
    if (w.size() != 4) {
        error =
            at(place,
               where + "a cell is NOTE INSTRUMENT VOLUME EFFECT, e.g. 'C-4 01 v48 A02' or '... .. ... ...'");
        return false;
    }
    if (!parseNote(w[0], cell.note)) {
        error = at(place, where + "bad note '" + w[0] + "' (C-0..B-7, === key off, ... none)");
        return false;
    }
    long v = 0;
    if (w[1] == "..") {
        cell.instrument = 0;
    } else if (w[1].size() == 2 && toInt(w[1], 1, static_cast<long>(song.instruments.size()), v)) {
        cell.instrument = static_cast<uint8_t>(v);
    } else {
        error = at(place, where + "bad instrument '" + w[1] + "' (01.." +
                              std::to_string(song.instruments.size()) + ", .. none)");
        return false;
    }
    if (!parseVolume(w[2], cell.volume)) {
        error = at(place, where + "bad volume column '" + w[2] + "' (v00..v64, d/u/h/p/g00..15, ... none)");
        return false;
    }
    if (!parseEffect(w[3], cell.effect, cell.param)) {
        error = at(place, where + "bad effect '" + w[3] +
                              "' (0-6, 8, 9, A, C, D, F, K, R or E1, E2, EA-ED, then two hex digits, decimal "
                              "for D; ... none)");
        return false;
    }
    cell.present = w[0] != "..." || w[1] != ".." || w[2] != "..." || w[3] != "...";
    return true;
}

bool readPatternFile(const std::string& path, int number, const SongSource& song, PatternSource& pattern,
                     std::string& error) {
    std::vector<std::string> lines;
    if (!readLines(path, lines, error))
        return false;
    Place place{path, 0};
    pattern.number = number;
    bool haveRows  = false;
    for (const std::string& raw : lines) {
        ++place.line;
        const std::string line           = stripComment(raw);
        const std::vector<std::string> w = words(line);
        if (w.empty())
            continue;
        long v = 0;
        if (w[0] == "rows") {
            if (w.size() != 2 || !toInt(w[1], 1, 256, v) || haveRows) {
                error = at(place, "rows takes the pattern's row count, 1 to 256, once before the rows");
                return false;
            }
            pattern.rowCount = static_cast<uint32_t>(v);
            haveRows         = true;
            continue;
        }
        if (!haveRows) {
            error = at(place, "the pattern's 'rows N' line comes first");
            return false;
        }
        // A row: its number, then one cell per channel, each cell after a '|'.
        std::vector<std::string> parts;
        size_t startPos = 0;
        while (true) {
            const size_t bar = line.find('|', startPos);
            parts.push_back(
                line.substr(startPos, bar == std::string::npos ? std::string::npos : bar - startPos));
            if (bar == std::string::npos)
                break;
            startPos = bar + 1;
        }
        const std::vector<std::string> head = words(parts[0]);
        if (head.size() != 1 || !toInt(head[0], 0, 255, v) || v != static_cast<long>(pattern.rows.size())) {
            error = at(place,
                       "expected row " + std::to_string(pattern.rows.size()) + " ('NN | cell | cell ...')");
            return false;
        }
        if (pattern.rows.size() >= pattern.rowCount) {
            error = at(place, "more rows than the pattern's " + std::to_string(pattern.rowCount));
            return false;
        }
        if (parts.size() - 1 != song.channelCount) {
            error = at(place, "a row has one cell per channel: " + std::to_string(song.channelCount) +
                                  " cells, found " + std::to_string(parts.size() - 1));
            return false;
        }
        std::vector<SourceCell> cells(song.channelCount);
        for (uint32_t c = 0; c < song.channelCount; ++c)
            if (!parseCell(place, parts[c + 1], static_cast<int>(c), song, cells[c], error))
                return false;
        pattern.rows.push_back(cells);
    }
    if (pattern.rows.size() != pattern.rowCount) {
        error = at(place, "the pattern has " + std::to_string(pattern.rows.size()) +
                              " rows, its rows line says " + std::to_string(pattern.rowCount));
        return false;
    }
    return true;
}

} // namespace

std::string NoteName(uint8_t note) {
    if (note == 0)
        return "...";
    if (note == 97)
        return "===";
    static const char* const names = "C-C#D-D#E-F-F#G-G#A-A#B-";
    const int s                    = (note - 1) % 12;
    std::string out{names[2 * s], names[2 * s + 1], static_cast<char>('0' + (note - 1) / 12)};
    return out;
}

bool ReadSongSource(const std::string& folder, SongSource& song, std::string& error) {
    song = SongSource{};
    if (!readSongFile(folder + "/song.txt", song, error))
        return false;
    if (!readInstrumentFile(folder + "/instruments.txt", song, error))
        return false;
    int highest = 0;
    for (uint8_t p : song.orders)
        highest = p > highest ? p : highest;
    for (uint8_t p : song.afterOrders)
        highest = p > highest ? p : highest;
    for (int p = 0; p <= highest; ++p) {
        char name[64];
        std::snprintf(name, sizeof name, "/patterns/pattern-%02d.txt", p);
        song.patterns.emplace_back();
        if (!readPatternFile(folder + name, p, song, song.patterns.back(), error))
            return false;
    }
    return true;
}
