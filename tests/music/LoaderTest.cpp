// The loader: magic, header copy and relocation, in-place delta decoding (once), the wave table,
// and the checks that keep a malformed image from being played.
#include "SongFixture.h"

#include "data/SongImage.h"
#include "music/ModuleCheck.h"
#include "music/ModuleFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Bytes of an image's sample block.
const uint8_t* SampleBlock(const LoadedSong& song) {
    // The 32-bit word at image offset 28 is the sample block's own offset. Adding it to the
    // image's start works both before and after loading, because the loader decodes samples where
    // they stand.
    return song.image.data() + ReadImageU32(song.image, 28);
}

// Builds a song whose single instrument has an 8-bit sample, a 16-bit one, or both, with flag bit
// 4 set so that the samples are stored as deltas. An empty vector leaves its width out. The 8-bit
// sample is added first, so its bytes open the block and the 16-bit data follows them.
ModuleDescription DeltaSong(std::vector<int16_t> values8, std::vector<int16_t> values16) {
    ModuleDescription song = OnePatternSong(4, 1);
    song.instruments.clear();
    song.flags = 4;
    WriterInstrument instrument;
    if (!values8.empty()) {
        WriterSample s;
        s.values = values8;
        // One less than the number of stored values: {5, 0, 3} gives an end of 2. The emptiness
        // test above keeps size() - 1 from wrapping round to a huge end.
        s.end    = static_cast<uint32_t>(values8.size() - 1);
        instrument.samples.push_back(s);
    }
    if (!values16.empty()) {
        WriterSample s;
        s.flags  = WriterSample16Bit;
        s.values = values16;
        s.end    = static_cast<uint32_t>(values16.size() - 1);
        instrument.samples.push_back(s);
    }
    song.instruments.push_back(instrument);
    return song;
}

} // namespace

// Every field set here gets a value of its own, so a header copied from the wrong offset would
// show. Three orders are given because restartOrder 1 has to name an order that is played.
TEST(PlayerLoad, WellFormedImageLoadsWithHeaderCopiedAndTablesRelocated) {
    ModuleDescription description = OnePatternSong(8, 3);
    description.restartOrder      = 1;
    description.orders            = {0, 0, 0};
    description.initialSpeed      = 5;
    description.initialTempo      = 122;
    description.channelPan[2]     = 7;
    description.periodMin         = -100;
    description.periodMax         = 200;
    LoadedSong song(description);
    ASSERT_EQ(PlayerLoadError(), nullptr);
    const ModuleHeader& h = song.player().header;
    EXPECT_EQ(h.orderCount, 3u);
    EXPECT_EQ(h.restartOrder, 1u);
    EXPECT_EQ(h.channelCount, 3u);
    EXPECT_EQ(h.initialSpeed, 5);
    EXPECT_EQ(h.initialTempo, 122);
    EXPECT_EQ(h.channelPan[2], 7);
    EXPECT_EQ(h.periodMin, -100);
    EXPECT_EQ(h.periodMax, 200);
    const uint8_t* base = song.image.data();
    // The image's tables hold offsets from its first byte, while the loaded header holds
    // addresses. Each expected address is therefore rebuilt from the offset still readable in the
    // image.
    EXPECT_EQ(h.instrumentTable[0], base + ReadImageU32(song.image, WriterInstrumentTableOffset));
    EXPECT_EQ(h.patternTable[0], base + ReadImageU32(song.image, WriterPatternTableOffset));
    EXPECT_EQ(h.sampleTable[0], base + ReadImageU32(song.image, WriterSampleTableOffset));
    EXPECT_EQ(h.patternTable[1], base) << "entries that name nothing address the image's first byte";
    EXPECT_EQ(song.player().masterVolume, 64);
    EXPECT_EQ(song.player().playing, 0);
}

