// Exports a QXM image as an Extended Module (XM) file, so that any tracker opens and plays the
// song: the same patterns, volume column and effects (effect 36 + x goes back to the extended
// group E x), envelopes, auto-vibrato, loops, and each sample's transpose as a relative note and
// fine tune. The linear frequency table is used, as the player's periods are linear. A tracker
// starts at the first entry of the order list, so the list is written from the order the show
// starts at, in the order the player meets the orders, with the restart position where the player
// comes back to after the wrap.
#pragma once

#include "runtime/ShowTypes.h"
#include "tools/song/ImageReader.h"

#include <cstdint>
#include <vector>

std::vector<uint8_t> ExportXm(const ImageView& view, uint32_t firstOrder = ShowFirstOrder);

// The XM note, instrument, volume, effect and parameter of one QXM pattern entry.
struct XmCell {
    uint8_t note = 0, instrument = 0, volume = 0, effect = 0, param = 0;
};
XmCell XmCellOf(const ImageEntry& entry);

// A transpose in 1/256 semitone as XM's relative note (semitones) and fine tune (1/128 semitone).
void XmPitchOf(int16_t transpose, int8_t& relativeNote, int8_t& fineTune);
