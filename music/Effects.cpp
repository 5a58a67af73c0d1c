// The effect and volume-column handlers and their table. x and y are the high and low nibbles of
// the parameter; memories are written only when the new value is nonzero; "not on the first tick"
// means the handler acts on ticks 1..speed-1 of the row.
#include "music/Effects.h"

#include "music/FloorDiv.h"
#include "music/ModuleFormat.h"
#include "music/ModulePlayer.h"
#include "music/Pitch.h"
#include "music/Sequencer.h"

#include <algorithm>

namespace {

uint8_t highNibble(uint8_t v) {
    return static_cast<uint8_t>(v >> 4);
}
uint8_t lowNibble(uint8_t v) {
    return static_cast<uint8_t>(v & 15);
}

void setVolume(Channel& c, int32_t v) {
    c.volume = c.tickVolume = static_cast<uint8_t>(std::clamp(v, 0, 64));
}
void setPan(Channel& c, int32_t pan) {
    c.pan = c.tickPan = static_cast<uint8_t>(std::clamp(pan, 0, 255));
}
void setPeriod(Channel& c, int32_t period) {
    c.period = c.tickPeriod = period;
}

void nothing(ModulePlayer&, Channel&) {}

// 0 arpeggio
void arpeggioRow(ModulePlayer& p, Channel& c) {
    if (p.entryParam == 0) {
        c.effect = EffectNone;
        return;
    }
    c.arpSemitones[0] = 0;
    c.arpSemitones[1] = highNibble(p.entryParam);
    c.arpSemitones[2] = lowNibble(p.entryParam);
}
void arpeggioTick(ModulePlayer& p, Channel& c) {
    c.tickPeriod = ClampPeriod(p, c.tickPeriod - 256 * c.arpSemitones[c.arpIndex % 3]);
    c.arpIndex   = static_cast<uint8_t>((c.arpIndex + 1) % 3);
}

// 1, 2 portamento up and down
void portaUpRow(ModulePlayer& p, Channel& c) {
    if (p.entryParam)
        c.portaUpSpeed = 16 * p.entryParam;
}
void portaUpTick(ModulePlayer& p, Channel& c) {
    if (!p.firstTick)
        setPeriod(c, ClampPeriod(p, c.period - c.portaUpSpeed));
}
void portaDownRow(ModulePlayer& p, Channel& c) {
    if (p.entryParam)
        c.portaDownSpeed = 16 * p.entryParam;
}
void portaDownTick(ModulePlayer& p, Channel& c) {
    if (!p.firstTick)
        setPeriod(c, ClampPeriod(p, c.period + c.portaDownSpeed));
}

// 3 tone portamento (the entry's note only set portaTarget, in TriggerNote)
void tonePortaRow(ModulePlayer& p, Channel& c) {
    if (p.entryParam)
        c.portaSpeed = 16 * p.entryParam;
}
void tonePortaTick(ModulePlayer& p, Channel& c) {
    if (p.firstTick)
        return;
    if (c.period < c.portaTarget)
        c.period = std::min(c.period + c.portaSpeed, c.portaTarget);
    else if (c.period > c.portaTarget)
        c.period = std::max(c.period - c.portaSpeed, c.portaTarget);
    c.tickPeriod = c.period;
}

// 4 vibrato: the sine page, depth / 8 period units per wave unit
void vibratoRow(ModulePlayer& p, Channel& c) {
    if (lowNibble(p.entryParam))
        c.vibratoDepth = static_cast<uint8_t>(4 * lowNibble(p.entryParam));
    if (highNibble(p.entryParam))
        c.vibratoSpeed = static_cast<uint8_t>(4 * highNibble(p.entryParam));
}
void vibratoTick(ModulePlayer& p, Channel& c) {
    c.tickPeriod = ClampPeriod(p, c.tickPeriod + FloorDiv(p.waveTable[0][c.vibratoPos] * c.vibratoDepth, 8));
    if (!p.firstTick)
        c.vibratoPos = static_cast<uint8_t>(c.vibratoPos + c.vibratoSpeed / 2);
}

// 10 volume slide: x up, else y down
void volumeSlideRow(ModulePlayer& p, Channel& c) {
    if (p.entryParam)
        c.volSlideParam = p.entryParam;
}
void volumeSlideTick(ModulePlayer& p, Channel& c) {
    if (p.firstTick)
        return;
    if (highNibble(c.volSlideParam))
        setVolume(c, c.volume + highNibble(c.volSlideParam));
    else
        setVolume(c, c.volume - lowNibble(c.volSlideParam));
}

// 5, 6 tone portamento or vibrato, each with the volume slide
void tonePortaSlideTick(ModulePlayer& p, Channel& c) {
    tonePortaTick(p, c);
    volumeSlideTick(p, c);
}
void vibratoSlideTick(ModulePlayer& p, Channel& c) {
    vibratoTick(p, c);
    volumeSlideTick(p, c);
}

// 8 set panning, 12 set volume
void setPanRow(ModulePlayer& p, Channel& c) {
    setPan(c, p.entryParam);
}
void setVolumeRow(ModulePlayer& p, Channel& c) {
    setVolume(c, std::min<int32_t>(p.entryParam, 64));
}

// 13 pattern break: the next order, at the row the parameter names as two decimal digits
void patternBreakRow(ModulePlayer& p, Channel&) {
    if (p.nextOrder == -1)
        p.nextOrder = static_cast<int32_t>(p.order + 1);
    p.nextRow = 10u * highNibble(p.entryParam) + lowNibble(p.entryParam);
}

// 15 set speed (1..31) or tempo (32..255)
void speedTempoRow(ModulePlayer& p, Channel&) {
    if (p.entryParam >= 32)
        p.tempo = p.entryParam;
    else if (p.entryParam != 0)
        p.speed = p.entryParam;
}

// 27 multi retrigger: restart every interval + 1 ticks, changing the volume by the code
void retrigRow(ModulePlayer& p, Channel& c) {
    if (p.entryParam == 0)
        return;
    c.retrigInterval = lowNibble(p.entryParam);
    c.retrigVolume   = highNibble(p.entryParam);
    c.retrigCount    = 0;
}
void retrigTick(ModulePlayer&, Channel& c) {
    const uint8_t count = c.retrigCount;
    c.retrigCount       = static_cast<uint8_t>(count + 1);
    if (count == c.retrigInterval) {
        c.retrigCount = 0;
        c.restartPos  = 0;
        setVolume(c, RetrigVolume(c.volume, c.retrigVolume));
    }
}

// 37, 38 fine portamento, once on the row
void finePortaUpRow(ModulePlayer& p, Channel& c) {
    if (p.entryParam)
        c.finePortaUpParam = p.entryParam;
    setPeriod(c, ClampPeriod(p, c.period - 16 * c.finePortaUpParam));
}
void finePortaDownRow(ModulePlayer& p, Channel& c) {
    if (p.entryParam)
        c.finePortaDownParam = p.entryParam;
    setPeriod(c, ClampPeriod(p, c.period + 16 * c.finePortaDownParam));
}

// 46, 47 fine volume slide, once on the row
void fineVolumeUpRow(ModulePlayer& p, Channel& c) {
    if (p.entryParam)
        c.fineVolUpParam = p.entryParam;
    setVolume(c, c.volume + c.fineVolUpParam);
}
void fineVolumeDownRow(ModulePlayer& p, Channel& c) {
    if (p.entryParam)
        c.fineVolDownParam = p.entryParam;
    setVolume(c, c.volume - c.fineVolDownParam);
}

// 48 note cut, 49 note delay: act on tick tickParam of the row
void tickParamRow(ModulePlayer& p, Channel& c) {
    c.tickParam = p.entryParam;
}
void noteCutTick(ModulePlayer& p, Channel& c) {
    if (!p.firstTick && p.tick == c.tickParam)
        setVolume(c, 0);
}
void noteDelayTick(ModulePlayer& p, Channel& c) {
    if (p.firstTick || p.tick != c.tickParam)
        return;
    p.delayedTrigger  = 1;
    p.entryNote       = c.lastNote;
    p.entryInstrument = c.instrument;
    p.entryEffect     = EffectNone;
    p.entryVolume     = 0;
    TriggerNote(p, c);
}

// Volume column; entryVolume holds the low nibble y.
void volumeSetRow(ModulePlayer& p, Channel& c) {
    setVolume(c, 16 * (c.volumeCommand - 1) + p.entryVolume);
}
void volumeFullRow(ModulePlayer&, Channel& c) {
    setVolume(c, 64);
}
void volumeColumnParamRow(ModulePlayer& p, Channel& c) {
    c.volColumnParam = p.entryVolume;
}
// The column's slides, Sign -1 down (or left) and +1 up (or right): by volColumnParam on the ticks
// after the first, or once by y on the row.
template <int Sign> void volumeSlideColumnTick(ModulePlayer& p, Channel& c) {
    if (!p.firstTick)
        setVolume(c, c.volume + Sign * c.volColumnParam);
}
template <int Sign> void fineVolumeColumnRow(ModulePlayer& p, Channel& c) {
    setVolume(c, c.volume + Sign * p.entryVolume);
}
template <int Sign> void panSlideColumnTick(ModulePlayer& p, Channel& c) {
    if (!p.firstTick)
        setPan(c, c.pan + Sign * c.volColumnParam);
}
void vibratoSpeedColumnRow(ModulePlayer& p, Channel& c) {
    if (p.entryVolume)
        c.vibratoSpeed = static_cast<uint8_t>(4 * p.entryVolume);
}
void panColumnRow(ModulePlayer& p, Channel& c) {
    setPan(c, 17 * p.entryVolume);
}

} // namespace