TEST(PlayerLoad, PeriodLimitsAnywhereInTheSixteenBitRangeLoad) {
    // The edges of the range, and equal limits; portamentos at full speed then pin the period to
    // a limit without leaving it (the sanitizer build checks the arithmetic on the way).
    const int32_t limits[][2] = {{-32768, 32767}, {-32768, -32768}, {32767, 32767}, {500, 500}};
    // Each pair goes through a full load and playback. The equal pairs leave the period a single
    // legal value, so both slides have to end on the same number.
    for (const auto& [low, high] : limits) {
        ModuleDescription description = OnePatternSong(8, 2);
        description.periodMin         = low;
        description.periodMax         = high;
        // The two channels pull in opposite directions: channel 0 slides up from note 1 and
        // channel 1 slides down from note 96, both at the largest parameter, 0xFF. A higher pitch
        // is a smaller period, so up heads for periodMin and down for periodMax.
        Put(description, 0, 0, {0, 1, 1, 0, 1, 0xFF});
        Put(description, 0, 0, {1, 96, 1, 0, 2, 0xFF});
        // The remaining rows repeat the effects with parameter 0, which continues each channel at
        // the speed it was last given, so the slides run on through the whole pattern.
        for (uint32_t row = 1; row < 8; ++row) {
            Put(description, 0, row, {0, 0, 0, 0, 1, 0});
            Put(description, 0, row, {1, 0, 0, 0, 2, 0});
        }
        LoadedSong song(description);
        ASSERT_EQ(PlayerLoadError(), nullptr) << low << " " << high;
        PlayerStart(0);
        // 882 * 6 * 8 is 42336 frames: 882 frames a tick, 6 ticks a row, 8 rows. The buffer takes
        // two values for each frame, left and right, hence the factor 2.
        std::vector<int32_t> out(2 * 882 * 6 * 8);
        PlayerMix(882 * 6 * 8, out.data());
        EXPECT_EQ(song.channel(0).period, low) << "portamento up ends at periodMin";
        EXPECT_EQ(song.channel(1).period, high) << "portamento down ends at periodMax";
        PlayerStop();
    }
    // Loading leaves this global pointing at the player just loaded. The song that owns that
    // player is gone after the loop, so the pointer is cleared before another test can follow it.
    activePlayer = nullptr;
}

TEST(PlayerLoad, UnusedTableEntriesBeyondTheImageAddressItsFirstByte) {
    // Nothing plays them, so the image loads; an address computed past the image's end would be
    // undefined, so they address its first byte like the entries that name nothing.
    std::vector<uint8_t> image = WriteModule(OnePatternSong());
    const auto size            = static_cast<uint32_t>(image.size());
    // Three ways of lying outside: far beyond the end, exactly at the end (the first offset with
    // no byte behind it) and one past that. The entries changed are ones that no order, note or
    // sample of this song uses, otherwise the load would be refused.
    WriteImageU32(image, WriterPatternTableOffset + 4 * 7, 0xFFFFFFF0u);
    WriteImageU32(image, WriterInstrumentTableOffset + 4 * 9, size);
    WriteImageU32(image, WriterSampleTableOffset + 4 * 2047, size + 1);
    LoadedSong song(image);
    ASSERT_EQ(PlayerLoadError(), nullptr);
    const ModuleHeader& h = song.player().header;
    // Compared with song.image, not with the local image: the fixture loads its own copy, and the
    // addresses point into that.
    EXPECT_EQ(h.patternTable[7], song.image.data());
    EXPECT_EQ(h.instrumentTable[9], song.image.data());
    EXPECT_EQ(h.sampleTable[2047], song.image.data());
    EXPECT_EQ(h.patternTable[0], song.image.data() + ReadImageU32(song.image, WriterPatternTableOffset));
    activePlayer = nullptr;
}

