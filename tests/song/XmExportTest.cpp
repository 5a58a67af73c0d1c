// The XM export read back by a small reader: header, order list and restart position (played as a
// tracker plays them, against the player's own order sequence), every pattern's cells, the
// instruments' sample headers and the delta-coded sample data.
#include "tools/song/XmExport.h"
#include "data/SongImage.h"
#include "tools/song/ImageReader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A reader of the parts of an XM file that the export writes.
struct XmReader {
    const std::vector<uint8_t>& f;
    size_t at = 0;
    uint32_t u8() { return at < f.size() ? f[at++] : (++at, 0u); }
    uint32_t u16() {
        const uint32_t lo = u8();
        return lo | u8() << 8;
    }
    uint32_t u32() {
        const uint32_t lo = u16();
        return lo | u16() << 16;
    }
    std::string text(size_t n) {
        std::string s(f.begin() + static_cast<long>(at), f.begin() + static_cast<long>(at + n));
        at += n;
        return s;
    }
};

// The song length, restart position and order table of an export.
struct XmOrders {
    uint32_t length = 0, restart = 0;
    std::vector<uint8_t> table;
};
XmOrders readOrders(const std::vector<uint8_t>& xm) {
    XmReader r{xm};
    r.at = 60 + 4; // the preamble, then the header size
    XmOrders o;
    o.length  = r.u16();
    o.restart = r.u16();
    r.at      = 80;
    for (uint32_t i = 0; i < o.length; ++i)
        o.table.push_back(static_cast<uint8_t>(r.u8()));
    return o;
}

// The first steps patterns an XM player plays: the table, then again and again from the restart.
std::vector<uint8_t> trackerSequence(const XmOrders& o, size_t steps) {
    std::vector<uint8_t> played;
    for (uint32_t i = 0; played.size() < steps && o.length > 0; i = i + 1 < o.length ? i + 1 : o.restart)
        played.push_back(o.table[i]);
    return played;
}

// The same for the player of the show: from the first order on, past the last to the restart order.
std::vector<uint8_t> playerSequence(const ImageView& v, uint32_t first, size_t steps) {
    std::vector<uint8_t> played;
    for (uint32_t o = first < v.orderCount ? first : v.restartOrder; played.size() < steps;
         o          = o + 1 < v.orderCount ? o + 1 : v.restartOrder)
        played.push_back(v.orders[o]);
    return played;
}

ImageView builtInView() {
    ImageView view;
    std::string error;
    SongImageMake();
    EXPECT_TRUE(ReadImage(std::vector<uint8_t>(SongImage, SongImage + SongImageSize), view, error)) << error;
    return view;
}

} // namespace

TEST(XmExport, TransposesBecomeRelativeNotesAndFineTunes) {
    struct Case {
        int16_t transpose;
        int relative, fine;
    };
    const Case cases[] = {{0, 0, 0},    {-6144, -24, 0}, {-5956, -23, -34}, {60, 0, 30},
                          {1792, 7, 0}, {1202, 5, -39},  {-3072, -12, 0}};
    for (const Case& c : cases) {
        int8_t relative = 0, fine = 0;
        XmPitchOf(c.transpose, relative, fine);
        EXPECT_EQ(relative, c.relative) << c.transpose;
        EXPECT_EQ(fine, c.fine) << c.transpose;
        EXPECT_EQ(relative * 256 + fine * 2, c.transpose); // nothing lost but an odd 1/256
    }
}

