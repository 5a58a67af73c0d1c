// The difference of two pictures, channel by channel.
#include "tests/support/PictureDifference.h"

#include <cmath>
#include <cstdlib>
#include <limits>

// Walks both buffers one pixel at a time, stride bytes apart, and compares the first three bytes
// of each; a fourth at stride 4 is ignored. Pixels past the end of the shorter buffer are not
// compared. The sums gathered on the way become the mean and the PSNR after the loop.
PictureDifference pictureDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                                    int32_t stride, int32_t pictureWidth, int32_t skipLeft, int32_t skipTop,
                                    int32_t skipWidth, int32_t skipHeight) {
    PictureDifference d;
    double squares = 0, absolutes = 0;
    size_t values = 0;
    for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += static_cast<size_t>(stride)) {
        if (skipWidth > 0 && pictureWidth > 0) {
            const auto pixel = static_cast<int64_t>(i / static_cast<size_t>(stride));
            const int64_t x = pixel % pictureWidth, y = pixel / pictureWidth;
            // Half-open bounds: skipLeft 10 with skipWidth 5 leaves out columns 10 to 14. Skipped
            // pixels do not reach values, so they cannot dilute the averages.
            if (x >= skipLeft && x < skipLeft + skipWidth && y >= skipTop && y < skipTop + skipHeight) {
                continue;
            }
        }
        bool differs = false;
        for (size_t c = 0; c < 3; ++c) {
            const int32_t e = std::abs(static_cast<int32_t>(a[i + c]) - static_cast<int32_t>(b[i + c]));
            squares += static_cast<double>(e) * e;
            absolutes += e;
            d.largest = e > d.largest ? e : d.largest;
            differs   = differs || e != 0;
            ++values;
        }
        d.pixels += differs ? 1 : 0;
    }
    d.meanAbsolute = values > 0 ? absolutes / static_cast<double>(values) : 0;
    // No squared error, also when nothing was compared, gives infinity and avoids dividing by
    // zero; an error of 1 in every channel gives about 48.1 dB.
    d.psnr         = squares == 0 ? std::numeric_limits<double>::infinity()
                                  : 10.0 * std::log10(255.0 * 255.0 / (squares / static_cast<double>(values)));
    return d;
}

std::ostream& operator<<(std::ostream& out, const PictureDifference& d) {
    return out << "PSNR " << d.psnr << " dB, mean absolute difference " << d.meanAbsolute << ", " << d.pixels
               << " pixels differ, by " << d.largest << " at most";
}