TEST(PlayerLoad, AnyWrongMagicByteLoadsNothing) {
    for (int i = 0; i < 4; ++i) {
        std::vector<uint8_t> image = WriteModule(OnePatternSong());
        // Flipping a single bit changes the byte whatever it held, so each of the four passes has
        // exactly one wrong magic byte.
        image[i] ^= 0x20;
        LoadedSong song(image);
        EXPECT_NE(PlayerLoadError(), nullptr) << "byte " << i;
        // A zero order count shows that the header of the refused image was not copied into the
        // player, although masterVolume still gets its full value of 64.
        EXPECT_EQ(song.player().header.orderCount, 0u);
        EXPECT_EQ(song.player().masterVolume, 64);
        PlayerStart(0);
        EXPECT_EQ(song.player().playing, 0) << "a start without a song keeps the player stopped";
        // Filled with 7 beforehand, so the zeros expected below prove that the mixer wrote silence
        // over the buffer and did not merely return early.
        std::vector<int32_t> out(2 * 64, 7);
        PlayerMix(64, out.data());
        EXPECT_EQ(out, std::vector<int32_t>(2 * 64, 0));
        // Still zero after mixing: no song tick was run or scheduled for the stopped player.
        EXPECT_EQ(song.player().tickCountdown, 0u);
    }
}

// The 16-bit deltas are 1000, -3000 and 32000, which sum back to 1000, -2000 and 30000. Had the
// sum carried on from the 8-bit sample's last value, 3, every wide value would come out 3 too
// high.
TEST(PlayerLoad, DeltaCodedBlocksDecodeInPlaceWithTwoRunningSums) {
    // Stored 8-bit deltas 5, 251, 3 decode to 5, 0, 3; the 16-bit sum starts again at 0.
    LoadedSong song(DeltaSong({5, 0, 3}, {1000, -2000, 30000}));
    ASSERT_EQ(PlayerLoadError(), nullptr);
    const uint8_t* block = SampleBlock(song);
    EXPECT_EQ(block[0], 5);
    EXPECT_EQ(block[1], 0);
    EXPECT_EQ(block[2], 3);
    int16_t wide[3];
    // The wide values begin right after the three 8-bit ones, at an odd distance into the block,
    // so they are copied out rather than read through an int16_t pointer that might be misaligned.
    std::memcpy(wide, block + 3, sizeof wide);
    EXPECT_EQ(wide[0], 1000);
    EXPECT_EQ(wide[1], -2000);
    EXPECT_EQ(wide[2], 30000);
    // Byte 26 is the low byte of the image's flags. Clearing the bit is what marks the samples as
    // decoded, so a later load of the same bytes leaves them alone.
    EXPECT_EQ(song.image[26] & 4, 0) << "the image's delta flag is cleared";
    EXPECT_EQ(song.player().header.flags & 4, 4) << "the header copy keeps it";
}

TEST(PlayerLoad, StoredDeltaBytesAreTheDifferencesModulo256) {
    std::vector<uint8_t> image = WriteModule(DeltaSong({5, 0, 3}, {}));
    const uint32_t block       = ReadImageU32(image, 28);
    EXPECT_EQ(image[block], 5);
    // From 5 to 0 the difference is -5, stored as 256 - 5 = 251. Adding it back gives 256, which
    // wraps to 0 in a byte.
    EXPECT_EQ(image[block + 1], 251);
    EXPECT_EQ(image[block + 2], 3);
}

// Loads the same bytes into another player. A second decoding would sum 10, 20, 30 into 10, 30,
// 60, so the unchanged values show that it was skipped, while the new player still gets its own
// relocated tables.
TEST(PlayerLoad, SecondLoadDecodesOnceButCopiesAndRelocatesAgain) {
    LoadedSong song(DeltaSong({10, 20, 30}, {}));
    ModulePlayer second{};
    PlayerLoad(song.image.data(), static_cast<uint32_t>(song.image.size()), &second);
    ASSERT_EQ(PlayerLoadError(), nullptr);
    const uint8_t* block = SampleBlock(song);
    EXPECT_EQ(block[0], 10);
    EXPECT_EQ(block[1], 20);
    EXPECT_EQ(block[2], 30);
    EXPECT_EQ(second.header.sampleTable[0], block);
    // The latest load decides which player is active. PlayerStart, PlayerMix and PlayerStop take
    // no player argument and work on this one.
    EXPECT_EQ(activePlayer, &second);
    // second is a local of this test, so the global must let go of it before it goes out of scope.
    activePlayer = nullptr;
}