TEST(XmExport, TheExportReadsBackAsTheSong) {
    const ImageView view          = builtInView();
    const std::vector<uint8_t> xm = ExportXm(view);
    XmReader r{xm};
    ASSERT_EQ(r.text(17), "Extended Module: ");
    EXPECT_EQ(r.text(20).substr(0, 4), "qelv");
    EXPECT_EQ(r.u8(), 0x1Au);
    r.text(20);
    EXPECT_EQ(r.u16(), 0x0104u);
    const size_t headerStart  = r.at;
    const uint32_t headerSize = r.u32();
    // The show starts at order 1: the list starts there, and order 0, heard only when the song
    // wraps, follows order 16 before the restart leads back to the show's start.
    EXPECT_EQ(r.u16(), 17u); // song length
    EXPECT_EQ(r.u16(), 0u);  // restart
    EXPECT_EQ(r.u16(), 8u);  // channels
    const uint32_t patterns = r.u16(), instruments = r.u16();
    EXPECT_EQ(patterns, 16u);
    EXPECT_EQ(instruments, 15u);
    EXPECT_EQ(r.u16(), 1u);   // linear frequencies
    EXPECT_EQ(r.u16(), 6u);   // speed
    EXPECT_EQ(r.u16(), 122u); // tempo
    const uint8_t orders[17] = {10, 3, 4, 3, 5, 7, 8, 6, 1, 0, 2, 11, 12, 11, 13, 14, 9};
    for (int o = 0; o < 17; ++o)
        EXPECT_EQ(r.u8(), orders[o]);
    r.at = headerStart + headerSize;

    size_t notes = 0;
    for (uint32_t p = 0; p < patterns; ++p) {
        SCOPED_TRACE("pattern " + std::to_string(p));
        ASSERT_EQ(r.u32(), 9u);
        EXPECT_EQ(r.u8(), 0u);
        const uint32_t rows = r.u16();
        ASSERT_EQ(rows, 64u);
        const uint32_t packed = r.u16();
        const size_t end      = r.at + packed;
        for (uint32_t row = 0; row < rows; ++row) {
            for (uint8_t ch = 0; ch < 8; ++ch) {
                XmCell got;
                const uint32_t flags = r.u8();
                ASSERT_TRUE(flags & 0x80);
                if (flags & 1)
                    got.note = static_cast<uint8_t>(r.u8());
                if (flags & 2)
                    got.instrument = static_cast<uint8_t>(r.u8());
                if (flags & 4)
                    got.volume = static_cast<uint8_t>(r.u8());
                if (flags & 8)
                    got.effect = static_cast<uint8_t>(r.u8());
                if (flags & 16)
                    got.param = static_cast<uint8_t>(r.u8());
                ImageEntry source;
                for (const ImageEntry& e : view.patterns[p].rows[row])
                    if (e.channel == ch)
                        source = e;
                // The cell as a tracker has it: the extended group back as E x y.
                XmCell want{source.note, source.instrument, source.volume, 0, 0};
                if (source.head & 128) {
                    want.effect = source.effect >= 36 ? 14 : source.effect;
                    want.param  = source.effect >= 36
                                      ? static_cast<uint8_t>((source.effect - 36) << 4 | source.param)
                                      : source.param;
                }
                EXPECT_EQ(got.note, want.note) << "row " << row << " channel " << int(ch);
                EXPECT_EQ(got.instrument, want.instrument) << "row " << row;
                EXPECT_EQ(got.volume, want.volume) << "row " << row;
                EXPECT_EQ(got.effect, want.effect) << "row " << row;
                EXPECT_EQ(got.param, want.param) << "row " << row;
                notes += got.note != 0;
            }
        }
        ASSERT_EQ(r.at, end);
    }
    EXPECT_GT(notes, 500u);

    for (uint32_t n = 0; n < instruments; ++n) {
        SCOPED_TRACE("instrument " + std::to_string(n + 1));
        const ImageInstrument& ins = view.instruments[n];
        const size_t start         = r.at;
        const uint32_t size        = r.u32();
        r.text(22);
        r.u8();
        ASSERT_EQ(r.u16(), 1u);
        EXPECT_EQ(r.u32(), 40u);
        r.at += 96;
        // Volume envelope: points as (position, value), positions the running sum of the ticks.
        uint32_t position = 0;
        for (uint32_t p = 0; p <= ins.volumeEnvelope.last && ins.volumeEnvelope.last; ++p) {
            EXPECT_EQ(r.u16(), position);
            EXPECT_EQ(r.u16(), ins.volumeEnvelope.values[p]);
            position += ins.volumeEnvelope.ticks[p];
        }
        r.at = start + 4 + 22 + 1 + 2 + 4 + 96 + 96;
        EXPECT_EQ(r.u8(), ins.volumeEnvelope.last ? ins.volumeEnvelope.last + 1u : 0u);
        EXPECT_EQ(r.u8(), ins.panEnvelope.last ? ins.panEnvelope.last + 1u : 0u);
        r.at += 6;
        EXPECT_EQ(r.u8(), ins.volumeEnvelope.last ? 3u : 0u); // on, with its sustain
        EXPECT_EQ(r.u8(), ins.panEnvelope.last ? 5u : 0u);    // on, looping
        EXPECT_EQ(r.u8(), ins.autoVibType);
        EXPECT_EQ(r.u8(), ins.autoVibSweep);
        EXPECT_EQ(r.u8(), ins.autoVibDepth);
        EXPECT_EQ(r.u8(), ins.autoVibRate);
        EXPECT_EQ(r.u16(), ins.fadeout);
        r.at = start + size;

        const ImageSample& s = ins.samples[0];
        const bool wide      = (s.flags & 4) != 0;
        const uint32_t k     = wide ? 2 : 1;
        EXPECT_EQ(r.u32(), s.values.size() * k);
        const uint32_t loopStart = r.u32(), loopLength = r.u32();
        EXPECT_EQ(r.u8(), s.defaultVolume);
        const int fine      = static_cast<int8_t>(r.u8());
        const uint32_t type = r.u8();
        EXPECT_EQ(r.u8(), s.defaultPan);
        const int relative = static_cast<int8_t>(r.u8());
        r.u8();
        r.text(22);
        EXPECT_EQ(relative * 256 + fine * 2, s.transpose & ~1);
        EXPECT_EQ(type & 16, wide ? 16u : 0u);
        EXPECT_EQ(type & 3, (s.flags & 16) ? 2u : (s.flags & 8) ? 1u : 0u);
        if (s.flags & 24) {
            EXPECT_EQ(loopStart, s.loopStart * k);
            EXPECT_EQ(loopLength, (s.end - s.loopStart) * k);
        }
        int32_t value = 0;
        for (size_t i = 0; i < s.values.size(); ++i) {
            value = wide ? static_cast<int16_t>(value + r.u16()) : static_cast<int8_t>(value + r.u8());
            ASSERT_EQ(value, s.values[i]) << "value " << i;
        }
    }
    EXPECT_EQ(r.at, xm.size());
}

