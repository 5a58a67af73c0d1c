// The test songs: one pattern for each of the 17 orders, the pattern breaks of the show's song,
// and an optional looping 16-bit square wave at full volume on channels 0 to 3.
#include "tests/runtime/songs/TestSongs.h"

#include "tools/songlib/ModuleWriter.h"

uint32_t TimelineRowsInOrder(uint32_t order) {
    switch (order) {
    case 6:
    case 8:
    case 9:
    case 10:
        return 60;
    case 11:
        return 61;
    case 7:
        return 33;
    default:
        return 64;
    }
}

double TimelineRowFrames(uint8_t speed, uint8_t tempo) {
    return speed * 44100.0 * 2.5 / tempo;
}

std::vector<uint8_t> TimelineSong(uint8_t speed, uint8_t tempo, bool loud) {
    ModuleDescription song;
    song.channelCount = 4;
    song.initialSpeed = speed;
    song.initialTempo = tempo;
    song.restartOrder = 0;
    for (uint8_t order = 0; order < 17; ++order) {
        song.orders.push_back(order);
        WriterPattern pattern;
        pattern.rowCount = 64;
        pattern.rows.resize(64);
        const uint32_t rows = TimelineRowsInOrder(order);
        if (rows < 64) {
            pattern.rows[rows - 1].push_back(WriterEntry{0, 0, 0, 0, 13, 0}); // break to the next order
        }
        if (loud && order == 1) {
            for (uint8_t channel = 0; channel < 4; ++channel) {
                pattern.rows[0].push_back(WriterEntry{channel, 49, 1, 0, 0, 0});
            }
        }
        song.patterns.push_back(pattern);
    }
    if (loud) {
        WriterInstrument square;
        WriterSample wave;
        wave.flags         = WriterSample16Bit | WriterSampleLoop;
        wave.loopStart     = 0;
        wave.end           = 64;
        wave.defaultVolume = 64;
        for (int i = 0; i <= 64; ++i) {
            wave.values.push_back(static_cast<int16_t>((i % 64) < 32 ? 32767 : -32768));
        }
        square.samples.push_back(wave);
        song.instruments.push_back(square);
    }
    return WriteModule(song);
}
