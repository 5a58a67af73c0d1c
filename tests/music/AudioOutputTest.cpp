// The audio output on the real SDL sound device: saturation, cycle arithmetic, wrapped locks on the
// real ring, the silent path's real-time pace, a failed setup and a lost device going silent, the
// heard position lagging the newest mix by one buffer turn, the bytes the device consumed, and a
// hold that cuts the sound and, rewound and released, goes on with it exactly where it stopped.
#include "music/AudioOutput.h"

#include "data/SongImage.h"

#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "music/SongPos.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformSound.h"
#include "tests/runtime/songs/TestSongs.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Rows from 1:0 to a position of the timeline song.
int64_t rowsFromStart(uint16_t packed) {
    const SongPos position = SongPosUnpack(packed);
    int64_t rows           = 0;
    for (int32_t o = 1; o < position.order; ++o) {
        rows += TimelineRowsInOrder(static_cast<uint32_t>(o));
    }
    return rows + position.row;
}

std::string diskFile(const char* name) {
    return std::string(QELV_BINARY_DIR) + "/" + name;
}

void useSoundDriver(const char* driver, const std::string& file = "") {
    setenv("SDL_AUDIODRIVER", driver, 1);
    if (!file.empty()) {
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    }
}

std::vector<uint8_t> song;

} // namespace

TEST(ClipToPcm16, SaturatesAtPlusOrMinus32500) {
    const int32_t in[]   = {40000, -40000, 32500, -32500, 32501, -32501, 0, 1, -1, INT_MAX, INT_MIN, 12345};
    const int16_t want[] = {32500, -32500, 32500, -32500, 32500, -32500, 0, 1, -1, 32500, -32500, 12345};
    int16_t out[12]      = {};
    ClipToPcm16(in, out, 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(out[i], want[i]) << in[i];
    }
    int16_t untouched = 777;
    ClipToPcm16(in, &untouched, 0);
    EXPECT_EQ(untouched, 777);
}

TEST(AudioCycle, MixesFromTheWritePositionToTheCursorRoundedDownTo32Bytes) {
    struct {
        uint32_t writePos, cursor, bytes;
    } cases[] = {
        {0, 0, 0},                           // nothing played: no frames, nothing written
        {1024, 1055, 0},                     // moved less than 32 bytes
        {0, 100, 96},                        // the first cycle: offset 0 to the rounded cursor
        {4096, 8192, 4096}, {65504, 64, 96}, // wrapped past the end
        {32, 0, 65504},                      // almost a whole turn
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AudioCycleBytes(c.writePos, c.cursor), c.bytes) << c.writePos << " " << c.cursor;
    }
}

TEST(AudioWriteLock, AWrappedLockGetsTheMixWithNoGapOnTheRealRing) {
    useSoundDriver("disk", diskFile("audio-lock-test.raw"));
    ASSERT_TRUE(PlatformSoundOpen(nullptr));
    ASSERT_TRUE(PlatformSoundCreateBuffer(AudioBufferBytes));
    PlatformSoundLock lock = {};
    ASSERT_EQ(PlatformSoundLockRange(AudioBufferBytes - 64, 128, false, &lock), PlatformSoundOk);
    ASSERT_EQ(lock.region1Bytes, 64u);
    ASSERT_EQ(lock.region2Bytes, 64u);
    PlatformSoundLock whole = {};
    ASSERT_EQ(PlatformSoundLockRange(0, 0, true, &whole), PlatformSoundOk);
    EXPECT_EQ(lock.region2, whole.region1); // the second region starts at the ring's first byte
    EXPECT_EQ(whole.region1Bytes, AudioBufferBytes);

    int32_t mix[64];
    for (int i = 0; i < 64; ++i) {
        mix[i] = (i - 32) * 1500; // -48000 .. 46500
    }
    AudioWriteLock(mix, lock);
    const int16_t* r1 = static_cast<const int16_t*>(lock.region1);
    const int16_t* r2 = static_cast<const int16_t*>(lock.region2);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(r1[i], std::max(-32500, std::min(32500, mix[i])));
        EXPECT_EQ(r2[i], std::max(-32500, std::min(32500, mix[32 + i])));
    }
    EXPECT_EQ(PlatformSoundUnlock(lock), PlatformSoundOk);
    PlatformSoundRelease();
}

