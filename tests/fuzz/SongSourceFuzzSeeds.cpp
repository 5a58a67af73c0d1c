// Seed sources of the song compiler's fuzz target, as "@@ PATH" bundles: the song's own source
// folder (data/song) and a small song of two channels with one instrument of each recipe kind.
#include "tests/fuzz/FuzzTarget.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

const char* const kSmallSong = R"(@@ song.txt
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

std::vector<uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// The files of a source folder as one bundle, song.txt and instruments.txt first.
std::string folderBundle(const fs::path& folder) {
    std::vector<fs::path> files = {folder / "song.txt", folder / "instruments.txt"};
    std::vector<fs::path> patterns;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / "patterns"))
        patterns.push_back(entry.path());
    std::sort(patterns.begin(), patterns.end());
    files.insert(files.end(), patterns.begin(), patterns.end());
    std::string bundle;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        bundle += "@@ " + fs::relative(file, folder).string() + "\n";
        bundle.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return bundle;
}

} // namespace

std::vector<std::vector<uint8_t>> FuzzSeedInputs() {
    return {bytes(kSmallSong), bytes(folderBundle(fs::path(QELV_SOURCE_DIR) / "data" / "song"))};
}