int32_t RetrigVolume(int32_t v, uint8_t code) {
    switch (code & 15) {
    case 1:
        v -= 1;
        break;
    case 2:
        v -= 2;
        break;
    case 3:
        v -= 4;
        break;
    case 4:
        v -= 8;
        break;
    case 5:
        v -= 16;
        break;
    case 6:
        v = (v + v / 4) / 2;
        break;
    case 7:
        v = v / 2;
        break;
    case 9:
        v += 1;
        break;
    case 10:
        v += 2;
        break;
    case 11:
        v += 4;
        break;
    case 12:
        v += 8;
        break;
    case 13:
        v += 16;
        break;
    case 14:
        v = v + v / 2;
        break;
    case 15:
        v = 2 * v;
        break;
    default:
        break; // 0 and 8 leave the volume as it is
    }
    return std::clamp(v, 0, 64);
}

// clang-format off
const CommandPair EffectCommands[52] = {
    /*  0 arpeggio               */ {arpeggioRow,       arpeggioTick},
    /*  1 portamento up          */ {portaUpRow,        portaUpTick},
    /*  2 portamento down        */ {portaDownRow,      portaDownTick},
    /*  3 tone portamento        */ {tonePortaRow,      tonePortaTick},
    /*  4 vibrato                */ {vibratoRow,        vibratoTick},
    /*  5 tone porta + vol slide */ {volumeSlideRow,    tonePortaSlideTick},
    /*  6 vibrato + vol slide    */ {volumeSlideRow,    vibratoSlideTick},
    /*  7                        */ {nothing,           nothing},
    /*  8 set panning            */ {setPanRow,         nothing},
    /*  9 sample offset          */ {nothing,           nothing},
    /* 10 volume slide           */ {volumeSlideRow,    volumeSlideTick},
    /* 11                        */ {nothing,           nothing},
    /* 12 set volume             */ {setVolumeRow,      nothing},
    /* 13 pattern break          */ {patternBreakRow,   nothing},
    /* 14                        */ {nothing,           nothing},
    /* 15 set speed or tempo     */ {speedTempoRow,     nothing},
    /* 16                        */ {nothing,           nothing},
    /* 17                        */ {nothing,           nothing},
    /* 18                        */ {nothing,           nothing},
    /* 19                        */ {nothing,           nothing},
    /* 20 key off                */ {nothing,           nothing},
    /* 21                        */ {nothing,           nothing},
    /* 22                        */ {nothing,           nothing},
    /* 23                        */ {nothing,           nothing},
    /* 24                        */ {nothing,           nothing},
    /* 25                        */ {nothing,           nothing},
    /* 26                        */ {nothing,           nothing},
    /* 27 multi retrigger        */ {retrigRow,         retrigTick},
    /* 28                        */ {nothing,           nothing},
    /* 29                        */ {nothing,           nothing},
    /* 30                        */ {nothing,           nothing},
    /* 31                        */ {nothing,           nothing},
    /* 32                        */ {nothing,           nothing},
    /* 33                        */ {nothing,           nothing},
    /* 34                        */ {nothing,           nothing},
    /* 35                        */ {nothing,           nothing},
    /* 36                        */ {nothing,           nothing},
    /* 37 fine portamento up     */ {finePortaUpRow,    nothing},
    /* 38 fine portamento down   */ {finePortaDownRow,  nothing},
    /* 39                        */ {nothing,           nothing},
    /* 40                        */ {nothing,           nothing},
    /* 41                        */ {nothing,           nothing},
    /* 42                        */ {nothing,           nothing},
    /* 43                        */ {nothing,           nothing},
    /* 44                        */ {nothing,           nothing},
    /* 45                        */ {nothing,           nothing},
    /* 46 fine volume up         */ {fineVolumeUpRow,   nothing},
    /* 47 fine volume down       */ {fineVolumeDownRow, nothing},
    /* 48 note cut               */ {tickParamRow,      noteCutTick},
    /* 49 note delay             */ {tickParamRow,      noteDelayTick},
    /* 50                        */ {nothing,           nothing},
    /* 51                        */ {nothing,           nothing},
};

