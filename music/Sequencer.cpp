// PlayerTick walks rows and orders and applies each row's packed entries through TriggerNote and the
// command table; every tick it runs the channels' tick handlers and UpdateChannel.
#include "music/Sequencer.h"

#include "music/ChannelUpdate.h"
#include "music/Effects.h"
#include "music/ModuleFormat.h"
#include "music/ModulePlayer.h"
#include "music/Pitch.h"

namespace {

// Steps over one whole row, its zero byte included.
const uint8_t* skipRow(const uint8_t* row) {
    while (*row != 0)
        row += 1 + EntryBytes(*row);
    return row + 1;
}

// Goes to nextOrder at nextRow: the order past the last wraps to restartOrder, and a row at or beyond
// the pattern's row count starts the order at its last row.
void changeOrder(ModulePlayer& p) {
    uint32_t o = static_cast<uint32_t>(p.nextOrder);
    if (o >= p.header.orderCount)
        o = p.header.restartOrder;
    const uint8_t* pattern = p.header.patternTable[p.header.orders[o]];
    const uint32_t rows    = ReadU32(pattern);
    uint32_t startRow      = p.nextRow;
    if (startRow >= rows)
        startRow = rows - 1;
    p.order       = o;
    p.row         = startRow;
    p.nextOrder   = -1;
    p.patternRows = rows;
    p.rowData     = pattern + 4;
    for (uint32_t skip = startRow; skip > 0; --skip)
        p.rowData = skipRow(p.rowData);
    p.nextRow = 0;
}

// Reads the row at rowData: every channel below channelCount takes its entry, if it has one.
void readRow(ModulePlayer& p) {
    const uint8_t* data = p.rowData;
    for (uint32_t ch = 0; ch < p.header.channelCount; ++ch) {
        Channel& c         = p.channels[ch];
        p.entryNote        = 0;
        p.entryInstrument  = 0;
        p.entryVolume      = 0;
        p.entryEffect      = 0;
        p.entryParam       = 0;
        c.effect           = EffectNone;
        const uint8_t head = *data;
        if (head == 0 || (head & EntryChannelMask) != ch)
            continue;
        ++data;
        if (head & EntryHasNote) {
            p.entryNote       = data[0];
            p.entryInstrument = data[1];
            data += 2;
        }
        if (head & EntryHasVolume)
            p.entryVolume = *data++;
        if (head & EntryHasEffect) {
            p.entryEffect = data[0];
            p.entryParam  = data[1];
            data += 2;
        }
        p.delayedTrigger = 0;
        TriggerNote(p, c);
        c.volumeCommand = static_cast<uint8_t>(p.entryVolume >> 4);
        p.entryVolume   = static_cast<uint8_t>(p.entryVolume & 15);
        VolumeCommands[c.volumeCommand].row(p, c);
        if (p.entryEffect < EffectSlots) {
            c.effect = p.entryEffect;
            EffectCommands[c.effect].row(p, c);
        }
    }
    p.rowData = data + 1; // the row's zero byte
}

} // namespace

void PlayerTick(ModulePlayer& p) {
    const uint32_t channelCount = p.header.channelCount;
    p.firstTick                 = 0;
    for (uint32_t ch = 0; ch < channelCount; ++ch) {
        Channel& c   = p.channels[ch];
        c.tickVolume = c.volume;
        c.tickPan    = c.pan;
        c.tickPeriod = c.period;
    }
    p.tick = static_cast<uint8_t>(p.tick + 1);
    if (p.tick == p.speed) {
        p.tick                      = 0;
        p.firstTick                 = 1;
        const uint32_t nextRowIndex = p.row + 1;
        if (p.nextOrder == -1 && nextRowIndex < p.patternRows) {
            p.row = nextRowIndex;
        } else {
            if (p.nextOrder == -1) {
                p.nextOrder = static_cast<int32_t>(p.order + 1);
                p.nextRow   = 0;
            }
            if (LoadLoopOrder(p) != 0) {
                // Held in one order: back to its first row, wherever the song would go.
                p.nextOrder = static_cast<int32_t>(p.order);
                p.nextRow   = 0;
            }
            changeOrder(p);
        }
        // Order and row are final: publish them together, then read the row.
        PublishPosition(p);
        readRow(p);
    }
    for (uint32_t ch = 0; ch < channelCount; ++ch) {
        Channel& c = p.channels[ch];
        VolumeCommands[c.volumeCommand & 15].tick(p, c);
        if (c.effect < EffectSlots)
            EffectCommands[c.effect].tick(p, c);
        UpdateChannel(p, c);
    }
}

