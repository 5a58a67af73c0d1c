// The terminal player. SDL's audio thread mixes in its callback, straight into the device's buffer,
// and publishes the position, the frames played and each channel's meter through atomics; the main
// thread draws the status line ten times a second and stops the device at the end or on a signal.
// The stretch is measured first, silently, by a player of its own.
#include "tools/song/SongPlay.h"

#include "music/AudioOutput.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "tools/song/ImageReader.h"

#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace {

constexpr int32_t MixChunk      = 64; // frames mixed at a time before the last row
constexpr int64_t MostFrames    = int64_t{44100} * 3600;
constexpr uint16_t DeviceFrames = 1024;

// Where playing stands: the end of the stretch comes on the first frame of a row past it.
struct Stretch {
    SongPos to;
    uint16_t previous = 0;
    bool atLast       = false;
};

// Whether the frames just mixed, which brought the song to position, lie past the stretch's end:
// a row after the last one, past it, or back before it (the song came round).
bool pastEnd(Stretch& stretch, uint16_t position) {
    const SongPos at = SongPosUnpack(position);
    const bool last  = at.order == stretch.to.order && at.row == stretch.to.row;
    const bool past  = (stretch.atLast && !last) || SongPosBefore(stretch.to, at) ||
                      SongPosBefore(at, SongPosUnpack(stretch.previous));
    stretch.atLast   = last;
    stretch.previous = position;
    return past;
}

struct Playback {
    PlayRequest request;
    Stretch stretch;
    std::unique_ptr<ModulePlayer> record = std::make_unique<ModulePlayer>();
    std::vector<uint8_t> image;
    int32_t channels = 0;
    int32_t mix[2 * MixChunk];
    std::atomic<uint16_t> position{0};
    std::atomic<int64_t> played{0}; // frames of this pass
    std::atomic<uint8_t> meters[32];
    std::atomic<bool> ended{false};
    std::atomic<bool> stopAsked{false}; // SIGINT or SIGTERM came
};

// SDL's audio thread reads it until the device is closed.
Playback playback;

void askToStop(int) {
    playback.stopAsked.store(true);
}

// Starts a pass at the stretch's first row.
void startPass(Playback& p) {
    PlayerStartAt(p.request.from.order, p.request.from.row);
    p.stretch          = Stretch{p.stretch.to};
    p.stretch.previous = PlayerPosition();
    p.played.store(0);
}

// SDL's audio thread: the song mixed and saturated into the device's buffer.
void SDLCALL fill(void*, Uint8* stream, int len) {
    Playback& p    = playback;
    auto* out      = reinterpret_cast<int16_t*>(stream);
    int32_t frames = len / 4;
    while (frames > 0) {
        if (p.ended.load(std::memory_order_relaxed)) {
            std::memset(out, 0, static_cast<size_t>(frames) * 4);
            return;
        }
        const int32_t n = p.stretch.atLast ? 1 : (frames < MixChunk ? frames : MixChunk);
        PlayerMix(n, p.mix);
        const uint16_t position = PlayerPosition();
        if (pastEnd(p.stretch, position)) {
            if (p.request.loop) {
                startPass(p);
            } else {
                p.ended.store(true, std::memory_order_release);
            }
            continue; // those frames belong to what comes after the stretch
        }
        ClipToPcm16(p.mix, out, static_cast<uint32_t>(2 * n));
        out += 2 * n;
        frames -= n;
        p.position.store(position, std::memory_order_relaxed);
        p.played.fetch_add(n, std::memory_order_relaxed);
        for (int32_t c = 0; c < p.channels; ++c) {
            const Channel& channel = activePlayer->channels[c];
            const uint32_t volume  = channel.mixVolume < 128 ? channel.mixVolume : 128;
            p.meters[c].store(channel.active != 0 ? static_cast<uint8_t>(1 + volume) : 0,
                              std::memory_order_relaxed);
        }
    }
}

// Frames from the stretch's first row to its end, mixed silently on a player of its own; -1 when
// the song never plays the first row or never ends the stretch.
int64_t stretchFrames(const std::vector<uint8_t>& image, const PlayRequest& request, SongPos to) {
    std::vector<uint8_t> copy = image;
    auto record               = std::make_unique<ModulePlayer>();
    PlayerLoad(copy.data(), static_cast<uint32_t>(copy.size()), record.get());
    if (!PlayerStartAt(request.from.order, request.from.row)) {
        return -1;
    }
    Stretch stretch{to};
    stretch.previous = PlayerPosition();
    int32_t mix[2 * MixChunk];
    int64_t frames = 0;
    while (frames < MostFrames) {
        const int32_t n = stretch.atLast ? 1 : MixChunk;
        PlayerMix(n, mix);
        if (pastEnd(stretch, PlayerPosition())) {
            return frames;
        }
        frames += n;
    }
    return -1;
}