const CommandPair VolumeCommands[16] = {
    /*  0 none                   */ {nothing,                 nothing},
    /*  1 set volume 0..15       */ {volumeSetRow,            nothing},
    /*  2 set volume 16..31      */ {volumeSetRow,            nothing},
    /*  3 set volume 32..47      */ {volumeSetRow,            nothing},
    /*  4 set volume 48..63      */ {volumeSetRow,            nothing},
    /*  5 set volume 64          */ {volumeFullRow,           nothing},
    /*  6 volume slide down      */ {volumeColumnParamRow,    volumeSlideColumnTick<-1>},
    /*  7 volume slide up        */ {volumeColumnParamRow,    volumeSlideColumnTick<+1>},
    /*  8 fine volume down       */ {fineVolumeColumnRow<-1>, nothing},
    /*  9 fine volume up         */ {fineVolumeColumnRow<+1>, nothing},
    /* 10 set vibrato speed      */ {vibratoSpeedColumnRow,   nothing},
    /* 11 vibrato                */ {nothing,                 vibratoTick},
    /* 12 set panning            */ {panColumnRow,            nothing},
    /* 13 pan slide left         */ {volumeColumnParamRow,    panSlideColumnTick<-1>},
    /* 14 pan slide right        */ {volumeColumnParamRow,    panSlideColumnTick<+1>},
    /* 15 tone portamento        */ {nothing,                 tonePortaTick},
};
// clang-format on
