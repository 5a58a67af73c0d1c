// The module writer: the image layout (header, offset tables, instrument records, packed rows, the
// sample block with 8-bit values before 16-bit ones) and the description checks.
#include "SongFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Each offset is built on the one before it: instrument 2 on instrument 1, the pattern on
// instrument 2, the sample block on the pattern. A section of the wrong size therefore shows up in
// the checks after it.
TEST(ModuleWriter, LaysOutHeaderInstrumentsPatternsAndSamplesInThatOrder) {
    ModuleDescription song = OnePatternSong(2, 3);
    song.instruments.clear();
    WriterInstrument first;
    first.fadeout                  = 0x1234;
    first.autoVibRate              = 38;
    // Index 95 lands at byte 4 + 95 of the record, right before the fadeout at 100, so a note map
    // of the wrong length would be noticed.
    first.noteSample[95]           = 1;
    first.volumeEnvelope.last      = 1;
    first.volumeEnvelope.points[0] = {3, 64};
    first.volumeEnvelope.points[1] = {7, 45};
    // An end of 3 means four values, 0, -1000, -2000 and -3000, because a sample holds end + 1
    // values. This 16-bit sample is first in the description but has to come last in the image.
    first.samples.push_back(
        MakeSample(3, WriterSample16Bit, [](uint32_t i) { return -1000 * static_cast<int>(i); }));
    first.samples.push_back(
        MakeSample(2, WriterSampleLoop, [](uint32_t i) { return static_cast<int>(i) - 1; }));
    first.samples[1].transpose = -6144;
    song.instruments.push_back(first);
    song.instruments.push_back(SingleSampleInstrument(ConstantSample(1, 9)));
    // Channel 2 is put before channel 0, yet the packed row below has channel 0 first.
    Put(song, 0, 0, {2, 49, 1, 0x40, 12, 32});
    Put(song, 0, 0, {0, 0, 0, 0, 0, 0});
    Put(song, 0, 1, {1, 0, 0, 0, 0x0F, 0});
    const std::vector<uint8_t> im = WriteModule(song);

    EXPECT_EQ(ReadImageU32(im, 4), 1u);       // orderCount
    EXPECT_EQ(ReadImageU32(im, 12), 3u);      // channelCount
    EXPECT_EQ(ReadImageU32(im, 16), 1u);      // patternCount
    EXPECT_EQ(ReadImageU32(im, 20), 2u);      // instrumentCount
    EXPECT_EQ(ReadImageU32(im, 32), 3u + 2u); // 8-bit values: 3 + 2
    EXPECT_EQ(ReadImageU32(im, 36), 4u);      // 16-bit values

    const uint32_t i1 = ReadImageU32(im, WriterInstrumentTableOffset);
    const uint32_t i2 = ReadImageU32(im, WriterInstrumentTableOffset + 4);
    EXPECT_EQ(i1, WriterHeaderBytes);
    // A record takes 256 bytes plus 16 for each sample header, and the first instrument has two
    // samples.
    EXPECT_EQ(i2, i1 + 256 + 2 * 16);
    EXPECT_EQ(ReadImageU32(im, i1), 2u);
    EXPECT_EQ(im[i1 + 4 + 95], 1);
    EXPECT_EQ(im[i1 + 100] | im[i1 + 101] << 8, 0x1234);
    EXPECT_EQ(im[i1 + 105], 38);
    EXPECT_EQ(im[i1 + 106], 1);                      // volEnvLast
    EXPECT_EQ(im[i1 + 107], 255);                    // no sustain
    EXPECT_EQ(im[i1 + 110], 3);                      // point 0 ticks
    EXPECT_EQ(im[i1 + 112] | im[i1 + 113] << 8, 64); // point 0 value
    EXPECT_EQ(im[i1 + 114], 7);                      // point 1 ticks
    EXPECT_EQ(im[i1 + 164] | im[i1 + 165] << 8, 32); // pan point 0 value
    const uint32_t h2 = i1 + 256 + 16;               // second sample header
    EXPECT_EQ(ReadImageU32(im, h2 + 4), 2u);         // end
    EXPECT_EQ(im[h2 + 8], WriterSampleLoop);
    EXPECT_EQ(static_cast<int16_t>(im[h2 + 11] | im[h2 + 12] << 8), -6144);
    // dataIndex counts samples over the whole song in description order: 0 is the 16-bit sample, 1
    // this one, 2 the second instrument's.
    EXPECT_EQ(im[h2 + 13], 1); // dataIndex 1

    // Pattern: row count, then row 0 = channel 0 empty entry, channel 2 full entry, 0; row 1 = 0x81...
    const uint32_t pat = ReadImageU32(im, WriterPatternTableOffset);
    EXPECT_EQ(pat, i2 + 256 + 16);
    EXPECT_EQ(ReadImageU32(im, pat), 2u);
    // In an entry's first byte the low bits are the channel; 32 announces note and instrument, 64
    // the volume, 128 effect and parameter. A 0 ends the row, so the empty entry on channel 0 is
    // written as 32 and two zeros, where a bare 0 would end the row early. Row 0 takes 3 + 6 + 1
    // bytes and row 1 takes 3 + 1, which makes 14.
    const std::vector<uint8_t> rows(im.begin() + pat + 4, im.begin() + pat + 4 + 16);
    const std::vector<uint8_t> expected = {32, 0,  0, 2 | 32 | 64 | 128, 49, 1, 0x40,
                                           12, 32, 0, 1 | 128,           15, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(rows.begin(), rows.begin() + 14), expected);

    // Sample block: 8-bit samples in order (dataIndex 1, then 2), then the 16-bit one (dataIndex 0).
    const uint32_t block = ReadImageU32(im, 28);
    EXPECT_EQ(block, pat + 4 + 14);
    EXPECT_EQ(ReadImageU32(im, WriterSampleTableOffset + 4), block);
    EXPECT_EQ(ReadImageU32(im, WriterSampleTableOffset + 8), block + 3);
    // The table keeps description order although the values were regrouped: sample 0 starts after
    // the 3 + 2 bytes of 8-bit values.
    EXPECT_EQ(ReadImageU32(im, WriterSampleTableOffset), block + 5);
    EXPECT_EQ(static_cast<int8_t>(im[block]), -1);
    EXPECT_EQ(im[block + 3], 9);
    EXPECT_EQ(static_cast<int16_t>(im[block + 5 + 2] | im[block + 5 + 3] << 8), -1000);
    EXPECT_EQ(im.size(), block + 5 + 8u);
    EXPECT_EQ(CheckModuleDescription(song), "");
}