// With one width missing, the decoder has to cope with an empty part of the block: nothing after
// the 8-bit bytes in the first song, nothing before the 16-bit values in the second.
TEST(PlayerLoad, BlocksWithOnlyOneWidthDecode) {
    LoadedSong only8(DeltaSong({-1, -2, -3}, {}));
    ASSERT_EQ(PlayerLoadError(), nullptr);
    // The block is read as unsigned bytes. Three deltas of 255 sum to 255, 254, 253, and 253 taken
    // as a signed byte is -3.
    EXPECT_EQ(static_cast<int8_t>(SampleBlock(only8)[2]), -3);
    LoadedSong only16(DeltaSong({}, {-300, 300, 7}));
    ASSERT_EQ(PlayerLoadError(), nullptr);
    int16_t wide[3];
    std::memcpy(wide, SampleBlock(only16), sizeof wide);
    EXPECT_EQ(wide[0], -300);
    EXPECT_EQ(wide[1], 300);
    EXPECT_EQ(wide[2], 7);
}

// A page is one full wave in 256 steps, so index 64 is a quarter turn. At index 32 the sine gives
// 64 * 0.7071 = 45.25, rounded to 45.
TEST(PlayerLoad, WaveTableHoldsASineOnPageZeroOnly) {
    LoadedSong song(OnePatternSong());
    const auto& wave = song.player().waveTable;
    EXPECT_EQ(wave[0][0], 0);
    EXPECT_EQ(wave[0][64], 64);
    EXPECT_EQ(wave[0][128], 0);
    EXPECT_EQ(wave[0][192], -64);
    EXPECT_EQ(wave[0][32], 45);
    EXPECT_EQ(wave[0][96], 45);
    EXPECT_EQ(wave[0][224], -45);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(wave[0][i], static_cast<int>(std::lround(64 * std::sin(2 * 3.14159265358979 * i / 256))))
            << i;
        // The OR of the three entries is zero only if each of them is, so one check per index
        // covers pages 1 to 3.
        EXPECT_EQ(wave[1][i] | wave[2][i] | wave[3][i], 0);
    }
}

TEST(PlayerLoad, BuiltInSongImageLoadsAndStartsAtOrderOne) {
    // The show's own image is a song: it passes every check and its first tick reads 1:0.
    SongImageMake();
    // The loader may write into the image it is given, so the test hands over a copy and leaves
    // the shared SongImage as it was made.
    std::vector<uint8_t> copy(SongImage, SongImage + SongImageSize);
    ASSERT_GE(SongImageSize, ModuleHeaderBytes);
    // Four bytes are compared, so the literal's terminating zero counts as the last byte of the
    // magic.
    EXPECT_EQ(std::memcmp(SongImage, "QXM", 4), 0);
    LoadedSong song(copy);
    ASSERT_EQ(PlayerLoadError(), nullptr) << PlayerLoadError();
    EXPECT_EQ(song.player().header.channelCount, 8u);
    PlayerStart(1);
    std::vector<int32_t> out(2 * 16);
    PlayerMix(16, out.data());
    // The position packs the order into the high byte and the row into the low one: order 1, row 0
    // is 1 * 256 + 0 = 256. Sixteen frames are enough, because the first tick is run before any
    // frame is mixed.
    EXPECT_EQ(PlayerPosition(), 256);
    EXPECT_EQ(song.player().patternRows, 64u);
    PlayerStop();
    activePlayer = nullptr;
}

