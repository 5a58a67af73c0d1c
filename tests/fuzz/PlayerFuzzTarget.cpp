// Fuzz target of the music player: an input is a QXM song image. One the loader accepts is started
// at order 1 as the show starts it, mixed for two seconds in the chunk sizes the audio thread asks
// for, loaded again (its samples are decoded by then), started at another order (or a row of it,
// held in it or not) and mixed for one second more. The image lies in a block of exactly its size,
// so any read past it is caught.
#include "tests/fuzz/FuzzTarget.h"

#include "music/ModuleFormat.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"

#include <memory>

namespace {

constexpr int32_t Rate = 44100;
// Frames a mix call asks for: a cycle of the sound device, the silent path's, one, and an odd size.
constexpr int32_t Chunks[]     = {1102, 2048, 1, 441};
constexpr int32_t LargestChunk = 2048;

// The position the player publishes is one the song passes through: a played order and a row of
// its pattern.
void checkPosition(const ModulePlayer& p) {
    const SongPos position = SongPosUnpack(PlayerPosition());
    const auto order       = static_cast<uint32_t>(position.order);
    const auto row         = static_cast<uint32_t>(position.row);
    if (order >= p.header.orderCount)
        FuzzFault("the position names an order past the played ones");
    const uint32_t rows = ReadU32(p.header.patternTable[p.header.orders[order]]);
    if (row >= rows)
        FuzzFault("the position names a row past its pattern's last");
}

void mixFor(const ModulePlayer& p, int32_t frames, int32_t* out) {
    for (int32_t done = 0, i = 0; done < frames; ++i) {
        const int32_t chunk = Chunks[i % 4] < frames - done ? Chunks[i % 4] : frames - done;
        PlayerMix(chunk, out);
        done += chunk;
        checkPosition(p);
    }
}

// What the target keeps from one input to the next.
struct Target {
    ModulePlayer record;
    int32_t out[2 * LargestChunk];
    bool lastPassed = false; // the last input loaded
};

Target target;

} // namespace

bool FuzzLastInputPassed() {
    return target.lastPassed;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    target.lastPassed = false;
    if (size > 0x1000000)
        return 0;
    // A copy of exactly the input's size: the loader decodes it in place.
    const std::unique_ptr<uint8_t[]> image(new uint8_t[size == 0 ? 1 : size]);
    for (size_t i = 0; i < size; ++i)
        image[i] = data[i];
    ModulePlayer& record = target.record;
    int32_t* out         = target.out;
    const auto imageSize = static_cast<uint32_t>(size);

    PlayerLoad(image.get(), imageSize, &record);
    if (PlayerLoadError() != nullptr)
        return 0;
    target.lastPassed = true;
    PlayerStart(1);
    mixFor(record, 2 * Rate, out);
    PlayerStop();

    // The header's patternCount is informative and never read by the player: its low byte picks
    // the second start order (past the played orders, too), its second byte a row of it to start
    // at (0 to 15: the tools' seek mixes silently up to it), its third whether to hold the order.
    const int32_t second = size > 16 ? data[16] : 0;
    const int32_t row    = size > 17 ? data[17] % 16 : 0;
    PlayerLoad(image.get(), imageSize, &record);
    if (PlayerLoadError() != nullptr)
        FuzzFault("an image that loaded once does not load again");
    PlayerLoopOrder(size > 18 && (data[18] & 1) != 0);
    if (row == 0)
        PlayerStart(second);
    else
        PlayerStartAt(second, row);
    mixFor(record, Rate, out);
    PlayerStop();
    return 0;
}