TEST(AudioOutput, WithNoSoundDeviceOrOneThatFailsToSetUpTheSongAdvancesSilentlyAtRealTimePace) {
    const struct {
        const char* what;
        const char* driver;
        const char* file;
    } cases[] = {
        {"no sound driver", "no-such-driver", ""},
        // The disk driver is there, but its file cannot be opened: the device does not open.
        {"a device whose setup fails", "disk", "/nonexistent-folder/qelv-sound.raw"},
    };
    for (const auto& c : cases) {
        useSoundDriver(c.driver, c.file);
        song = TimelineSong(1, 250, false); // a row every 441 frames, 10 ms
        ASSERT_TRUE(AudioStart(nullptr, song.data(), static_cast<uint32_t>(song.size()))) << c.what;
        EXPECT_FALSE(AudioSoundActive()) << c.what;
        PlayerStart(1);
        const Clock::time_point start = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        const uint16_t position = PlayerPosition();
        const double wall       = std::chrono::duration<double>(Clock::now() - start).count();
        const double songSeconds =
            static_cast<double>(rowsFromStart(position)) * TimelineRowFrames(1, 250) / 44100.0;
        EXPECT_NEAR(songSeconds / wall, 1.0, 0.1)
            << c.what << ": song " << songSeconds << " s in " << wall << " s";
        EXPECT_EQ(AudioHeardPosition(), PlayerPosition()) << c.what << ": silent, the heard is the mixed";
        AudioStop();
        EXPECT_TRUE(AudioThreadEnded()) << c.what;
    }
}

TEST(AudioOutput, ADeviceThatKeepsGettingLostIsRetriedBoundedAndStopsOnRequest) {
    // Writes to /dev/full fail, and SDL's disk driver then reports the device gone: every restore
    // brings it back only to lose it again.
    useSoundDriver("disk", "/dev/full");
    song = TimelineSong(1, 250, false);
    ASSERT_TRUE(AudioStart(nullptr, song.data(), static_cast<uint32_t>(song.size())));
    PlayerStart(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    // The song moves on at the clock's pace while the device is away.
    EXPECT_GT(rowsFromStart(PlayerPosition()), 20);
    const Clock::time_point stop = Clock::now();
    AudioStop();
    const double stopSeconds = std::chrono::duration<double>(Clock::now() - stop).count();
    EXPECT_TRUE(AudioThreadEnded());
    EXPECT_LT(stopSeconds, AudioStopWaitMilliseconds / 1000.0);
}

TEST(AudioOutput, ADeviceLostForGoodAfterPlayingLeavesThePictureFollowingTheSilentSong) {
    // The device plays into a file that may grow to 1.5 s of sound; then its writes fail and every
    // reopening asks for a file in a folder that does not exist: the device is gone for good.
    const std::string file = diskFile("audio-lost-test.raw");
    std::remove(file.c_str());
    signal(SIGXFSZ, SIG_IGN);
    const rlimit fileLimit = {264600, RLIM_INFINITY};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &fileLimit), 0);
    useSoundDriver("disk", file);
    setenv("SDL_DISKAUDIODELAY", "11", 1);
    song = TimelineSong(1, 250, false); // a row every 10 ms
    ASSERT_TRUE(AudioStart(nullptr, song.data(), static_cast<uint32_t>(song.size())));
    ASSERT_TRUE(AudioSoundActive());
    useSoundDriver("disk", "/nonexistent-folder/qelv-sound.raw");
    PlayerStart(1);
    // The frame thread reads the heard position all along, as the show does every frame.
    int64_t heardWhilePlaying = 0;
    for (int i = 0; i < 250; ++i) {
        heardWhilePlaying = std::max(heardWhilePlaying, rowsFromStart(AudioHeardPosition()));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(heardWhilePlaying, 40) << "the device played the song before it went away";

    // The song moves on silently at the clock's pace, and the show with it.
    const int64_t before = rowsFromStart(AudioHeardPosition());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const int64_t after = rowsFromStart(AudioHeardPosition());
    const int64_t mixed = rowsFromStart(PlayerPosition());
    AudioStop();
    EXPECT_GT(after - before, 35) << "the show moved " << after - before << " rows in 0.5 s";
    EXPECT_LE(mixed - after, 3) << "the show is behind the silent song";
}

