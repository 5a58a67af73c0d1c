// Renders a song image through the program's own player and its 16-bit saturation, as the show
// plays it: from row 0 of a start order to the end of a stated row, 16-bit stereo at 44,100 Hz.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RenderRequest {
    int32_t fromOrder   = 1;  // playback starts at row 0 of this order
    uint32_t toOrder    = 16; // and ends when the song leaves this row of this order
    uint32_t toRow      = 63;
    uint32_t maxSeconds = 600; // gives up when the end row is never reached
};

struct RenderResult {
    std::vector<int16_t> pcm;        // interleaved left, right
    std::vector<uint16_t> positions; // every position (order * 256 + row) the player passed, in order
    std::vector<uint32_t> rowFrames; // the frame at which each of those positions began
    uint64_t saturated = 0;          // mix values beyond plus or minus 32500
    int32_t peak       = 0;          // largest magnitude of the 32-bit mix
};

// Loads a copy of the image into a fresh player and renders it. False with the loader's reason
// when the image does not load, or when the end row is not reached in maxSeconds.
bool RenderSong(const std::vector<uint8_t>& image, const RenderRequest& request, RenderResult& result,
                std::string& error);
