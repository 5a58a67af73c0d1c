// MixChannels: every active channel added into the output. Positions are 32.32 fixed point (posInt.posFrac)
// and steps 1/1024 sample value; each channel is mixed in runs that stop at the bound ahead, so the frame
// loop has no boundary test, with gains worked out once a run and separate 8-bit and 16-bit loops.
#include "music/Mixer.h"

#include "music/ModuleFormat.h"
#include "music/ModulePlayer.h"

#include <bit>
#include <cstring>

namespace {

// The frame loop reads a value and the next one in one load, low address in the low half.
static_assert(std::endian::native == std::endian::little);

int32_t load8(const uint8_t* data, int32_t i) {
    return static_cast<int8_t>(data[i]);
}

int32_t load16(const uint8_t* data, int32_t i) {
    int16_t v;
    std::memcpy(&v, data + 2 * static_cast<intptr_t>(i), 2);
    return v;
}

// Mixes k frames from position pos (32.32) moving by step (32.32, negative backwards), adding
// floor(s * left / 65536) and floor(s * right / 65536) of each interpolated value s into out.
// Returns the position after the run.
template <bool Wide>
int64_t mixRun(const uint8_t* data, int64_t pos, int64_t step, int32_t k, int32_t left, int32_t right,
               int32_t* out) {
#pragma GCC unroll 4
    for (int32_t j = 0; j < k; ++j) {
        const intptr_t i = static_cast<intptr_t>(pos >> 32);
        const int32_t u  = static_cast<int32_t>((pos >> 16) & 0xFFFF);
        int32_t s;
        if constexpr (Wide) {
            // Values i and i + 1 in one load, little-endian: i in the low half.
            uint32_t pair;
            std::memcpy(&pair, data + 2 * i, 4);
            const int32_t a = static_cast<int16_t>(pair & 0xFFFF);
            const int32_t b = static_cast<int16_t>(pair >> 16);
            s               = a + static_cast<int32_t>((static_cast<int64_t>(b - a) * u) >> 16);
        } else {
            uint16_t pair;
            std::memcpy(&pair, data + i, 2);
            const int32_t a = static_cast<int8_t>(pair & 0xFF);
            const int32_t b = static_cast<int8_t>(pair >> 8);
            s               = a + (((b - a) * u) >> 16);
        }
        out[2 * j] += (s * left) >> 16;
        out[2 * j + 1] += (s * right) >> 16;
        pos += step;
    }
    return pos;
}

// Mixes k frames at a position exactly on the sample's last value (a ping-pong loop that turned
// exactly on its end): the value there, without reading the one after it.
int64_t mixAtEnd(const uint8_t* data, bool wide, int64_t pos, int64_t step, int32_t k, int32_t left,
                 int32_t right, int32_t* out) {
    const int32_t i = static_cast<int32_t>(pos >> 32);
    const int32_t s = wide ? load16(data, i) : load8(data, i);
    for (int32_t j = 0; j < k; ++j) {
        out[2 * j] += (s * left) >> 16;
        out[2 * j + 1] += (s * right) >> 16;
    }
    return pos + step * k;
}

// Frames until the position reaches the bound ahead, at most r. dist is in 1/1024 sample value.
int32_t runLength(int64_t pos, const Channel& c, bool backwards, int32_t r) {
    const int64_t here  = pos >> 22;
    const int64_t bound = static_cast<int64_t>(c.boundAhead) << 10;
    int64_t k;
    if (!backwards) {
        const int64_t dist = bound - here;
        if (dist <= 0)
            return 0;
        k = c.step == 0 ? r : (dist + c.step - 1) / c.step;
    } else {
        const int64_t dist = here - bound;
        if (dist < 0)
            return 0;
        k = c.step == 0 ? r : dist / c.step + 1;
    }
    return k < r ? static_cast<int32_t>(k) : r;
}

// Muted, the channel is mixed at volume 0: its position, loops and end move on as if heard.
void mixChannel(Channel& c, int32_t n, int32_t* out, bool muted) {
    if (c.restartPos != -1) {
        c.posInt     = c.restartPos;
        c.posFrac    = 0;
        c.restartPos = -1;
        // A restart plays forward from there, also when it comes on a ping-pong loop's way back.
        if (c.sampleFlags & SampleFlagBackwards) {
            c.sampleFlags      = static_cast<uint8_t>(c.sampleFlags & ~SampleFlagBackwards);
            const int32_t turn = c.boundAhead;
            c.boundAhead       = c.boundBehind;
            c.boundBehind      = turn;
        }
    }
    const bool wide      = (c.sampleFlags & SampleFlagWide) != 0;
    const int32_t volume = muted ? 0 : c.mixVolume;
    int32_t left         = volume * (255 - c.mixPan);
    int32_t right        = volume * c.mixPan;
    if (!wide) {
        left *= 256;
        right *= 256;
    }
    int64_t pos =
        static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(c.posInt)) << 32 | c.posFrac);
    int32_t r = n;
    while (r > 0) {
        const bool backwards = (c.sampleFlags & SampleFlagBackwards) != 0;
        const int64_t step =
            backwards ? -(static_cast<int64_t>(c.step) << 22) : static_cast<int64_t>(c.step) << 22;
        int32_t k = runLength(pos, c, backwards, r);
        r -= k;
        if (backwards && k > 0 && (pos >> 32) >= c.boundBehind) {
            // Turned exactly on the end: that value holds for one frame (or all of them at step 0).
            const int32_t held = c.step == 0 ? k : 1;
            pos                = mixAtEnd(c.sampleData, wide, pos, step, held, left, right, out);
            out += 2 * held;
            k -= held;
        }
        pos = wide ? mixRun<true>(c.sampleData, pos, step, k, left, right, out)
                   : mixRun<false>(c.sampleData, pos, step, k, left, right, out);
        out += 2 * k;
        const int32_t whole = static_cast<int32_t>(pos >> 32);
        const bool passed   = backwards ? whole < c.boundAhead : whole >= c.boundAhead;
        if (!passed)
            continue;
        if (!(c.sampleFlags & (SampleFlagLooped | SampleFlagPingPong))) {
            c.active = 0;
            break;
        }
        // A position more than a loop past its bound (a sample offset far beyond a short loop, or
        // a step longer than the loop) takes all the wraps, or pairs of turns, that bring it back
        // at once: each moves it by a whole multiple of the loop, so the result is exactly that
        // of taking them one by one.
        const int64_t bound  = static_cast<int64_t>(c.boundAhead) << 32;
        const int64_t length = backwards ? static_cast<int64_t>(c.boundBehind) - c.boundAhead
                                         : static_cast<int64_t>(c.boundAhead) - c.boundBehind;
        const int64_t past   = backwards ? c.boundAhead - 1 - static_cast<int64_t>(whole)
                                         : static_cast<int64_t>(whole) - c.boundAhead;
        if (c.sampleFlags & SampleFlagPingPong) {
            const int64_t pairs = past / (2 * length);
            pos += (backwards ? pairs : -pairs) * (2 * length) * (int64_t{1} << 32);
            // Reflect about the bound: 2 * bound - pos, formed so that it stays within 64 bits.
            pos = bound + (bound - pos);
            c.sampleFlags ^= SampleFlagBackwards;
            const int32_t turn = c.boundAhead;
            c.boundAhead       = c.boundBehind;
            c.boundBehind      = turn;
        } else {
            pos -= (past / length + 1) * length * (int64_t{1} << 32);
        }
    }
    c.posInt  = static_cast<int32_t>(pos >> 32);
    c.posFrac = static_cast<uint32_t>(pos & 0xFFFFFFFF);
}

} // namespace

void MixChannels(ModulePlayer& p, int32_t n, int32_t* out) {
    std::memset(out, 0, sizeof(int32_t) * 2 * static_cast<size_t>(n));
    const uint32_t muted = LoadMutedChannels(p);
    for (uint32_t ch = 0; ch < ChannelSlots; ++ch)
        if (p.channels[ch].active)
            mixChannel(p.channels[ch], n, out, ((muted >> ch) & 1) != 0);
}