// Malformed images: each case breaks one thing in a well-formed image; the load must reject it
// (and, under the address sanitizer, without reading outside the image).
struct Malformation {
    // Becomes the test's name in the instantiation below, so it must be unique and made of letters
    // and digits.
    const char* name;
    // Edits the image in place and may also resize it. The offsets it uses must be read before it
    // overwrites the table entry that holds them.
    std::function<void(std::vector<uint8_t>&)> apply;
    const char* reasonPart; // a word of the reason the loader gives
};

class PlayerLoadRejects : public ::testing::TestWithParam<Malformation> {};

// The well-formed image the cases start from. It has what they need to break: a looped sample with
// loopStart 4, and pattern entries on two channels.
ModuleDescription RichSong() {
    ModuleDescription song = OnePatternSong(4, 2);
    song.instruments[0].samples[0] =
        MakeSample(16, WriterSampleLoop, [](uint32_t i) { return static_cast<int>(i); });
    song.instruments[0].samples[0].loopStart = 4;
    Put(song, 0, 0, {0, 49, 1, 0, 0, 0});
    Put(song, 0, 1, {1, 50, 1, 0x40, 12, 40});
    return song;
}

// Offset of pattern 0, taken from the first table entry. The pattern starts with a 32-bit row
// count, so its first entry lies at this offset + 4.
uint32_t PatternOffset(const std::vector<uint8_t>& image) {
    return ReadImageU32(image, WriterPatternTableOffset);
}
// Offset of instrument 0. Its sample headers start 256 bytes further on, which is where the cases
// below find the first sample's fields.
uint32_t InstrumentOffset(const std::vector<uint8_t>& image) {
    return ReadImageU32(image, WriterInstrumentTableOffset);
}

