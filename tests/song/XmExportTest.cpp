// The XM export read back by a small reader: header, order table, every pattern's cells, the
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

ImageView builtInView() {
    ImageView view;
    std::string error;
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
    EXPECT_EQ(r.u16(), 17u); // song length
    EXPECT_EQ(r.u16(), 0u);  // restart
    EXPECT_EQ(r.u16(), 8u);  // channels
    const uint32_t patterns = r.u16(), instruments = r.u16();
    EXPECT_EQ(patterns, 16u);
    EXPECT_EQ(instruments, 15u);
    EXPECT_EQ(r.u16(), 1u);   // linear frequencies
    EXPECT_EQ(r.u16(), 6u);   // speed
    EXPECT_EQ(r.u16(), 122u); // tempo
    const uint8_t orders[17] = {9, 10, 3, 4, 3, 5, 7, 8, 6, 1, 0, 2, 11, 12, 11, 13, 14};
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
