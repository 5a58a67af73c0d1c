// One channel's playback state: written by the sequencer, the effects and the channel update each
// tick, read and advanced by the mixer. Fields whose names begin with tick are worked out anew each
// tick from the kept ones.
#pragma once

#include <cstdint>

struct InstrumentRecord;

struct Channel {
    uint8_t active;                        // nonzero: the mixer plays the channel
    const uint8_t* sampleData;             // first value of the playing sample, inside the image
    int32_t boundAhead;                    // sample values: where the sample ends or turns in this direction
    int32_t boundBehind;                   // sample values: the other loop bound
    uint8_t sampleFlags;                   // the sample's flags; SampleFlagBackwards while moving backwards
    int32_t restartPos;                    // -1 = none, else restart at this whole position before mixing
    uint16_t step;                         // 1/1024 sample value per output frame
    uint16_t mixVolume;                    // 0..128
    uint8_t mixPan;                        // 0 = left .. 255 = right
    int32_t posInt;                        // position, whole sample values (32.32 with posFrac)
    uint32_t posFrac;                      // position fraction, 1/4294967296 sample value
    uint8_t volume;                        // 0..64, kept
    uint8_t tickVolume;                    // 0..64 from the handlers, then scaled to 0..128 by the update
    uint8_t pan;                           // 0..255, kept
    uint8_t tickPan;                       // 0..255 for this tick
    int32_t period;                        // linear period, 256 a semitone, larger = lower; kept
    int32_t tickPeriod;                    // period for this tick
    uint8_t instrument;                    // instrument number, 0 = none yet
    const InstrumentRecord* instrumentRec; // record of the last note with an instrument, or null
    int16_t transpose;                     // 1/256 semitone, of the sample now playing
    uint8_t keyOn;                         // 1 while the key is held
    uint16_t fadeVolume;                   // 0..32768 (full)
    uint8_t autoVibPos;                    // auto-vibrato wave position, 256 a cycle
    uint8_t autoVibCount;                  // auto-vibrato sweep counter, ticks
    uint32_t volEnvPoint;                  // current volume envelope point
    uint16_t volEnvTick;                   // ticks into the current volume envelope segment
    uint32_t panEnvPoint;                  // current panning envelope point
    uint16_t panEnvTick;                   // ticks into the current panning envelope segment
    uint8_t defaultVolume;                 // 0..64, the sample's, taken when a note comes with an instrument
    uint8_t defaultPan;                    // 0..255, likewise
    uint8_t effect;                        // effect number of the current row, 255 = none
    uint8_t volumeCommand;                 // high nibble of the last volume byte, 0 = none
    int32_t portaTarget;                   // tone portamento target period
    int32_t portaSpeed;                    // tone portamento speed, period units per tick
    uint8_t volSlideParam;                 // volume slide memory (x up, y down)
    uint8_t volColumnParam;                // volume-column slide amount (also pan slide amount)
    uint8_t fineVolUpParam;                // fine volume up memory
    uint8_t fineVolDownParam;              // fine volume down memory
    int32_t portaUpSpeed;                  // period units per tick
    int32_t portaDownSpeed;                // period units per tick
    uint8_t finePortaUpParam;              // fine portamento up memory (16 period units each)
    uint8_t finePortaDownParam;            // fine portamento down memory
    uint8_t vibratoSpeed;                  // wave positions per two ticks
    uint8_t vibratoPos;                    // vibrato wave position, 256 a cycle
    uint8_t vibratoDepth;                  // the period moves by wave (-64..64) * depth / 8
    uint8_t arpIndex;                      // arpeggio step 0..2
    uint8_t arpSemitones[3];               // the three arpeggio offsets, semitones
    uint8_t tickParam;                     // tick at which a note cut or note delay acts
    uint8_t retrigCount;                   // multi-retrigger counter, ticks
    uint8_t retrigInterval;                // multi-retrigger interval (restart every interval + 1 ticks)
    uint8_t retrigVolume;                  // multi-retrigger volume change code
    uint8_t lastNote;                      // last note seen with a note, 1..96
    uint8_t offsetParam;                   // sample offset memory, 256 sample values each
};
