// The tools' WAV writer: 16-bit stereo PCM at 44,100 Hz, streamed into an output file whose header
// states its length once it is finished; until then the file keeps its temporary name.
#pragma once

#include "tools/common/ToolFiles.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t WavHeaderBytes = 44;
// The most sound a WAV file can state: its RIFF size is 32 bits, whole stereo frames.
inline constexpr uint64_t WavMostDataBytes = (0xFFFFFFFFull - 36) / 4 * 4;

struct WavWriter {
    OutputFile file;
    uint64_t dataBytes   = 0; // sound written so far
    uint64_t statedBytes = 0; // what the header written at the start says
};

// The 44-byte header of a file holding dataBytes of sound.
std::vector<uint8_t> WavHeader(uint32_t dataBytes);
// Opens path and writes the header, stating expectedValues of sound when the length is known (so
// that a file written in one go needs no second look at its header, and a pipe can take it).
bool WavBegin(WavWriter& wav, const std::string& path, std::string& error, uint64_t expectedValues = 0);
// Appends count 16-bit values, left and right interleaved.
bool WavAppend(WavWriter& wav, const int16_t* values, size_t count, std::string& error);
// States the sound's length in the header and puts the file in place.
bool WavFinish(WavWriter& wav, std::string& error);
// Removes the unfinished file.
void WavAbandon(WavWriter& wav);
// Writes a whole WAV file of values at once.
bool WriteWavFile(const std::string& path, const std::vector<int16_t>& values, std::string& error);