TEST(AudioOutput, ThePlayingDeviceIsHeardOneBufferTurnBehindTheMixAndGetsTheSaturatedMix) {
    const std::string file = diskFile("audio-output-test.raw");
    useSoundDriver("disk", file);
    setenv("SDL_DISKAUDIODELAY", "11", 1); // 512 frames a write, close to real time
    song = TimelineSong(1, 250, true);
    ASSERT_TRUE(AudioStart(nullptr, song.data(), static_cast<uint32_t>(song.size())));
    ASSERT_TRUE(AudioSoundActive());
    PlayerStart(1);
    // Before the song's first sound reaches the device the show stays at the start.
    EXPECT_EQ(AudioHeardPosition(), 256);

    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    std::vector<double> lags; // rows between the newest mix and the heard sound
    for (int i = 0; i < 8; ++i) {
        const int64_t heard = rowsFromStart(AudioHeardPosition());
        const int64_t mixed = rowsFromStart(PlayerPosition());
        lags.push_back(static_cast<double>(mixed - heard));
        std::this_thread::sleep_for(std::chrono::milliseconds(37));
    }
    const Clock::time_point stop = Clock::now();
    AudioStop();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - stop).count(), 1.0);
    EXPECT_TRUE(AudioThreadEnded());

    // One buffer turn is 16384 frames, 37.2 rows of 441 frames; the device's own 512 frames add
    // 1.2; a cycle of 25 ms moves the newest mix by up to 2.5 rows.
    const double turnRows = 16384.0 / 441.0;
    for (double lag : lags) {
        EXPECT_GT(lag, turnRows - 4.0) << "newest mix " << lag << " rows ahead of the heard sound";
        EXPECT_LT(lag, turnRows + 5.0);
    }

    // The bytes the device consumed: silence, then the song's mix saturated to 16 bits.
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> played(bytes.size() / 2);
    std::memcpy(played.data(), bytes.data(), played.size() * 2);
    size_t firstSound = 0;
    while (firstSound < played.size() && played[firstSound] == 0) {
        ++firstSound;
    }
    ASSERT_LT(firstSound + 44100, played.size()) << "the device played less than half a second of the song";
    EXPECT_GE(firstSound,
              AudioBufferBytes / 2); // the first turn of the buffer is the silence written at start

    // The same song mixed again, from its start, by a second player record.
    static ModulePlayer reference;
    std::vector<uint8_t> again = TimelineSong(1, 250, true);
    PlayerLoad(again.data(), static_cast<uint32_t>(again.size()), &reference);
    PlayerStart(1);
    const size_t values = played.size() - firstSound;
    std::vector<int32_t> mix(values + 256);
    for (size_t done = 0; done < values; done += 256) {
        PlayerMix(128, mix.data() + done);
    }
    std::vector<int16_t> expected(values);
    ClipToPcm16(mix.data(), expected.data(), static_cast<uint32_t>(values));
    size_t songStart = 0;
    while (songStart < expected.size() && expected[songStart] == 0) {
        ++songStart;
    }
    const size_t compared = values - songStart;
    int saturated         = 0;
    for (size_t i = 0; i < values; ++i) {
        saturated += mix[i] > AudioClipBound || mix[i] < -AudioClipBound;
    }
    EXPECT_GT(saturated, 1000) << "the song should drive the mix past the 16-bit range";
    size_t mismatches = 0;
    for (size_t i = 0; i < compared; ++i) {
        mismatches += played[firstSound + i] != expected[songStart + i];
    }
    EXPECT_EQ(mismatches, 0u) << "of " << compared << " values";
}

