// What a run of the Windows test build leaves to look at: its log (qelv-test.log), the pictures it
// wrote (binary PPM), the Xvfb screen (XWD), the sound an ALSA file device received, and, to hold
// them against, the song's own timeline and level mixed here by the same player.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

std::vector<std::string> readLines(const std::string& path);
// The index of the first line at or after from that begins with text; -1 when there is none.
int findLine(const std::vector<std::string>& lines, const std::string& text, int from = 0);

// The song position of a "picture: FILE WxH position O:R seconds S" line; false when it has none.
bool picturePosition(const std::string& line, int* order, int* row);
// "frame N seconds S position O:R sound A mixed O:R" lines of the log.
struct FrameLine {
    int64_t frame;
    double seconds; // show time
    int order;
    int row;
    int sound;      // 1 while the sound device plays
    int mixedOrder; // the position the player has mixed to
    int mixedRow;
};
std::vector<FrameLine> frameLines(const std::vector<std::string>& lines);

struct Picture {
    int width  = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // top row first
};
// A binary PPM (P6, 255).
bool readPpm(const std::string& path, Picture* picture);
// A PNG file, as RGB.
bool readPng(const std::string& path, Picture* picture);
// Pixels of two pictures of the same size that differ by more than tolerance in some channel.
int64_t countDiffering(const Picture& a, const Picture& b, int tolerance);
// An XWD image of 24/32-bit TrueColor pixels, as Xvfb keeps its screen.
bool readXwd(const std::string& path, Picture* picture);
// Pixels whose channels all lie within tolerance of (r, g, b).
int64_t countNear(const Picture& picture, int r, int g, int b, int tolerance);
// Pixels farther than tolerance in some channel from both (r1, g1, b1) and (r2, g2, b2).
int64_t countAwayFrom(const Picture& picture, int r1, int g1, int b1, int r2, int g2, int b2, int tolerance);
// The largest channel value of the picture.
int maxChannel(const Picture& picture);

// The show's song mixed here from 1:0: the song time at which each position is first reached, and
// the largest absolute output value (saturated as the audio output does) in that stretch.
struct SongReference {
    std::map<int, double> firstSeconds; // key the position packed by SongPosPack
    int32_t peak;                       // 0..32500
    std::vector<int16_t> pcm;           // the saturated mix, left and right
};
SongReference mixShowSong(double seconds);
// Why the show's song does not load, or empty when it does (without it the show ends at once).
std::string showSongLoadError();

// The 16-bit stereo samples of a raw file.
std::vector<int16_t> readPcm16(const std::string& path);

// How a device's recording holds the song: the song's two-second stretches from its first sound on,
// each looked for in the recording up to 3 s past where the one before it ended (a device that fell
// behind on a busy machine plays what its buffer still held, then the song goes on), with the
// correlation of its samples with the recording's where it fits best, and the largest difference of
// a value.
struct SoundMatch {
    int stretches             = 0;   // whole stretches held against the song
    int matched               = 0;   // of them, those correlated at r > 0.99
    double leastR             = 1.0; // the lowest correlation of a stretch
    double medianR            = 0.0; // the median correlation
    int32_t largestDifference = 0;   // of a value in a matched stretch
    double songStartSeconds   = 0;   // where the device's first sound lies in the recording
};
SoundMatch matchSong(const std::vector<int16_t>& device, const std::vector<int16_t>& song);