TEST(ModuleWriter, DeltaCodesSixteenBitValuesLowByteFirst) {
    ModuleDescription song = OnePatternSong(1, 1);
    // With this flag the sample values go into the image as differences, the first one taken from
    // 0.
    song.flags             = 4;
    song.instruments[0]    = SingleSampleInstrument(
           MakeSample(2, WriterSample16Bit, [](uint32_t i) { return 300 * static_cast<int>(i) - 100; }));
    const std::vector<uint8_t> im = WriteModule(song);
    const uint32_t block          = ReadImageU32(im, 28);
    // Values -100, 200, 500: stored -100 (0xFF9C), 300, 300.
    const std::vector<uint8_t> stored(im.begin() + block, im.end());
    EXPECT_EQ(stored, (std::vector<uint8_t>{0x9C, 0xFF, 0x2C, 0x01, 0x2C, 0x01}));
}

// One way to spoil a valid song. The name becomes part of the generated test's name, so it must be
// unique and hold just letters, digits and underscores; reasonPart is a piece of the text the
// check must return.
struct DescriptionMistake {
    const char* name;
    std::function<void(ModuleDescription&)> apply;
    const char* reasonPart;
};

class ModuleWriterChecks : public ::testing::TestWithParam<DescriptionMistake> {};

TEST_P(ModuleWriterChecks, ReportsTheMistake) {
    ModuleDescription song = OnePatternSong(4, 2);
    // The song has to pass before it is spoiled; otherwise the reason found below might have
    // nothing to do with the mistake.
    ASSERT_EQ(CheckModuleDescription(song), "");
    GetParam().apply(song);
    const std::string reason = CheckModuleDescription(song);
    // A part is compared, so the wording around it may change. An empty reason, meaning no mistake
    // was found, fails too.
    EXPECT_NE(reason.find(GetParam().reasonPart), std::string::npos) << reason;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ModuleWriterChecks, ::testing::Values(
    DescriptionMistake{"ChannelBeyondCount",  [](auto& s) { Put(s, 0, 1, {2, 49, 1, 0, 0, 0}); },                   "channelCount"},
    DescriptionMistake{"TwoEntriesOneChannel",[](auto& s) { Put(s, 0, 1, {1, 49, 1, 0, 0, 0}); Put(s, 0, 1, {1, 0, 0, 0, 12, 3}); }, "two entries"},
    DescriptionMistake{"MissingPattern",      [](auto& s) { s.orders = {0, 3}; },                                   "does not exist"},
    DescriptionMistake{"TooFewValues",        [](auto& s) { s.instruments[0].samples[0].values.pop_back(); },      "end + 1"},
    DescriptionMistake{"LoopNotBelowEnd",     [](auto& s) { auto& x = s.instruments[0].samples[0]; x.flags = WriterSampleLoop; x.loopStart = x.end; }, "loopStart"},
    DescriptionMistake{"EightBitOutOfRange",  [](auto& s) { s.instruments[0].samples[0].values[3] = 200; },         "-128..127"},
    DescriptionMistake{"EnvelopeZeroTicks",   [](auto& s) { s.instruments[0].panEnvelope.last = 1; },               "0 ticks"},
    DescriptionMistake{"NoRows",              [](auto& s) { s.patterns[0].rowCount = 0; s.patterns[0].rows.clear(); }, "no rows"},
    DescriptionMistake{"RestartNotPlayed",    [](auto& s) { s.restartOrder = 1; },                                  "restartOrder"},
    DescriptionMistake{"EffectAbove51",       [](auto& s) { Put(s, 0, 0, {0, 0, 0, 0, 52, 1}); },                   "effect"}),
    [](const ::testing::TestParamInfo<DescriptionMistake>& param) { return std::string(param.param.name); });
// clang-format on