TEST(AudioOutput, AHoldCutsTheSoundAndAfterARewindTheReleaseGoesOnExactlyWhereItWasCut) {
    const std::string file   = diskFile("audio-hold-test.raw");
    const rlimit noFileLimit = {RLIM_INFINITY, RLIM_INFINITY}; // as another test of this program may leave it
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &noFileLimit), 0);
    useSoundDriver("disk", file);
    setenv("SDL_DISKAUDIODELAY", "11", 1);
    song = TimelineSong(1, 250, false);
    AudioKeepRewind(true);
    ASSERT_TRUE(AudioStart(nullptr, song.data(), static_cast<uint32_t>(song.size())));
    ASSERT_TRUE(AudioSoundActive());

    // The show's own song from 2:16, started on this thread while the stream is held.
    SongImageMake();
    std::vector<uint8_t> image(SongImage, SongImage + SongImageSize);
    ASSERT_TRUE(AudioHold());
    ASSERT_TRUE(AudioLoadSong(image.data(), static_cast<uint32_t>(image.size())));
    ASSERT_TRUE(PlayerStartAt(2, 16));
    EXPECT_EQ(AudioHeardPosition(), SongPosPack({2, 16}));
    AudioRelease();
    // The show holds at the start position until its sound comes, then follows it.
    uint16_t lowest = 0xFFFF;
    for (int i = 0; i < 35; ++i) {
        lowest = std::min(lowest, AudioHeardPosition());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(lowest, SongPosPack({2, 16}));
    const uint16_t heard = AudioHeardPosition();

    const Clock::time_point asked = Clock::now();
    ASSERT_TRUE(AudioHold());
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - asked).count(), 0.2);
    const uint16_t mixed = PlayerPosition();
    ASSERT_TRUE(AudioRewind());
    const uint16_t rewound = PlayerPosition();
    // A turn of the buffer (16384 frames, three rows of 5423) was mixed ahead of what was heard; the
    // rewind goes back to the sound heard, a guard of 1024 frames on.
    EXPECT_GE(rewound, heard);
    EXPECT_LE(rewound, heard + 1);
    EXPECT_GE(mixed, rewound);
    EXPECT_FALSE(AudioRewind()) << "a second rewind in one hold has nothing to take back";
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(AudioHeardPosition(), rewound);
    AudioRelease();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    AudioStop();
    AudioKeepRewind(false);

    // The same song from 2:16 by a second player record, mixed straight through.
    static ModulePlayer reference;
    SongImageMake();
    std::vector<uint8_t> again(SongImage, SongImage + SongImageSize);
    PlayerLoad(again.data(), static_cast<uint32_t>(again.size()), &reference);
    ASSERT_TRUE(PlayerStartAt(2, 16));
    const std::vector<int16_t> played = readPcm16(file);
    std::vector<int32_t> mix(played.size() + 256);
    for (size_t done = 0; done < played.size(); done += 256) {
        PlayerMix(128, mix.data() + done);
    }
    std::vector<int16_t> expected(played.size());
    ClipToPcm16(mix.data(), expected.data(), static_cast<uint32_t>(expected.size()));

    // Before the hold: the song from its first sound, up to the cut.
    const size_t start = firstSoundFrom(played, 0), songStart = firstSoundFrom(expected, 0);
    ASSERT_LT(start, played.size());
    size_t same = 0;
    while (start + same < played.size() && played[start + same] == expected[songStart + same]) {
        ++same;
    }
    EXPECT_GT(same, 2u * 44100 * 4 / 10) << "the sound before the hold is the song's";
    // Then silence for the hold, at least its 0.4 s, and the song again exactly where it was cut.
    const size_t cut = start + same, resumed = firstSoundFrom(played, cut);
    EXPECT_GE(resumed - cut, 2u * 44100 * 4 / 10);
    ASSERT_LT(resumed + 2 * 44100 / 2, played.size()) << "the sound after the release is short";
    const size_t compared = played.size() - resumed - 2 * 2048; // the device's last, partial writes
    size_t mismatches     = 0;
    for (size_t i = 0; i < compared; ++i) {
        mismatches += played[resumed + i] != expected[songStart + same + i];
    }
    EXPECT_EQ(mismatches, 0u) << "of " << compared << " values after the release";
}
