// Readers of what a run of the Windows test build leaves (log, PPM pictures, the XWD screen, raw
// sound) and the song reference mixed in this process with the show's own song and player.
#include "tests/windows/RunRecord.h"

#include "data/SongImage.h"
#include "music/AudioOutput.h"
#include "music/ModulePlayer.h"
#include "music/Player.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

// A missing file gives no lines, just as an empty one does, so a caller can poll for a log that
// does not exist yet. A line still being written may come back cut short.
std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

int findLine(const std::vector<std::string>& lines, const std::string& text, int from) {
    // A negative from counts as 0, so the -1 of an earlier search can be passed on and searches
    // everything. The line at from is itself included.
    for (int i = from < 0 ? 0 : from; i < static_cast<int>(lines.size()); ++i) {
        // rfind with position 0 tries only the start of the line, so text further along does not
        // match.
        if (lines[static_cast<size_t>(i)].rfind(text, 0) == 0) {
            return i;
        }
    }
    return -1;
}

std::vector<FrameLine> frameLines(const std::vector<std::string>& lines) {
    std::vector<FrameLine> frames;
    for (const std::string& line : lines) {
        // %lld needs a long long, which int64_t need not be, so the number is read here and then
        // copied into the field.
        long long frame = 0;
        FrameLine f     = {};
        // All seven numbers must convert. Other log lines, and a frame line cut before its last
        // number, give fewer and are left out.
        if (std::sscanf(line.c_str(), "frame %lld seconds %lf position %d:%d sound %d mixed %d:%d", &frame,
                        &f.seconds, &f.order, &f.row, &f.sound, &f.mixedOrder, &f.mixedRow) == 7) {
            f.frame = frame;
            frames.push_back(f);
        }
    }
    return frames;
}

// The search for " position " skips the file name and size before it, whatever their length. When
// only the first number converts, order has already been written although the result is false.
bool picturePosition(const std::string& line, int* order, int* row) {
    const size_t at = line.find(" position ");
    return at != std::string::npos && std::sscanf(line.c_str() + at, " position %d:%d", order, row) == 2;
}

namespace {

// A file that cannot be opened gives no bytes. The picture readers then refuse it by their size or
// header checks, and readPcm16 returns no samples.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

uint32_t bigEndian32(const std::vector<uint8_t>& bytes, size_t offset) {
    return static_cast<uint32_t>(bytes[offset]) << 24 | static_cast<uint32_t>(bytes[offset + 1]) << 16 |
           static_cast<uint32_t>(bytes[offset + 2]) << 8 | static_cast<uint32_t>(bytes[offset + 3]);
}

// Counts the zero bits below the mask: 0x00FF0000 gives 16. An empty mask gives 0, and without
// that test the loop would never end.
int shiftOf(uint32_t mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

} // namespace

bool readPpm(const std::string& path, Picture* picture) {
    const std::vector<uint8_t> bytes = readFile(path);
    int width = 0, height = 0, maxValue = 0, headerBytes = 0;
    // sscanf needs text that ends in a null, which the file's bytes do not have, so up to 64 of
    // them are copied into a string.
    const std::string head(bytes.begin(),
                           bytes.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(bytes.size(), 64)));
    // %n stores the length read so far and is not counted in the result, hence 3. For "P6", "640
    // 480" and "255" on lines of their own it gives 14, so the pixels start at byte 15. A header
    // with comment lines does not convert and is refused.
    if (std::sscanf(head.c_str(), "P6 %d %d %d%n", &width, &height, &maxValue, &headerBytes) != 3 ||
        maxValue != 255 || width <= 0 || height <= 0) {
        return false;
    }
    const size_t start = static_cast<size_t>(headerBytes) + 1; // one white-space byte after the header
    const size_t size  = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    // Bytes after the pixels are allowed, missing ones are not. The picture is not touched before
    // this check has passed.
    if (bytes.size() < start + size) {
        return false;
    }
    picture->width  = width;
    picture->height = height;
    picture->rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                        bytes.begin() + static_cast<std::ptrdiff_t>(start + size));
    return true;
}

