// Seed sources of the song compiler's fuzz target, as "@@ PATH" bundles: the song's own source
// folder (data/song), a small song of two channels with one instrument of each recipe kind, and a
// song that sets every recipe number to the ends of its range.
#include "tests/fuzz/FuzzTarget.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// Gives the song compiler's fuzz target three bundles to start from: two literals held here and
// one joined from a source folder at run time. All three have the shape the target splits back
// into files: a marker line, then that file's text up to the next marker. Each literal opens with
// its marker straight after the raw string's parenthesis, since the target drops text that stands
// before the first marker. FuzzSeedInputs turns the texts into byte vectors and reads the folder
// anew on each call.
const char* const SmallSong = R"(@@ song.txt
title small
speed 4
tempo 140
flags 4
restart 1
channels 2
periods -18432 24576
pan 64 192 128 128 128 128 128 128 128 128 128 128 128 128 128 128 128 128 128 128 128 128 128 128 128 128 128 128 128 128 128 128
tuning 152.4
orders 0 1 0
after 1
@@ instruments.txt
instrument 1 drum
    sample 8bit end 400 loop none
    fadeout 65535
    design C-4
    tone shape=sine hz=190 to=46 glide=24 hold=12 decay=38
    noise seed=11 lowpass=2800 highpass=200 resonance=1.2 bursts=2 gap=5 attack=1 decay=2.5 gain=0.3
    drive amount=1.0
instrument 2 pad
    sample 8bit end 600 loop pingpong 100
    volume 50
    pan 100
    transpose -3072
    fadeout 1200
    design C-5
    wave shape=saw octave=0 detune=14 voices=3 spread=36 bright=8 seed=4 in=0:50
    wave shape=triangle octave=1 partials=12 gain=0.3 out=300:600
instrument 3 lead
    sample 16bit end 339 loop forward 11
    transpose 1792
    autovibrato sine sweep 4 depth 10 rate 38
    volenv points 4/64 14/50 3/30 0/0 sustain 1 loop 1 2
    panenv points 16/20 16/44 0/32 loop 0 1
    design C-5
    peak 0.9
    wave shape=square octave=0 bright=6 seed=17
@@ patterns/pattern-00.txt
rows 8
00 | C-4 01 v64 ... | C-5 02 ... 8B0
01 | ... .. ... ... | ... .. d03 A0F
02 | C-4 01 v40 037 | D-5 03 p04 452
03 | ... .. u02 ... | === .. ... E12
04 | C-4 01 ... 310 | F-5 03 g00 EC2
05 | ... .. h00 R12 | ... .. ... ED1
06 | ... .. ... F03 | G-5 02 v32 920
07 | ... .. ... D02 | ... .. ... K00
@@ patterns/pattern-01.txt
rows 4
00 | C-5 02 ... 120 | E-5 03 ... 220
01 | ... .. ... EA2 | ... .. ... EB1
02 | ... .. ... C30 | ... .. ... E21
03 | ... .. ... F90 | ... .. ... 000
)";

// Every recipe number at the ends of its range, on short samples of each loop kind.
const char* const RangeEnds = R"(@@ song.txt
speed 31
tempo 255
flags 65535
channels 1
periods -32768 32767
tuning 2000
orders 0
@@ instruments.txt
instrument 1 low
    sample 8bit end 2000 loop forward 0
    transpose -32768
    autovibrato none3 sweep 127 depth 15 rate 255
    volenv points 32767/64 1/0 32767/64 0/0 sustain 2 loop 0 2
    design C-0
    peak 0.0001
    wave shape=triangle octave=-10 detune=-1200 voices=16 spread=1200 partials=512 bright=0.01 seed=4294967295 gain=-10 in=0:1048576 out=1048576:1048576
    wave shape=sine octave=10 detune=1200 voices=1 spread=0 partials=1 bright=1e9 seed=1 gain=10
instrument 2 high
    sample 16bit end 2000 loop pingpong 0
    transpose 32767
    fadeout 65535
    design C-0
    peak 1
    tone shape=saw hz=0.01 to=100000 glide=0.001 attack=100000 hold=0 decay=0.001 gain=10
    tone shape=square hz=100000 to=0.01 glide=100000 attack=0 hold=100000 decay=100000 gain=-10
    noise seed=1 lowpass=1000000 highpass=1 resonance=0.01 bursts=16 gap=10000 attack=0 decay=100000 gain=10
    noise seed=4294967295 lowpass=1 highpass=1000000 resonance=2 bursts=1 gap=0 decay=0.001 gain=-10
    drive amount=100
    drive amount=0
@@ patterns/pattern-00.txt
rows 2
00 | C-0 01 v00 2FF
01 | B-7 02 v64 1FF
)";

// Copies the characters one for one, with no closing null, so an input ends at the text's last
// byte.
std::vector<uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// The files of a source folder as one bundle, song.txt and instruments.txt first.
std::string folderBundle(const fs::path& folder) {
    // These two are named, not searched for, so a missing one still gets its marker line, with an
    // empty body.
    std::vector<fs::path> files = {folder / "song.txt", folder / "instruments.txt"};
    std::vector<fs::path> patterns;
    // Throws when the folder has no patterns directory, so a wrong source path stops the run
    // instead of giving a thin seed.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / "patterns"))
        patterns.push_back(entry.path());
    // Directory iteration has no set order; sorting keeps the seed's bytes the same from one
    // machine to the next.
    std::sort(patterns.begin(), patterns.end());
    files.insert(files.end(), patterns.begin(), patterns.end());
    std::string bundle;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        // The target refuses absolute paths and joins each name to its own scratch folder, so
        // data/song/patterns/pattern-00.txt must go in as patterns/pattern-00.txt.
        bundle += "@@ " + fs::relative(file, folder).string() + "\n";
        // The stream buffer iterators keep spaces and line ends that formatted reads would skip.
        // Nothing is added after the last byte, so a file has to end in a newline for the next
        // marker to start a line.
        bundle.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return bundle;
}

} // namespace

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    return {bytes(SmallSong), bytes(RangeEnds),
            bytes(folderBundle(fs::path(QELV_SOURCE_DIR) / "data" / "song"))};
}
