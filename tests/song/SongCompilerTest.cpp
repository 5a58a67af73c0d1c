// The compiler's round trip: data/song built into an image, loaded by the player's own loader, gives
// back the source's header, instruments, every pattern's rows and the synthesised sample values.
#include "tools/song/SongCompiler.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"
#include "tools/song/ImageReader.h"
#include "tools/song/Synth.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

const std::string SongFolder = std::string(QELV_SOURCE_DIR) + "/data/song";

struct Built {
    SongSource source;
    std::vector<uint8_t> image;
};

// The source and the image are built once, on the first call, and shared by every test here.
// EXPECT is used because ASSERT cannot return from a lambda that yields a value, so after a failed
// build the tests still run, on whatever was filled in.
const Built& built() {
    static const Built b = [] {
        Built out;
        std::string error;
        EXPECT_TRUE(ReadSongSource(SongFolder, out.source, error)) << error;
        EXPECT_TRUE(BuildSongImage(SongFolder, out.image, error)) << error;
        return out;
    }();
    return b;
}

uint32_t u32At(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
// Copying the bytes allows odd addresses, which the packed sample record needs: its transpose is
// at offset 11 and its table index at 13.
uint16_t u16At(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

} // namespace

TEST(SongCompiler, HeaderAndOrderListAreTheSongsAsTheLoaderSeesThem) {
    // The loader writes into the image it is given, so it gets a copy. The shared one must stay
    // encoded for the tests that read it through ReadImage.
    std::vector<uint8_t> image = built().image;
    auto player                = std::make_unique<ModulePlayer>();
    PlayerLoad(image.data(), static_cast<uint32_t>(image.size()), player.get());
    ASSERT_EQ(PlayerLoadError(), nullptr);
    const ModuleHeader& h = player->header;
    // Four bytes are compared, so the NUL that ends the literal is part of the expected magic.
    EXPECT_EQ(0, std::memcmp(h.magic, "QXM", 4));
    EXPECT_EQ(h.orderCount, 17u);
    EXPECT_EQ(h.restartOrder, 0u);
    EXPECT_EQ(h.channelCount, 8u);
    EXPECT_EQ(h.patternCount, 16u);
    EXPECT_EQ(h.instrumentCount, 15u);
    EXPECT_EQ(h.initialSpeed, 6);
    EXPECT_EQ(h.initialTempo, 122);
    EXPECT_EQ(h.flags, 5);
    EXPECT_EQ(h.periodMin, -18432);
    EXPECT_EQ(h.periodMax, 24576);
    for (uint32_t c = 0; c < 32; ++c)
        EXPECT_EQ(h.channelPan[c], 128) << "channel " << c;
    // There are 18 entries although orderCount is 17: the last one lies past the played orders but
    // must still be in the table, and the bytes from 18 to 255 must be 0.
    const uint8_t orders[18] = {9, 10, 3, 4, 3, 5, 7, 8, 6, 1, 0, 2, 11, 12, 11, 13, 14, 15};
    for (uint32_t o = 0; o < 256; ++o)
        EXPECT_EQ(h.orders[o], o < 18 ? orders[o] : 0) << "order byte " << o;
    // The loader decoded the block in place and cleared the delta flag in the image.
    EXPECT_EQ(u16At(image.data() + 26) & 4, 0);
}

// The instruments as the song's table sets them: sample shape, level, pan and transpose.
TEST(SongCompiler, InstrumentsHaveTheSongsSampleShapesAndEnvelopes) {
    // One row of expected values for each instrument. The end is the index of the last value, not
    // a count: an end of 1252 means 1253 values.
    struct Shape {
        bool wide;
        uint32_t loopStart, end;
        uint8_t flags; // 0 none, 8 forward, 24 ping-pong
        uint8_t volume, pan;
        int16_t transpose;
    };
    // clang-format off
    const Shape table[15] = {
        {false,    0, 1252,  0, 64, 128,     0},
        {false,    0, 3907, 24, 64, 128, -6144},
        {false,    0, 2616, 24, 64, 128,     0},
        {false,  400, 1354, 24, 64, 128, -6144},
        {false,    0,  888,  0, 64, 128,     0},
        {false,    0, 1002,  0, 64, 128, -5956},
        {false,    0,  997,  0, 64, 128, -6144},
        {false,    0, 6501, 24, 64, 128,    60},
        {false,    0, 6621,  0, 64, 128,     0},
        {false,    0, 3244, 24, 64, 128,     0},
        {false,    0, 3251, 24, 64, 128,     0},
        {false,    0, 3369, 24, 64, 128,     0},
        {true,    11,  339,  8, 64, 128,  1792},
        {false,    0,   72,  8, 46, 109,  1202},
        {true,  1360, 1688,  8, 64, 128, -3072},
    };
    // clang-format on
    std::vector<uint8_t> image = built().image;
    auto player                = std::make_unique<ModulePlayer>();
    PlayerLoad(image.data(), static_cast<uint32_t>(image.size()), player.get());
    ASSERT_EQ(PlayerLoadError(), nullptr);
    const ModuleHeader& h = player->header;
    // These totals count values, not bytes, and are held against the header after the loop. The
    // two wide samples end at 339 and 1688, so count16 comes to 340 + 1689 = 2029.
    uint32_t count8 = 0, count16 = 0;
    for (int n = 0; n < 15; ++n) {
        // Failure messages count instruments from 1 while n counts from 0, so the special cases n
        // == 12 and n == 13 below are instruments 13 and 14.
        SCOPED_TRACE("instrument " + std::to_string(n + 1));
        const uint8_t* rec = h.instrumentTable[n];
        ASSERT_EQ(u32At(rec), 1u); // one sample
        for (int k = 0; k < 96; ++k)
            EXPECT_EQ(rec[4 + k], 0);
        EXPECT_EQ(u16At(rec + 100), n == 12 || n == 13 ? 0 : 65535);
        // The sample record starts 256 bytes into the instrument record. Its fields follow each
        // other without padding, so they are read by byte offset rather than through a struct.
        const uint8_t* s = rec + 256;
        const Shape& t   = table[n];
        EXPECT_EQ(u32At(s), t.loopStart);
        EXPECT_EQ(u32At(s + 4), t.end);
        // The width bit is combined with the loop bits in one byte: a wide sample with a forward
        // loop gives 4 | 8 = 12.
        EXPECT_EQ(s[8], (t.wide ? 4 : 0) | t.flags);
        EXPECT_EQ(s[9], t.volume);
        EXPECT_EQ(s[10], t.pan);
        // The word is read unsigned and turned back to signed: -6144 is stored as 59392.
        EXPECT_EQ(static_cast<int16_t>(u16At(s + 11)), t.transpose);
        EXPECT_EQ(u16At(s + 13), n); // sample of instrument n + 1 at sampleTable entry n
        // The values the loader decoded in place are the synthesiser's, end + 1 of them.
        std::vector<int16_t> expected;
        std::string error;
        // The synthesiser runs again from the parsed source and its output is compared value for
        // value, so this check relies on it giving the same result on every run.
        ASSERT_TRUE(SynthesizeSample(built().source.instruments[static_cast<size_t>(n)],
                                     built().source.tuningHz, expected, error))
            << error;
        // The sizes must agree before the loop below, which takes its bound from expected and
        // would otherwise read past the sample's data in the image.
        ASSERT_EQ(expected.size(), t.end + 1);
        const uint8_t* data = h.sampleTable[u16At(s + 13)];
        for (size_t i = 0; i < expected.size(); ++i) {
            // Wide samples take two bytes a value and the others one, so value 5 is at byte 10 or
            // at byte 5. Both are widened to int with their sign before the comparison.
            const int v = t.wide ? static_cast<int16_t>(u16At(data + 2 * i)) : static_cast<int8_t>(data[i]);
            ASSERT_EQ(v, expected[i]) << "value " << i;
        }
        (t.wide ? count16 : count8) += t.end + 1;
        // Envelopes: only 13 and 14 have them.
        const uint8_t volLast = rec[106], panLast = rec[158];
        EXPECT_EQ(volLast, n == 12 ? 2 : n == 13 ? 7 : 0);
        EXPECT_EQ(panLast, n == 13 ? 5 : 0);
        if (n == 12 || n == 13) {
            EXPECT_EQ(rec[107], 1); // sustain at point 1
        }
        // An instrument without a volume envelope still has a first point, whose second word must
        // be 64. The pan envelope is checked the same way below, with 32.
        if (volLast == 0) {
            EXPECT_EQ(u16At(rec + 110 + 2), 64);
        }
        if (panLast == 0) {
            EXPECT_EQ(u16At(rec + 162 + 2), 32);
        }
        // Four neighbouring bytes are packed into one integer so that a single comparison covers
        // them. For instrument 14 they are 0, 0, 10 and 38; 38 << 24 still fits a signed int.
        EXPECT_EQ(rec[102] | rec[103] << 8 | rec[104] << 16 | rec[105] << 24,
                  n == 13 ? (0 | 0 << 8 | 10 << 16 | 38 << 24) : 0);
    }
    EXPECT_EQ(h.instrumentTable[13][160], 0); // instrument 14's pan loop: points 0 to 2
    EXPECT_EQ(h.instrumentTable[13][161], 2);
    EXPECT_EQ(h.sampleCount8, count8);
    EXPECT_EQ(h.sampleCount16, count16);
}

TEST(SongCompiler, EveryPatternRowHoldsTheSourceCells) {
    ImageView view;
    std::string error;
    // This reads the encoded image directly, without the player's loader, so a failure here points
    // to the compiler or the reader.
    ASSERT_TRUE(ReadImage(built().image, view, error)) << error;
    ASSERT_EQ(view.patterns.size(), built().source.patterns.size());
    size_t entries = 0;
    for (size_t p = 0; p < view.patterns.size(); ++p) {
        const PatternSource& src = built().source.patterns[p];
        const ImagePattern& img  = view.patterns[p];
        ASSERT_EQ(img.rowCount, 64u) << "pattern " << p;
        for (uint32_t r = 0; r < 64; ++r) {
            // The image holds entries only for cells that are present, in rising channel order. A
            // row with cells in channels 2 and 5 must give exactly two entries, 2 first, and an
            // empty row none.
            std::vector<ImageEntry> expected;
            for (uint8_t c = 0; c < 8; ++c) {
                const SourceCell& cell = src.rows[r][c];
                if (cell.present)
                    expected.push_back(
                        ImageEntry{c, cell.note, cell.instrument, cell.volume, cell.effect, cell.param, 0});
            }
            const std::vector<ImageEntry>& got = img.rows[r];
            // Equal sizes make the shared index k valid in both lists. The loop then compares six
            // fields; the entry's head byte is left out, as the source has no counterpart for it
            // here.
            ASSERT_EQ(got.size(), expected.size()) << "pattern " << p << " row " << r;
            for (size_t k = 0; k < got.size(); ++k) {
                EXPECT_EQ(got[k].channel, expected[k].channel);
                EXPECT_EQ(got[k].note, expected[k].note) << "pattern " << p << " row " << r;
                EXPECT_EQ(got[k].instrument, expected[k].instrument);
                EXPECT_EQ(got[k].volume, expected[k].volume);
                EXPECT_EQ(got[k].effect, expected[k].effect);
                EXPECT_EQ(got[k].param, expected[k].param);
            }
            entries += got.size();
        }
    }
    EXPECT_GT(entries, 1000u); // a song, not an empty frame
}

TEST(SongCompiler, PatternBreaksStandAfterTheStatedRows) {
    ImageView view;
    std::string error;
    ASSERT_TRUE(ReadImage(built().image, view, error)) << error;
    // pattern -> the row whose pattern break (to row 0) ends it; -1 = plays all 64 rows
    const int breakAfter[16] = {59, 59, 60, -1, -1, -1, 59, 59, 32, -1, -1, -1, -1, -1, -1, -1};
    for (int p = 0; p < 16; ++p) {
        // Every matching row is collected, not just the first, so a second break in a pattern
        // fails too: pattern 8 must give exactly {32}. An entry counts only when bit 128 of its
        // head is set as well as its effect being 13.
        std::vector<int> rows;
        for (uint32_t r = 0; r < 64; ++r)
            for (const ImageEntry& e : view.patterns[static_cast<size_t>(p)].rows[r])
                if ((e.head & 128) && e.effect == 13) {
                    rows.push_back(static_cast<int>(r));
                    EXPECT_EQ(e.param, 0) << "pattern " << p;
                }
        if (breakAfter[p] < 0)
            EXPECT_TRUE(rows.empty()) << "pattern " << p;
        else
            EXPECT_EQ(rows, std::vector<int>{breakAfter[p]}) << "pattern " << p;
    }
}