bool readPng(const std::string& path, Picture* picture) {
    png_image image = {};
    image.version   = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return false;
    }
    // Must be set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which works out the buffer from it. libpng then converts the pixels to this
    // format.
    image.format = PNG_FORMAT_RGB;
    picture->rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without gaps, as Picture holds them. On failure rgb has
    // already been resized while width and height keep their old values.
    if (png_image_finish_read(&image, nullptr, picture->rgb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return false;
    }
    picture->width  = static_cast<int>(image.width);
    picture->height = static_cast<int>(image.height);
    return true;
}

// Compares only as far as the shorter picture goes and does not look at the dimensions, so callers
// check those first. An empty picture gives 0, which would pass for a perfect match. A difference
// equal to the tolerance is not counted.
int64_t countDiffering(const Picture& a, const Picture& b, int tolerance) {
    int64_t count = 0;
    for (size_t i = 0; i + 2 < a.rgb.size() && i + 2 < b.rgb.size(); i += 3) {
        if (std::abs(a.rgb[i] - b.rgb[i]) > tolerance || std::abs(a.rgb[i + 1] - b.rgb[i + 1]) > tolerance ||
            std::abs(a.rgb[i + 2] - b.rgb[i + 2]) > tolerance) {
            ++count;
        }
    }
    return count;
}

bool readXwd(const std::string& path, Picture* picture) {
    const std::vector<uint8_t> bytes = readFile(path);
    // The fixed part of the header is 100 bytes, which covers the offsets read below.
    if (bytes.size() < 100) {
        return false;
    }
    const uint32_t headerSize   = bigEndian32(bytes, 0);
    const uint32_t width        = bigEndian32(bytes, 16);
    const uint32_t height       = bigEndian32(bytes, 20);
    const uint32_t byteOrder    = bigEndian32(bytes, 28); // 0: least significant byte first
    const uint32_t bitsPerPixel = bigEndian32(bytes, 44);
    const uint32_t bytesPerLine = bigEndian32(bytes, 48);
    const uint32_t redMask      = bigEndian32(bytes, 56);
    const uint32_t greenMask    = bigEndian32(bytes, 60);
    const uint32_t blueMask     = bigEndian32(bytes, 64);
    const uint32_t colours      = bigEndian32(bytes, 76);
    // The header size includes the window name stored after the fixed fields. Then come the colour
    // entries of 12 bytes each, and after them the pixels: 160 bytes of header and 256 colours put
    // the first pixel at 3232.
    const size_t start          = headerSize + static_cast<size_t>(colours) * 12;
    // Only four-byte pixels are read, so a 16-bit screen is refused. The size check covers all
    // rows before the loop indexes them.
    if (bitsPerPixel != 32 || bytes.size() < start + static_cast<size_t>(bytesPerLine) * height) {
        return false;
    }
    picture->width  = static_cast<int>(width);
    picture->height = static_cast<int>(height);
    picture->rgb.resize(static_cast<size_t>(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Rows are stepped by the file's own line length, which may include padding after the
            // last pixel.
            const size_t at      = start + static_cast<size_t>(y) * bytesPerLine + x * 4;
            const uint32_t value = byteOrder == 0 ? static_cast<uint32_t>(bytes[at]) |
                                                        static_cast<uint32_t>(bytes[at + 1]) << 8 |
                                                        static_cast<uint32_t>(bytes[at + 2]) << 16 |
                                                        static_cast<uint32_t>(bytes[at + 3]) << 24
                                                  : bigEndian32(bytes, at);
            uint8_t* out         = picture->rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
            // With the mask 0xFF0000 the pixel 0x002B0024 gives red 0x2B = 43. The masks are taken
            // to be 8 bits wide: a wider channel would lose its upper bits in the cast.
            out[0]               = static_cast<uint8_t>((value & redMask) >> shiftOf(redMask));
            out[1]               = static_cast<uint8_t>((value & greenMask) >> shiftOf(greenMask));
            out[2]               = static_cast<uint8_t>((value & blueMask) >> shiftOf(blueMask));
        }
    }
    return true;
}

