// Offline rendering through the player: PlayerLoad on a copy of the image, PlayerStart, then
// PlayerMix in short chunks (single frames on the last row, so the render ends on the row's
// boundary to within a frame), each chunk saturated by ClipToPcm16 as the audio thread does, and
// kept or handed to the caller's sink.
#include "tools/song/SongRender.h"

#include "music/AudioOutput.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"

#include <cstdlib>
#include <memory>

bool RenderSong(const std::vector<uint8_t>& image, const RenderRequest& request, RenderResult& result,
                std::string& error, const RenderSink& sink) {
    result = RenderResult{};
    std::vector<uint8_t> copy(image);
    auto record = std::make_unique<ModulePlayer>(); // zero-filled
    PlayerLoad(copy.data(), static_cast<uint32_t>(copy.size()), record.get());
    if (const char* reason = PlayerLoadError()) {
        error = std::string("the image does not load: ") + reason;
        return false;
    }
    PlayerStart(request.fromOrder);
    const uint16_t last =
        SongPosPack({static_cast<int32_t>(request.toOrder), static_cast<int32_t>(request.toRow)});
    const uint64_t maxFrames      = uint64_t{request.maxSeconds} * 44100;
    constexpr int32_t ChunkFrames = 16;
    int32_t mix[2 * ChunkFrames];
    int16_t pcm[2 * ChunkFrames];
    bool atLast     = false;
    uint64_t frames = 0;
    while (frames < maxFrames) {
        const int32_t n = atLast ? 1 : ChunkFrames;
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
        if (sink) {
            if (!sink(pcm, static_cast<uint32_t>(n), position, error)) {
                PlayerStop();
                return false;
            }
        } else {
            result.pcm.insert(result.pcm.end(), pcm, pcm + 2 * n);
        }
        frames += static_cast<uint64_t>(n);
        result.frames = frames;
    }
    PlayerStop();
    error = "the song did not reach " + std::to_string(request.toOrder) + ":" +
            std::to_string(request.toRow) + " within " + std::to_string(request.maxSeconds) + " s";
    return false;
}
