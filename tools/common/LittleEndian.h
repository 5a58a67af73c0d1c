// Little-endian numbers written into byte buffers, the byte order of every file format the tools
// write (QXM, XM, WAV): into place at an offset, or appended by a ByteWriter.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

inline void PutLe8(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
}
inline void PutLe16(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    PutLe8(bytes, at, value);
    PutLe8(bytes, at + 1, value >> 8);
}
inline void PutLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    PutLe16(bytes, at, value & 0xFFFF);
    PutLe16(bytes, at + 2, value >> 16);
}

// A growing buffer written front to back.
struct ByteWriter {
    std::vector<uint8_t> out;

    void u8(uint32_t value) { out.push_back(static_cast<uint8_t>(value & 0xFF)); }
    void u16(uint32_t value) {
        u8(value);
        u8(value >> 8);
    }
    void u32(uint32_t value) {
        u16(value & 0xFFFF);
        u16(value >> 16);
    }
    // The text's bytes, cut or padded with zeros to width.
    void text(const char* text, size_t width) {
        const size_t n = std::min(std::strlen(text), width);
        out.insert(out.end(), text, text + n);
        out.insert(out.end(), width - n, 0);
    }
    // A number into a place already written (a size known only later).
    void put16(size_t at, uint32_t value) { PutLe16(out, at, value); }
    void put32(size_t at, uint32_t value) { PutLe32(out, at, value); }
};