std::string timeText(int64_t frames) {
    const int64_t tenths = frames * 10 / 44100;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld.%lld", static_cast<long long>(tenths / 600),
                  static_cast<long long>(tenths / 10 % 60), static_cast<long long>(tenths % 10));
    return text;
}

} // namespace

SongPos SongListEnd(const std::vector<uint8_t>& image) {
    ImageView view;
    std::string error;
    if (!ReadImage(image, view, error) || view.orderCount == 0) {
        return {0, 0};
    }
    const uint32_t last    = view.orderCount - 1;
    const uint32_t pattern = view.orders[last];
    const uint32_t rows    = pattern < view.patterns.size() ? view.patterns[pattern].rowCount : 1;
    return {static_cast<int32_t>(last), static_cast<int32_t>(rows == 0 ? 0 : rows - 1)};
}

std::string PlayStatusLine(SongPos at, int64_t playedFrames, int64_t totalFrames,
                           const std::vector<uint8_t>& meters) {
    char where[16];
    std::snprintf(where, sizeof where, "%3d:%-2d", at.order, at.row);
    std::string line =
        std::string(where) + "  " + timeText(playedFrames) + " / " + timeText(totalFrames) + "  |";
    for (const uint8_t meter : meters) {
        const int32_t cells = meter == 0 ? 0 : (4 * (meter - 1) + 127) / 128;
        for (int32_t cell = 0; cell < 4; ++cell) {
            line += meter == 0 ? ' ' : cell < cells ? '#' : '.';
        }
        line += '|';
    }
    return line;
}

int PlaySong(const std::vector<uint8_t>& image, const PlayRequest& request, FILE* status,
             std::string& error) {
    const SongPos to    = request.toGiven ? request.to : SongListEnd(image);
    const int64_t total = stretchFrames(image, request, to);
    if (total <= 0) {
        error = "the song never plays from " + std::to_string(request.from.order) + ":" +
                std::to_string(request.from.row) + " to the end of " + std::to_string(to.order) + ":" +
                std::to_string(to.row);
        return 1;
    }

    Playback& p = playback;
    p.request   = request;
    p.stretch   = Stretch{to};
    p.image     = image;
    PlayerLoad(p.image.data(), static_cast<uint32_t>(p.image.size()), p.record.get());
    p.channels =
        static_cast<int32_t>(p.record->header.channelCount < 32 ? p.record->header.channelCount : 32);
    startPass(p);
    p.position.store(PlayerPosition());

    // Our own handlers for SIGINT and SIGTERM, not SDL's (which would only queue an event).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction stop = {};
    stop.sa_handler       = askToStop;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no sound device (") + SDL_GetError() + ")";
        return 1;
    }
    SDL_AudioSpec want             = {};
    want.freq                      = 44100;
    want.format                    = AUDIO_S16LSB;
    want.channels                  = 2;
    want.samples                   = DeviceFrames;
    want.callback                  = fill;
    SDL_AudioSpec have             = {};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        error = std::string("no sound device (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 1;
    }

    const bool terminal = isatty(fileno(status)) != 0;
    const auto draw     = [&](bool last) {
        std::vector<uint8_t> meters(static_cast<size_t>(p.channels));
        for (int32_t c = 0; c < p.channels; ++c) {
            meters[static_cast<size_t>(c)] = p.meters[c].load(std::memory_order_relaxed);
        }
        const std::string line = PlayStatusLine(SongPosUnpack(p.position.load(std::memory_order_relaxed)),
                                                    p.played.load(std::memory_order_relaxed), total, meters);
        std::fprintf(status, "\r%s%s%s", line.c_str(), terminal ? "\033[K" : "", last ? "\n" : "");
        std::fflush(status);
    };
    SDL_PauseAudioDevice(device, 0);
    while (!p.stopAsked.load() && !p.ended.load(std::memory_order_acquire)) {
        draw(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (p.ended.load()) {
        // What the device still holds plays out.
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * DeviceFrames * 1000 / 44100 + 20));
    }
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    draw(true);
    return 0;
}
