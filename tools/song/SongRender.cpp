// Offline rendering through the player: PlayerLoad on a copy of the image, PlayerStart, then
// PlayerMix in short chunks (single frames on the last row, so the render ends on the row's
// boundary to within a frame), each chunk saturated by ClipToPcm16 as the audio thread does.
#include "tools/song/SongRender.h"

#include "music/AudioOutput.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"

#include <cstdlib>
#include <memory>

bool RenderSong(const std::vector<uint8_t>& image, const RenderRequest& request, RenderResult& result,
                std::string& error) {
    result = RenderResult{};
    std::vector<uint8_t> copy(image);
    auto record = std::make_unique<ModulePlayer>(); // zero-filled
    PlayerLoad(copy.data(), static_cast<uint32_t>(copy.size()), record.get());
    if (const char* reason = PlayerLoadError()) {
        error = std::string("the image does not load: ") + reason;
        return false;
    }
    PlayerStart(request.fromOrder);
    const uint16_t last      = static_cast<uint16_t>(request.toOrder * 256 + request.toRow);
    const uint64_t maxFrames = uint64_t{request.maxSeconds} * 44100;
    constexpr int32_t kChunk = 16;
    int32_t mix[2 * kChunk];
    int16_t pcm[2 * kChunk];
    bool atLast     = false;
    uint64_t frames = 0;
    while (frames < maxFrames) {
        const int32_t n = atLast ? 1 : kChunk;
        PlayerMix(n, mix);
        const uint16_t position = PlayerPosition();
        if (atLast && position != last) {
            PlayerStop();
            return true; // this frame already belongs to the next row
        }
        if (result.positions.empty() || result.positions.back() != position) {
            result.positions.push_back(position);
            result.rowFrames.push_back(static_cast<uint32_t>(frames));
        }
        atLast = position == last;
        for (int32_t i = 0; i < 2 * n; ++i) {
            const int32_t magnitude = std::abs(mix[i]);
            result.peak             = magnitude > result.peak ? magnitude : result.peak;
            if (magnitude > AudioClipBound)
                ++result.saturated;
        }
        ClipToPcm16(mix, pcm, static_cast<uint32_t>(2 * n));
        for (int32_t i = 0; i < 2 * n; ++i)
            result.pcm.push_back(pcm[i]);
        frames += static_cast<uint64_t>(n);
    }
    PlayerStop();
    error = "the song did not reach " + std::to_string(request.toOrder) + ":" +
            std::to_string(request.toRow) + " within " + std::to_string(request.maxSeconds) + " s";
    return false;
}

std::vector<uint8_t> WavFile(const std::vector<int16_t>& pcm) {
    const uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    std::vector<uint8_t> out(44 + size_t{dataBytes});
    size_t at = 0;
    auto u16  = [&](uint32_t v) {
        out[at++] = static_cast<uint8_t>(v);
        out[at++] = static_cast<uint8_t>(v >> 8);
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            out[at++] = static_cast<uint8_t>(t[i]);
    };
    tag("RIFF");
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);         // PCM
    u16(2);         // stereo
    u32(44100);     // frames a second
    u32(44100 * 4); // bytes a second
    u16(4);         // bytes a frame
    u16(16);        // bits a value
    tag("data");
    u32(dataBytes);
    for (int16_t v : pcm)
        u16(static_cast<uint16_t>(v));
    return out;
}
