// Exports a QXM image as an Extended Module (XM) file, so that any tracker opens and plays the
// song: the same orders, patterns, volume column and effects (effect 36 + x goes back to the
// extended group E x), envelopes, auto-vibrato, loops, and each sample's transpose as a relative
// note and fine tune. The linear frequency table is used, as the player's periods are linear.
#pragma once

#include "tools/song/ImageReader.h"

#include <cstdint>
#include <vector>

std::vector<uint8_t> ExportXm(const ImageView& view);

// The XM note, instrument, volume, effect and parameter of one QXM pattern entry.
struct XmCell {
    uint8_t note = 0, instrument = 0, volume = 0, effect = 0, param = 0;
};
XmCell XmCellOf(const ImageEntry& entry);

// A transpose in 1/256 semitone as XM's relative note (semitones) and fine tune (1/128 semitone).
void XmPitchOf(int16_t transpose, int8_t& relativeNote, int8_t& fineTune);