TEST_P(PlayerLoadRejects, MalformedImage) {
    std::vector<uint8_t> image = WriteModule(RichSong());
    {
        // Loading the untouched image first proves that the later rejection comes from the
        // malformation and not from the song itself. The braces end this song's life before the
        // broken one is loaded.
        LoadedSong good(image);
        ASSERT_EQ(PlayerLoadError(), nullptr) << PlayerLoadError();
    }
    GetParam().apply(image);
    // Copy into an exactly sized block so that any read past its end is caught by the sanitizer.
    std::vector<uint8_t> exact(image.begin(), image.end());
    exact.shrink_to_fit();
    // Has to run before exact is moved into the song below, which would leave nothing here to
    // check.
    const char* direct = CheckModuleImage(exact.data(), static_cast<uint32_t>(exact.size()));
    LoadedSong song(std::move(exact));
    ASSERT_NE(PlayerLoadError(), nullptr);
    // Both sides are char pointers, so this compares addresses: the loader must hand on the very
    // string the check returned, not a copy or a reason of its own.
    EXPECT_EQ(direct, PlayerLoadError());
    EXPECT_NE(std::string(PlayerLoadError()).find(GetParam().reasonPart), std::string::npos)
        << PlayerLoadError();
    PlayerStart(0);
    EXPECT_EQ(song.player().playing, 0);
    activePlayer = nullptr;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, PlayerLoadRejects, ::testing::Values(
    Malformation{"TruncatedInsideHeader",     [](auto& im) { im.resize(5000); },                                  "shorter"},
    Malformation{"TruncatedInsideSamples",    [](auto& im) { im.resize(im.size() - 3); },                         "sample block"},
    Malformation{"TruncatedInsidePatterns",   [](auto& im) { im.resize(ReadImageU32(im, 28) - 2); },             "sample block"},
    Malformation{"PatternOffsetOutside",      [](auto& im) { WriteImageU32(im, WriterPatternTableOffset, 0x7FFFFFF0); }, "outside the image"},
    Malformation{"PatternOffsetInHeader",     [](auto& im) { WriteImageU32(im, WriterPatternTableOffset, 100); },        "outside the image"},
    Malformation{"OrderNamesMissingPattern",  [](auto& im) { im[80] = 9; },                                       "does not exist"},
    Malformation{"RowCountRunsPastTheEnd",    [](auto& im) { WriteImageU32(im, PatternOffset(im), 1000000); },   "past the end"},
    Malformation{"ZeroRowPattern",            [](auto& im) { WriteImageU32(im, PatternOffset(im), 0); },         "no rows"},
    Malformation{"EntryChannelBeyondCount",   [](auto& im) { im[PatternOffset(im) + 4] = 32 | 5; },              "channel"},
    Malformation{"EntriesOutOfChannelOrder",  [](auto& im) { im[PatternOffset(im) + 4] = 32 | 1;
                                                             // The first entry takes bytes 4 to 6, so byte 7
                                                             // starts the next one. The channel is in the low
                                                             // bits, which makes the row name channel 1 and then
                                                             // channel 0.
                                                             im[PatternOffset(im) + 7] = 64 | 0; }, "ascending"},
    Malformation{"NoteAbove97",               [](auto& im) { im[PatternOffset(im) + 5] = 98; },                  "note"},
    Malformation{"ChannelCountZero",          [](auto& im) { WriteImageU32(im, 12, 0); },                        "channelCount"},
    Malformation{"ChannelCount33",            [](auto& im) { WriteImageU32(im, 12, 33); },                       "channelCount"},
    Malformation{"SpeedZero",                 [](auto& im) { im[24] = 0; },                                       "speed"},
    Malformation{"TempoZero",                 [](auto& im) { im[25] = 0; },                                       "tempo"},
    Malformation{"OrderCountZero",            [](auto& im) { WriteImageU32(im, 4, 0); },                         "orderCount"},
    Malformation{"OrderCountAbove256",        [](auto& im) { WriteImageU32(im, 4, 257); },                       "orderCount"},
    Malformation{"RestartOrderNotPlayed",     [](auto& im) { WriteImageU32(im, 8, 1); },                         "restartOrder"},
    Malformation{"InstrumentCountAbove128",   [](auto& im) { WriteImageU32(im, 20, 200); },                      "instrumentCount"},
    Malformation{"InstrumentOffsetOutside",   [](auto& im) { WriteImageU32(im, WriterInstrumentTableOffset, static_cast<uint32_t>(im.size()) - 10); }, "instrument"},
    Malformation{"InstrumentMissing",         [](auto& im) { WriteImageU32(im, WriterInstrumentTableOffset, 0); },    "instrument"},
    Malformation{"SampleCountPastTheEnd",     [](auto& im) { WriteImageU32(im, InstrumentOffset(im), 0x10000000); }, "sample headers"},
    Malformation{"DataIndexBeyondTable",      [](auto& im) { im[InstrumentOffset(im) + 256 + 13] = 0xFF;
                                                             // Together with the byte before, this makes the
                                                             // 16-bit index 0xFFFF, or 65535.
                                                             im[InstrumentOffset(im) + 256 + 14] = 0xFF; },   "dataIndex"},
    Malformation{"SampleOffsetOutsideBlock",  [](auto& im) { WriteImageU32(im, WriterSampleTableOffset, 20); },        "sample block"},
    Malformation{"SampleEndPastTheBlock",     [](auto& im) { WriteImageU32(im, InstrumentOffset(im) + 256 + 4, 17); }, "sample block"},
    Malformation{"SampleEndAtThePositionTop", [](auto& im) { WriteImageU32(im, InstrumentOffset(im) + 256 + 4, 0x7FFFFFC0); }, "position range"},
    Malformation{"LoopStartNotBelowEnd",      [](auto& im) { WriteImageU32(im, InstrumentOffset(im) + 256, 16); }, "loopStart"},
    Malformation{"SampleBlockOutside",        [](auto& im) { WriteImageU32(im, 32, 0x00FFFFFF); },               "sample block"},
    Malformation{"EnvelopeLastBeyondPoints",  [](auto& im) { im[InstrumentOffset(im) + 106] = 12; },             "envelope"},
    Malformation{"EnvelopeZeroTickSegment",   [](auto& im) { im[InstrumentOffset(im) + 158] = 2; },              "0 ticks"},
    Malformation{"EnvelopeLoopsPastLast",     [](auto& im) { auto at = InstrumentOffset(im) + 106;
                                                             // Last point 2, loop start 7, loop end 1: reaching
                                                             // point 1 would send the walk to a point beyond the
                                                             // last.
                                                             im[at] = 2; im[at + 2] = 7; im[at + 3] = 1;
                                                             // Gives points 0 and 1 one tick each, so the image
                                                             // is not refused for a segment of 0 ticks before the
                                                             // loop is looked at.
                                                             im[at + 4] = 1; im[at + 8] = 1; },               "loops back"},
    Malformation{"AutoVibratoPageBeyond3",    [](auto& im) { im[InstrumentOffset(im) + 102] = 4; },              "auto-vibrato"},
    Malformation{"PeriodLimitsNearInt32Min",  [](auto& im) { WriteImageU32(im, 40, 0x80000001);
                                                             // Both limits are -2147483647. Being equal they are
                                                             // in order, so it is their range that gets them
                                                             // refused.
                                                             WriteImageU32(im, 44, 0x80000001); },           "period limits"},
    Malformation{"PeriodMinBelow16Bits",      [](auto& im) { WriteImageU32(im, 40, static_cast<uint32_t>(-32769)); }, "period limits"},
    Malformation{"PeriodMaxAbove16Bits",      [](auto& im) { WriteImageU32(im, 44, 32768); },                    "period limits"},
    Malformation{"PeriodLimitsReversed",      [](auto& im) { WriteImageU32(im, 40, 100);
                                                             // 100 and -100 both fit in 16 bits, which leaves
                                                             // their order as the one thing wrong.
                                                             WriteImageU32(im, 44, static_cast<uint32_t>(-100)); }, "periodMin is above periodMax"}),
    [](const ::testing::TestParamInfo<Malformation>& param) { return std::string(param.param.name); });
