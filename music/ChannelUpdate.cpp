// UpdateChannel: tickVolume through master, song and fade volumes and the volume envelope; the
// panning envelope within the room to the nearer edge; the instrument's auto-vibrato on the period;
// then mixVolume, mixPan and step for the mixer.
#include "music/ChannelUpdate.h"

#include "music/Envelope.h"
#include "music/FloorDiv.h"
#include "music/ModuleFormat.h"
#include "music/ModulePlayer.h"
#include "music/Pitch.h"

void UpdateChannel(ModulePlayer& p, Channel& c) {
    if (const InstrumentRecord* r = c.instrumentRec) {
        // Volume product: tickVolume * master / 64 * song * fade / 2^20, 0..128.
        uint32_t v   = c.tickVolume * static_cast<uint32_t>(LoadMasterVolume(p)) / 64;
        v            = v * p.songVolume;
        c.tickVolume = static_cast<uint8_t>(static_cast<uint64_t>(v) * c.fadeVolume / 1048576);

        // Fade-out after the key is released; this tick's product has used the old value.
        if (!c.keyOn)
            c.fadeVolume = static_cast<uint16_t>(c.fadeVolume > r->fadeout ? c.fadeVolume - r->fadeout : 0);

        const int32_t volumeValue = EnvelopeStep(VolumeEnvelope(*r), &c.volEnvPoint, &c.volEnvTick, c.keyOn);
        c.tickVolume              = static_cast<uint8_t>(volumeValue * c.tickVolume / 64);

        // Panning envelope: d = value - 32 moves the pan by d / 32 of the room to the nearer edge.
        const int32_t panValue = EnvelopeStep(PanEnvelope(*r), &c.panEnvPoint, &c.panEnvTick, c.keyOn);
        const int32_t d        = panValue - 32;
        const int32_t room     = c.tickPan < 128 ? c.tickPan : 255 - c.tickPan;
        c.tickPan              = static_cast<uint8_t>(c.tickPan + FloorDiv(d * room, 32));

        // Auto-vibrato: wave * depth / 16, grown over the sweep, subtracted from the period.
        const int32_t wave = p.waveTable[r->autoVibType & 3][c.autoVibPos];
        int32_t a          = FloorDiv(wave * r->autoVibDepth, 16);
        if (c.autoVibCount < r->autoVibSweep) {
            a = a * c.autoVibCount / r->autoVibSweep;
            ++c.autoVibCount;
        }
        c.tickPeriod = ClampPeriod(p, c.tickPeriod - a);
        c.autoVibPos = static_cast<uint8_t>(c.autoVibPos + r->autoVibRate);
    }
    c.mixVolume = c.tickVolume;
    c.mixPan    = c.tickPan;
    c.step      = FrequencyToStep(PeriodToFrequency(c.tickPeriod));
}
