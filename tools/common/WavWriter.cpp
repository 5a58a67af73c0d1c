// WAV files of 16-bit stereo sound at 44,100 Hz: the header through the little-endian writer, the
// values in blocks through the output file, the sizes stated when the file is finished.
#include "tools/common/WavWriter.h"

#include "tools/common/LittleEndian.h"

std::vector<uint8_t> WavHeader(uint32_t dataBytes) {
    ByteWriter w;
    w.text("RIFF", 4);
    // The RIFF size leaves out its own 4 bytes and the 4 of "RIFF" before it: 44 - 8 = 36, plus
    // the sound. dataBytes up to WavMostDataBytes keeps the sum within 32 bits.
    w.u32(36 + dataBytes);
    w.text("WAVEfmt ", 8);
    w.u32(16);        // format record size
    w.u16(1);         // PCM
    w.u16(2);         // channels
    w.u32(44100);     // frames a second
    w.u32(44100 * 4); // bytes a second
    w.u16(4);         // bytes a frame
    w.u16(16);        // bits a value
    w.text("data", 4);
    w.u32(dataBytes);
    return w.out;
}

bool WavBegin(WavWriter& wav, const std::string& path, std::string& error, uint64_t expectedValues) {
    wav.dataBytes   = 0;
    // A value takes two bytes, so 100 values state 200. A length no WAV file can hold is stated as
    // 0 here and refused later by WavAppend.
    wav.statedBytes = expectedValues * 2 <= WavMostDataBytes ? expectedValues * 2 : 0;
    if (!OutputOpen(wav.file, path, error)) {
        return false;
    }
    const std::vector<uint8_t> header = WavHeader(static_cast<uint32_t>(wav.statedBytes));
    if (!OutputWrite(wav.file, header.data(), header.size(), error)) {
        OutputAbandon(wav.file);
        return false;
    }
    return true;
}

// The limit is checked for the whole call before anything is written, so a call refused for length
// adds nothing. A failed write may leave part of the values in the file without counting them;
// after either failure the caller is to call WavAbandon, as WriteWavFile does.
bool WavAppend(WavWriter& wav, const int16_t* values, size_t count, std::string& error) {
    if (wav.dataBytes + uint64_t{count} * 2 > WavMostDataBytes) {
        error = wav.file.path + ": too long for a WAV file (more than 4 GiB of sound)";
        return false;
    }
    uint8_t block[4096];
    size_t done = 0;
    while (done < count) {
        // A block of 4096 bytes holds 2048 values, and the last run takes what remains.
        const size_t run = count - done < sizeof block / 2 ? count - done : sizeof block / 2;
        for (size_t i = 0; i < run; ++i) {
            // Going through the unsigned form gives the same bytes on every machine: -2 becomes
            // 0xFFFE, written as FE and then FF.
            const auto value = static_cast<uint16_t>(values[done + i]);
            block[2 * i]     = static_cast<uint8_t>(value & 0xFF);
            block[2 * i + 1] = static_cast<uint8_t>(value >> 8);
        }
        if (!OutputWrite(wav.file, block, run * 2, error)) {
            return false;
        }
        done += run;
    }
    wav.dataBytes += uint64_t{count} * 2;
    return true;
}

bool WavFinish(WavWriter& wav, std::string& error) {
    // The header is rewritten only when the stated length turned out wrong. For a pipe this
    // matters, since it cannot go back to offset 0; there the length has to be right from WavBegin
    // on.
    if (wav.dataBytes != wav.statedBytes) {
        const std::vector<uint8_t> header = WavHeader(static_cast<uint32_t>(wav.dataBytes));
        if (!OutputWriteAt(wav.file, 0, header.data(), header.size(), error)) {
            OutputAbandon(wav.file);
            return false;
        }
    }
    return OutputCommit(wav.file, error);
}

void WavAbandon(WavWriter& wav) {
    OutputAbandon(wav.file);
}

// The number of values is known here, so the first header is already right and WavFinish has only
// to commit.
bool WriteWavFile(const std::string& path, const std::vector<int16_t>& values, std::string& error) {
    WavWriter wav;
    if (!WavBegin(wav, path, error, values.size())) {
        return false;
    }
    if (!WavAppend(wav, values.data(), values.size(), error)) {
        WavAbandon(wav);
        return false;
    }
    return WavFinish(wav, error);
}