// clang-format on

TEST(PlayerLoad, RejectsPatternsAndInstrumentsThatTheDeltaDecodingWouldRewrite) {
    // A delta-coded block of the values 1, 1, 1, ... stores the bytes 1, 0, 0, ...: read before
    // the decoding they form a one-row pattern, or an instrument with one sample, that pass every
    // check; the decoding in place turns them into 0x01010101 rows or sample headers.
    ModuleDescription description = OnePatternSong(4, 1);
    description.flags             = ModuleFlagDeltaSamples;
    // The long run of ones makes the block reach past the 256 bytes at which an instrument's first
    // sample header starts, so it can pass for a whole instrument as well as for a pattern.
    description.instruments[0]    = SingleSampleInstrument(MakeSample(399, 0, [](uint32_t) { return 1; }));
    Put(description, 0, 0, {0, 49, 1, 0, 0, 0});
    const std::vector<uint8_t> good = WriteModule(description);
    const uint32_t block            = ReadImageU32(good, 28);
    // Each pass starts again from the good image and redirects entry 0 of one table to the sample
    // block, so each overlap is refused on its own account.
    for (uint32_t table : {WriterPatternTableOffset, WriterInstrumentTableOffset}) {
        std::vector<uint8_t> image = good;
        WriteImageU32(image, table, block);
        const std::vector<uint8_t> before = image;
        LoadedSong song(image);
        EXPECT_NE(PlayerLoadError(), nullptr) << "table at " << table;
        // The overlap has to be found before any decoding starts: decoding first would already
        // have changed the bytes compared here.
        EXPECT_EQ(song.image, before) << "a rejected image is left as it was";
        // The same layout without delta coding is read as it stands, and loads.
        image[26] = 0;
        // With the flag byte cleared the block stays 1, 0, 0, ..., so what the checks read is also
        // what the player will read, and sharing the bytes does no harm.
        LoadedSong plain(image);
        EXPECT_EQ(PlayerLoadError(), nullptr) << "table at " << table;
    }
    activePlayer = nullptr;
}