// A tracker plays the export's orders as the show's player plays the song from its first order:
// the built-in song, and order lists whose restart lies before, at and after the first order.
TEST(XmExport, TheOrderListPlaysAsThePlayerFromTheFirstOrder) {
    struct Case {
        const char* name;
        uint32_t orderCount, restart, first;
        uint32_t length, xmRestart; // of the export
    };
    const Case cases[] = {
        {"the show's own shape", 17, 0, 1, 17, 0},     // order 0 follows the last, then back to 1
        {"restart after the first", 6, 3, 1, 5, 2},    // order 0 is never heard: left out
        {"restart at the first", 6, 1, 1, 5, 0},       // order 0 is never heard: left out
        {"restart before the first", 6, 1, 4, 5, 0},   // 4 5, then 1 2 3 and back to 4
        {"from order 0", 6, 2, 0, 6, 2},               // the list as it stands
        {"a first order past the end", 3, 1, 7, 2, 0}, // the player starts at the restart order
        {"one order", 1, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageView view;
        view.orderCount   = c.orderCount;
        view.restartOrder = c.restart;
        view.speed        = 6;
        view.tempo        = 125;
        for (uint32_t o = 0; o < c.orderCount; ++o)
            view.orders[o] = static_cast<uint8_t>(100 + o); // a pattern number that names its order
        const XmOrders xm = readOrders(ExportXm(view, c.first));
        EXPECT_EQ(xm.length, c.length);
        EXPECT_EQ(xm.restart, c.xmRestart);
        const size_t steps = 4 * c.orderCount;
        EXPECT_EQ(trackerSequence(xm, steps), playerSequence(view, c.first, steps));
    }

    const ImageView song = builtInView();
    const XmOrders xm    = readOrders(ExportXm(song));
    ASSERT_EQ(xm.length, song.orderCount);
    EXPECT_EQ(xm.table[0], song.orders[ShowFirstOrder]);
    EXPECT_EQ(trackerSequence(xm, 60), playerSequence(song, ShowFirstOrder, 60));
}
