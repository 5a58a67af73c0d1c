// Pictures for tests: a PNG read back as RGB, and real show frames rendered by the capture tool
// with the built-in song and script, so a test can assert what a viewer would see.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ShowFrame {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb; // 3 bytes a pixel, top row first
    const uint8_t* at(int32_t x, int32_t y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Reads a PNG file as RGB; false when it cannot be read.
bool readPngRgb(const std::string& path, ShowFrame& frame);

// The capture tool of this build tree.
std::string captureToolPath();

// Renders the show from its start at fps frames a second and reads back the first frame drawn at
// `at` ("ORDER:ROW"), kept as <build>/<tag>-ORDER-ROW.png for a person to look at; on a picture of
// size ("WxH", with the tool's default samples for it) when one is given. False when the tool fails
// or the picture cannot be read.
bool captureShowFrame(const char* at, int fps, const char* tag, ShowFrame& frame, const char* size = nullptr);