// The tolerance is inclusive and applies to each channel by itself: 43 with tolerance 2 accepts 41
// to 45.
int64_t countNear(const Picture& picture, int r, int g, int b, int tolerance) {
    int64_t count = 0;
    for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3) {
        if (std::abs(picture.rgb[i] - r) <= tolerance && std::abs(picture.rgb[i + 1] - g) <= tolerance &&
            std::abs(picture.rgb[i + 2] - b) <= tolerance) {
            ++count;
        }
    }
    return count;
}

// With violet (43, 0, 36), black and tolerance 8, a half-dark violet such as (20, 0, 15) is near
// neither and is counted.
int64_t countAwayFrom(const Picture& picture, int r1, int g1, int b1, int r2, int g2, int b2, int tolerance) {
    int64_t count = 0;
    for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3) {
        const int r = picture.rgb[i], g = picture.rgb[i + 1], b = picture.rgb[i + 2];
        const bool near1 =
            std::abs(r - r1) <= tolerance && std::abs(g - g1) <= tolerance && std::abs(b - b1) <= tolerance;
        const bool near2 =
            std::abs(r - r2) <= tolerance && std::abs(g - g2) <= tolerance && std::abs(b - b2) <= tolerance;
        if (!near1 && !near2) {
            ++count;
        }
    }
    return count;
}

int maxChannel(const Picture& picture) {
    int most = 0;
    for (uint8_t value : picture.rgb) {
        most = value > most ? value : most;
    }
    return most;
}

SongReference mixShowSong(double seconds) {
    SongImageMake();
    std::vector<uint8_t> image(SongImage, SongImage + SongImageSize); // decoded in place: a copy
    auto record = std::make_unique<ModulePlayer>();
    PlayerLoad(image.data(), static_cast<uint32_t>(image.size()), record.get());
    PlayerStart(1);
    SongReference reference = {};
    // The position is read once per chunk, so the times in firstSeconds are exact to 64 frames,
    // about 1.5 ms at 44100 frames a second.
    constexpr int32_t Chunk = 64; // frames
    std::vector<int32_t> mix(Chunk * 2);
    std::vector<int16_t> pcm(Chunk * 2);
    const int64_t total = static_cast<int64_t>(seconds * AudioFrameRate);
    // Whole chunks are mixed, so the samples may run up to 63 frames past the time asked for.
    for (int64_t done = 0; done < total; done += Chunk) {
        // Taken before the chunk is mixed, so that it belongs to the time at which the chunk
        // starts.
        const int position = PlayerPosition();
        // emplace keeps an existing entry, so a position that lasts many chunks, or comes again,
        // keeps the time it was first reached.
        reference.firstSeconds.emplace(position, static_cast<double>(done) / AudioFrameRate);
        PlayerMix(Chunk, mix.data());
        ClipToPcm16(mix.data(), pcm.data(), Chunk * 2);
        reference.pcm.insert(reference.pcm.end(), pcm.begin(), pcm.end());
        for (int16_t value : pcm) {
            // Held in 32 bits because the magnitude of -32768 does not fit into 16.
            const int32_t magnitude = value < 0 ? -value : value;
            reference.peak          = magnitude > reference.peak ? magnitude : reference.peak;
        }
    }
    // The player was given pointers to image and record, so it is stopped before they are
    // destroyed on return.
    PlayerStop();
    return reference;
}

std::string showSongLoadError() {
    SongImageMake();
    std::vector<uint8_t> image(SongImage, SongImage + SongImageSize);
    auto record = std::make_unique<ModulePlayer>();
    PlayerLoad(image.data(), static_cast<uint32_t>(image.size()), record.get());
    const char* error = PlayerLoadError();
    // A null from the player means no error and cannot be made into a string. The text is copied
    // before the image and the record go.
    return error != nullptr ? error : "";
}