void TriggerNote(ModulePlayer& p, Channel& c) {
    p.portaNote = 0;
    p.keyOff    = 0;
    if (p.entryEffect == 3 || p.entryEffect == 5 || p.entryVolume >= 240)
        p.portaNote = 1;
    if (p.entryNote == NoteKeyOff || (p.entryEffect == 20 && p.entryParam == 0)) {
        p.keyOff = 1;
        c.keyOn  = 0;
        if (p.entryNote == NoteKeyOff)
            p.entryNote = 0;
    }
    if (p.entryInstrument != 0 && p.entryInstrument <= p.header.instrumentCount)
        c.instrument = p.entryInstrument;
    if (c.instrument == 0)
        return;

    if (p.entryNote != 0) {
        if (p.entryInstrument != 0)
            c.keyOn = 1;
        c.lastNote = p.entryNote;
        if (p.entryEffect == 49 && p.entryParam != 0)
            return; // the note delay's tick handler starts it
        if (p.portaNote) {
            c.portaTarget = NotePeriod(p.entryNote, c.transpose);
        } else {
            const auto* r =
                reinterpret_cast<const InstrumentRecord*>(p.header.instrumentTable[c.instrument - 1]);
            const uint32_t s = r->noteSample[(p.entryNote - 1) % 96];
            if (s >= r->sampleCount)
                return;
            const SampleHeader& h = InstrumentSamples(r)[s];
            c.active              = 1;
            c.sampleData          = p.header.sampleTable[h.dataIndex];
            c.boundBehind         = static_cast<int32_t>(h.loopStart);
            c.boundAhead          = static_cast<int32_t>(h.end);
            // The note starts moving forward: the backwards bit is the mixer's, whatever the file holds.
            c.sampleFlags = static_cast<uint8_t>(h.sampleFlags & ~SampleFlagBackwards);
            if (p.entryInstrument != 0) {
                c.instrumentRec = r;
                c.defaultVolume = h.defaultVolume;
                c.defaultPan    = h.defaultPan;
            }
            c.transpose   = h.transpose;
            c.period      = NotePeriod(p.entryNote, c.transpose);
            c.tickPeriod  = c.period;
            c.portaTarget = c.period;
            c.restartPos  = 0;
            if (p.entryEffect == 9) {
                if (p.entryParam != 0)
                    c.offsetParam = p.entryParam;
                c.restartPos = c.offsetParam * 256;
            }
            c.vibratoPos  = 0;
            c.arpIndex    = 0;
            c.retrigCount = 0;
        }
    }

    if (c.keyOn && p.entryInstrument != 0) {
        if (p.delayedTrigger != 1) {
            c.volume = c.tickVolume = c.defaultVolume;
            if (!(p.header.flags & ModuleFlagKeepChannelPan))
                c.pan = c.tickPan = c.defaultPan;
        }
        c.fadeVolume   = 32768;
        c.autoVibPos   = 0;
        c.autoVibCount = 0;
        c.volEnvPoint  = 0;
        c.volEnvTick   = 0;
        c.panEnvPoint  = 0;
        c.panEnvTick   = 0;
    }

    if (p.keyOff && p.entryInstrument == 0 && c.instrumentRec != nullptr && c.instrumentRec->volEnvLast == 0)
        c.fadeVolume = 0;
}
