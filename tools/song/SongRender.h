// Renders a song image through the program's own player and its 16-bit saturation, as the show
// plays it: from row 0 of a start order to the end of a stated row, 16-bit stereo at 44,100 Hz.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct RenderRequest {
    int32_t fromOrder   = 1;  // playback starts at row 0 of this order
    uint32_t toOrder    = 16; // and ends when the song leaves this row of this order
    uint32_t toRow      = 63;
    uint32_t maxSeconds = 600; // gives up when the end row is never reached
};

struct RenderResult {
    std::vector<int16_t> pcm;        // interleaved left, right; empty when a sink took the sound
    uint64_t frames = 0;             // of sound rendered
    std::vector<uint16_t> positions; // every position (order * 256 + row) the player passed, in order
    std::vector<uint32_t> rowFrames; // the frame at which each of those positions began
    uint64_t saturated = 0;          // mix values beyond plus or minus 32500
    int32_t peak       = 0;          // largest magnitude of the 32-bit mix
};

// Takes each stretch of the sound as it is rendered: frames interleaved stereo frames, all played
// at position (order * 256 + row). False ends the render with error saying why.
using RenderSink =
    std::function<bool(const int16_t* pcm, uint32_t frames, uint16_t position, std::string& error)>;

// Loads a copy of the image into a fresh player and renders it, into result.pcm or, when sink is
// given, into the sink alone (the render then holds no more than a few frames of sound). False with
// the loader's reason when the image does not load, when the end row is not reached in maxSeconds,
// or with the sink's error.
bool RenderSong(const std::vector<uint8_t>& image, const RenderRequest& request, RenderResult& result,
                std::string& error, const RenderSink& sink = {});
