// Writes the XM file: the 80-byte preamble and header with the order table, each pattern packed
// (a flag byte per cell naming the fields that follow), then each instrument's header, sample
// headers and delta-coded sample data.
#include "tools/song/XmExport.h"

#include "music/ModuleFormat.h"
#include "tools/common/LittleEndian.h"

#include <algorithm>
#include <cstdio>

namespace {

// An envelope's points as XM stores them: 12 pairs (tick position from the start, value).
void writeEnvelope(ByteWriter& w, const ImageEnvelope& env) {
    uint32_t position = 0;
    for (uint32_t p = 0; p < 12; ++p) {
        const bool used = env.last > 0 && p <= env.last;
        w.u16(used ? position : 0);
        w.u16(used ? env.values[p] : 0);
        if (used)
            position += env.ticks[p];
    }
}

// The orders as the player meets them from firstOrder: on to the last, then from the restart order,
// each written once; the restart position is where the sequence meets an order already written.
// Orders the player never reaches from firstOrder are left out.
struct XmOrderList {
    std::vector<uint32_t> orders; // indices into the image's order list
    uint32_t restart = 0;         // index into orders
};
XmOrderList playedOrders(const ImageView& v, uint32_t firstOrder) {
    XmOrderList list;
    const uint32_t count = std::min<uint32_t>(v.orderCount, 256);
    if (count == 0)
        return list;
    std::vector<int32_t> written(count, -1); // position in list.orders, or -1
    uint32_t o = firstOrder < count ? firstOrder : v.restartOrder;
    while (o < count && written[o] < 0) {
        written[o] = static_cast<int32_t>(list.orders.size());
        list.orders.push_back(o);
        o = o + 1 < count ? o + 1 : v.restartOrder;
    }
    list.restart = o < count ? static_cast<uint32_t>(written[o]) : 0;
    return list;
}

uint8_t envelopeType(const ImageEnvelope& env) {
    if (env.last == 0)
        return 0;
    uint8_t type = 1; // on
    if (env.sustain != 255 && env.sustain <= env.last)
        type |= 2; // sustain
    if (env.loopEnd != 255 && env.loopEnd <= env.last)
        type |= 4; // loop
    return type;
}

} // namespace

XmCell XmCellOf(const ImageEntry& e) {
    XmCell c;
    c.note       = e.note;
    c.instrument = e.instrument;
    c.volume     = e.volume;
    if (e.head & EntryHasEffect) {
        if (e.effect >= 36 && e.effect < 52) { // the extended group
            c.effect = 14;
            c.param  = static_cast<uint8_t>((e.effect - 36) << 4 | (e.param & 15));
        } else if (e.effect < 36) {
            c.effect = e.effect;
            c.param  = e.param;
        }
    }
    return c;
}

void XmPitchOf(int16_t transpose, int8_t& relativeNote, int8_t& fineTune) {
    const int semitones = (transpose >= 0 ? transpose + 128 : transpose - 127) / 256; // nearest
    relativeNote        = static_cast<int8_t>(semitones);
    fineTune            = static_cast<int8_t>((transpose - semitones * 256) / 2);
}