std::vector<int16_t> readPcm16(const std::string& path) {
    const std::vector<uint8_t> bytes = readFile(path);
    // An odd last byte, as a recording cut off in mid-sample may have, is dropped.
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        // The low byte comes first. FF FF makes 65535, which the cast turns into -1.
        samples[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
    return samples;
}

namespace {

// A whole number of blocks, 88200 / 441 = 200, so that the envelope search covers exactly one
// stretch.
constexpr int64_t StretchFrames = 2 * 44100; // a stretch held against the song
constexpr int64_t BlockFrames   = 441;       // 10 ms: the envelope's block and the search's reach
// The probe is short because it runs for up to 883 lags per stretch. The whole stretch is
// correlated only once, at the best of them.
constexpr int64_t ProbeFrames   = 2048;      // frames of a stretch's start searched for it

// The first stereo frame with a value beyond 64, or the frame count when there is none.
int64_t firstSound(const std::vector<int16_t>& pcm) {
    for (size_t i = 0; i < pcm.size(); ++i) {
        if (pcm[i] > 64 || pcm[i] < -64) {
            // Two values make a frame, so value 7, a right one, belongs to frame 3.
            return static_cast<int64_t>(i / 2);
        }
    }
    return static_cast<int64_t>(pcm.size() / 2);
}

// The mean magnitude of each 10 ms block.
std::vector<double> envelope(const std::vector<int16_t>& pcm) {
    // A last block that is not full is left out.
    std::vector<double> blocks(pcm.size() / 2 / BlockFrames);
    for (size_t b = 0; b < blocks.size(); ++b) {
        double sum = 0;
        for (size_t i = b * BlockFrames * 2; i < (b + 1) * BlockFrames * 2; ++i) {
            sum += pcm[i] < 0 ? -pcm[i] : pcm[i];
        }
        blocks[b] = sum / (2 * BlockFrames);
    }
    return blocks;
}

// The correlation of frames device[from ..] with song[from - lag ..], count frames long.
double correlation(const std::vector<int16_t>& device, const std::vector<int16_t>& song, int64_t from,
                   int64_t lag, int64_t count) {
    double sd = 0, ss = 0, sdd = 0, sss = 0, sds = 0;
    // Left and right values are taken as one series, so a frame counts twice. One pass gathers the
    // sums that the Pearson formula needs.
    const int64_t n = 2 * count;
    for (int64_t i = 0; i < n; ++i) {
        // A lag is the device frame minus the song frame: device frame 1000 with lag 300 is held
        // against song frame 700. The caller keeps both ranges inside their vectors.
        const double d = device[static_cast<size_t>(2 * from + i)];
        const double s = song[static_cast<size_t>(2 * (from - lag) + i)];
        sd += d;
        ss += s;
        sdd += d * d;
        sss += s * s;
        sds += d * s;
    }
    const double cov = sds - sd * ss / static_cast<double>(n);
    const double vd  = sdd - sd * sd / static_cast<double>(n);
    const double vs  = sss - ss * ss / static_cast<double>(n);
    // A constant stretch, such as silence, has no variance. It gives 0, and so counts as
    // unmatched, instead of dividing by zero.
    return vd > 0 && vs > 0 ? cov / std::sqrt(vd * vs) : 0.0;
}

} // namespace

namespace {

// The Pearson correlation of the envelope blocks device[at ..] and song[from ..], count blocks long.
double envelopeCorrelation(const std::vector<double>& device, const std::vector<double>& song, int64_t at,
                           int64_t from, int64_t count) {
    // The same formula as for the samples, but both starts are given directly, in blocks, instead
    // of through a lag.
    double sd = 0, ss = 0, sdd = 0, sss = 0, sds = 0;
    for (int64_t b = 0; b < count; ++b) {
        const double d = device[static_cast<size_t>(at + b)];
        const double v = song[static_cast<size_t>(from + b)];
        sd += d;
        ss += v;
        sdd += d * d;
        sss += v * v;
        sds += d * v;
    }
    const double n   = static_cast<double>(count);
    const double cov = sds - sd * ss / n;
    const double vd  = sdd - sd * sd / n;
    const double vs  = sss - ss * ss / n;
    return vd > 0 && vs > 0 ? cov / std::sqrt(vd * vs) : 0.0;
}

} // namespace

SoundMatch matchSong(const std::vector<int16_t>& device, const std::vector<int16_t>& song) {
    SoundMatch match;
    const int64_t deviceFrames  = static_cast<int64_t>(device.size() / 2);
    const int64_t songFrames    = static_cast<int64_t>(song.size() / 2);
    const std::vector<double> d = envelope(device), s = envelope(song);
    const int64_t stretchBlocks = StretchFrames / BlockFrames;
    // Each stretch of the song from its first sound on, looked for in the recording from where the
    // last one was found: to a block by the envelopes over the next 3 s (a device that fell behind
    // plays what its buffer held before going on with the song), then to a frame by the samples.
    int64_t expected = firstSound(device) - BlockFrames; // device frame where the next stretch may begin
    std::vector<double> rs;
    // Only whole stretches are taken: 119 s of song hold at most 59 of them.
    for (int64_t from = firstSound(song); from + StretchFrames <= songFrames; from += StretchFrames) {
        const int64_t fromBlock = from / BlockFrames;
        int64_t bestAt          = -1;
        // Below the lowest possible correlation of -1, so the first candidate is always taken. On
        // a tie the earlier place stays.
        double best             = -2;
        // Starts one block early to allow for rounding, but never before the recording, and
        // reaches 300 blocks of 10 ms ahead.
        for (int64_t at = std::max<int64_t>(0, expected / BlockFrames - 1);
             at <= expected / BlockFrames + 300; ++at) {
            if (at + stretchBlocks > static_cast<int64_t>(d.size())) {
                break;
            }
            const double r = envelopeCorrelation(d, s, at, fromBlock, stretchBlocks);
            if (r > best) {
                best   = r;
                bestAt = at;
            }
        }
        if (bestAt < 0) {
            break; // the recording ends before this stretch could
        }
        // The frame within a block of that which fits the stretch's start best.
        int64_t lag      = bestAt * BlockFrames - fromBlock * BlockFrames; // device frame = song frame + lag
        int64_t bestLag  = lag;
        double bestProbe = -2;
        for (int64_t l = lag - BlockFrames; l <= lag + BlockFrames; ++l) {
            // A lag that would push the stretch over either end of the recording is skipped. If
            // all are skipped, the rough lag remains, which is why the same test follows the loop.
            if (from + l < 0 || from + l + StretchFrames > deviceFrames) {
                continue;
            }
            const double r = correlation(device, song, from + l, l, ProbeFrames);
            if (r > bestProbe) {
                bestProbe = r;
                bestLag   = l;
            }
        }
        lag = bestLag;
        if (from + lag < 0 || from + lag + StretchFrames > deviceFrames) {
            break;
        }
        if (match.stretches == 0) {
            // The first stretch's lag is the place in the recording where the song's frame 0
            // falls: 22050 gives 0.5 s.
            match.songStartSeconds = static_cast<double>(lag) / 44100;
        }
        const double r = correlation(device, song, from + lag, lag, StretchFrames);
        rs.push_back(r);
        ++match.stretches;
        match.leastR = std::min(match.leastR, r);
        // Correlation ignores loudness, so a matched stretch is also compared value by value,
        // which would show a change of level.
        if (r > 0.99) {
            ++match.matched;
            for (int64_t i = 0; i < 2 * StretchFrames; ++i) {
                const int32_t difference = device[static_cast<size_t>(2 * (from + lag) + i)] -
                                           song[static_cast<size_t>(2 * from + i)];
                match.largestDifference =
                    std::max(match.largestDifference, difference < 0 ? -difference : difference);
            }
            // A good match corrects the search for the next stretch by any delay found here.
            expected = from + lag + StretchFrames;
        } else {
            // A poor match may lie in the wrong place, so the search moves on by one stretch from
            // the old expectation and does not follow it.
            expected += StretchFrames;
        }
    }
    if (!rs.empty()) {
        std::sort(rs.begin(), rs.end());
        // For an even count this is the upper of the two middle values: of four, the third
        // smallest.
        match.medianR = rs[rs.size() / 2];
    } else {
        // Without a stretch the starting value of 1.0 would read as a perfect match.
        match.leastR = 0;
    }
    return match;
}
