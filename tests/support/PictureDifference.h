// How far two pictures of one size are apart, over their red, green and blue: the peak
// signal-to-noise ratio, the mean absolute difference a channel, how many pixels differ and by how
// much at most. For the tests that hold a picture against the capture tool's.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

struct PictureDifference {
    double psnr         = 0; // dB; infinity when alike
    double meanAbsolute = 0; // levels of 255, a channel
    size_t pixels       = 0; // pixels that differ in any channel
    int32_t largest     = 0; // levels, the largest difference of a channel
};

// a and b: 3 (RGB) or 4 (RGBA, the alpha not compared) bytes a pixel, as stride says, top row first;
// pixels inside the rectangle left, top, width, height (when width > 0) are left out.
PictureDifference pictureDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                                    int32_t stride, int32_t pictureWidth = 0, int32_t skipLeft = 0,
                                    int32_t skipTop = 0, int32_t skipWidth = 0, int32_t skipHeight = 0);

std::ostream& operator<<(std::ostream& out, const PictureDifference& d);