std::vector<uint8_t> ExportXm(const ImageView& v, uint32_t firstOrder) {
    const XmOrderList list = playedOrders(v, firstOrder);
    ByteWriter w;
    w.text("Extended Module: ", 17);
    w.text("qelv", 20);
    w.u8(0x1A);
    w.text("qelv-song", 20);
    w.u16(0x0104);
    w.u32(276); // header size, counted from this field
    w.u16(static_cast<uint32_t>(list.orders.size()));
    w.u16(list.restart);
    w.u16(v.channelCount);
    w.u16(v.patternCount);
    w.u16(v.instrumentCount);
    w.u16(1); // linear frequency table
    w.u16(v.speed);
    w.u16(v.tempo);
    for (uint32_t o = 0; o < 256; ++o)
        w.u8(o < list.orders.size() ? v.orders[list.orders[o]] : 0);

    for (const ImagePattern& p : v.patterns) {
        w.u32(9);
        w.u8(0);
        w.u16(p.rowCount);
        const size_t sizeAt = w.out.size();
        w.u16(0);
        const size_t dataStart = w.out.size();
        for (const std::vector<ImageEntry>& row : p.rows) {
            for (uint32_t ch = 0; ch < v.channelCount; ++ch) {
                XmCell c;
                for (const ImageEntry& e : row)
                    if (e.channel == ch)
                        c = XmCellOf(e);
                const uint8_t flags =
                    static_cast<uint8_t>(0x80 | (c.note ? 1 : 0) | (c.instrument ? 2 : 0) |
                                         (c.volume ? 4 : 0) | (c.effect ? 8 : 0) | (c.param ? 16 : 0));
                w.u8(flags);
                if (c.note)
                    w.u8(c.note);
                if (c.instrument)
                    w.u8(c.instrument);
                if (c.volume)
                    w.u8(c.volume);
                if (c.effect)
                    w.u8(c.effect);
                if (c.param)
                    w.u8(c.param);
            }
        }
        w.put16(sizeAt, static_cast<uint32_t>(w.out.size() - dataStart));
    }

    for (size_t i = 0; i < v.instruments.size(); ++i) {
        const ImageInstrument& ins = v.instruments[i];
        const size_t start         = w.out.size();
        w.u32(ins.samples.empty() ? 29 : 263);
        char name[48];
        std::snprintf(name, sizeof name, "qelv %02zu", i + 1);
        w.text(name, 22);
        w.u8(0);
        w.u16(static_cast<uint32_t>(ins.samples.size()));
        if (ins.samples.empty())
            continue;
        w.u32(40); // sample header size
        for (uint8_t s : ins.noteSample)
            w.u8(s);
        writeEnvelope(w, ins.volumeEnvelope);
        writeEnvelope(w, ins.panEnvelope);
        w.u8(ins.volumeEnvelope.last ? ins.volumeEnvelope.last + 1u : 0u);
        w.u8(ins.panEnvelope.last ? ins.panEnvelope.last + 1u : 0u);
        w.u8(ins.volumeEnvelope.sustain == 255 ? 0 : ins.volumeEnvelope.sustain);
        w.u8(ins.volumeEnvelope.loopStart);
        w.u8(ins.volumeEnvelope.loopEnd == 255 ? 0 : ins.volumeEnvelope.loopEnd);
        w.u8(ins.panEnvelope.sustain == 255 ? 0 : ins.panEnvelope.sustain);
        w.u8(ins.panEnvelope.loopStart);
        w.u8(ins.panEnvelope.loopEnd == 255 ? 0 : ins.panEnvelope.loopEnd);
        w.u8(envelopeType(ins.volumeEnvelope));
        w.u8(envelopeType(ins.panEnvelope));
        w.u8(ins.autoVibType);
        w.u8(ins.autoVibSweep);
        w.u8(ins.autoVibDepth);
        w.u8(ins.autoVibRate);
        w.u16(ins.fadeout);
        w.out.resize(start + 263, 0); // reserved bytes up to the header's size
        for (const ImageSample& s : ins.samples) {
            const bool wide       = (s.flags & SampleFlagWide) != 0;
            const bool pingPong   = (s.flags & SampleFlagPingPong) != 0;
            const bool loop       = pingPong || (s.flags & SampleFlagLooped) != 0;
            const uint32_t k      = wide ? 2 : 1;
            const uint32_t length = static_cast<uint32_t>(s.values.size());
            w.u32(length * k);
            w.u32(loop ? s.loopStart * k : 0);
            w.u32(loop ? (s.end - s.loopStart) * k : 0);
            w.u8(s.defaultVolume);
            int8_t relativeNote = 0, fineTune = 0;
            XmPitchOf(s.transpose, relativeNote, fineTune);
            w.u8(static_cast<uint8_t>(fineTune));
            w.u8((pingPong ? 2u : loop ? 1u : 0u) | (wide ? 16u : 0u));
            w.u8(s.defaultPan);
            w.u8(static_cast<uint8_t>(relativeNote));
            w.u8(0);
            w.text("", 22);
        }
        for (const ImageSample& s : ins.samples) { // values as differences from the previous one
            int32_t previous = 0;
            for (int16_t value : s.values) {
                const int32_t d = value - previous;
                previous        = value;
                if (s.flags & SampleFlagWide)
                    w.u16(static_cast<uint32_t>(d) & 0xFFFF);
                else
                    w.u8(static_cast<uint32_t>(d) & 0xFF);
            }
        }
    }
    return w.out;
}
