// What a listener measures on the song held in the program, rendered once per test program through
// the player as the show plays it (1:0 to 16:63): levels of spans, onset strength per row, and the
// EBU R128 loudness, loudness range and true peak that ffmpeg's ebur128 filter reports.
#pragma once

#include "tools/song/SongRender.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The render, made on first use and shared by every case of the program.
const RenderResult& showRender();

// First frame of a played position; fails the test (and gives 0) when the song never plays it.
size_t frameOf(uint32_t order, uint32_t row);
// Index of a played position in showRender().positions; fails the test when never played.
size_t rowIndexOf(uint32_t order, uint32_t row);

// RMS level of both channels over the frames [from, to), in dB of full scale (32768); -200 for
// digital silence.
double levelDb(size_t from, size_t to);

// Onset strength of every played row, indexed like showRender().positions: the spectral flux of
// the row's first 20 ms (882 frames) against the 20 ms just before the row began. Each span of the
// mono mix (left + right) / 65536 is shaped by an 882-point Hann window, zero-padded to 1024 points
// and transformed; the flux is the sum over bins 1 to 511 of max(0, |A(k)| - |B(k)|), A the row's
// span and B the span before it (silence before the song's first frame).
const std::vector<double>& rowOnsets();
double onsetAt(uint32_t order, uint32_t row);
// The median of rowOnsets() over every row of the render.
double medianOnset();

struct Loudness {
    double integrated = 0; // LUFS
    double range      = 0; // LU
    double truePeak   = 0; // dBFS, of the louder channel
};
// The render written to a WAV file and measured by `ffmpeg -af ebur128=peak=true`; false with the
// reason when ffmpeg cannot run or its summary cannot be read.
bool measureLoudness(Loudness& out, std::string& error);
