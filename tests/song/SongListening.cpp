// The listener's measures of the song held in the program: one render through the player, span
// levels, the per-row spectral flux (a 1024-point FFT of Hann-windowed 20 ms spans) and the
// ebur128 summary of a real ffmpeg run on the rendered WAV.
#include "tests/song/SongListening.h"

#include "data/SongImage.h"
#include "music/SongPos.h"
#include "tests/support/ChildProcess.h"
#include "tools/common/WavWriter.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numbers>

namespace {

// At 882 frames the span has to fit within FftSize: spanSpectrum fills that many entries and
// leaves the other 142 at zero.
constexpr size_t OnsetSpan = 882; // 20 ms at 44,100 frames a second
// Has to stay a power of two, since fft reaches the full size by doubling.
constexpr size_t FftSize   = 1024;

// In-place radix-2 transform of FftSize values.
void fft(std::vector<std::complex<double>>& x) {
    const size_t n = x.size();
    // Bit-reversal order: j counts along with i but carries from the top bit down, so for 1024
    // values i = 1, 2, 3 gives j = 512, 256, 768. Swapping only when i < j moves each pair once; a
    // second swap would undo the first.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    // Each pass joins neighbouring transforms of len / 2 values into one of len, which works in
    // place only on the reordered input.
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> turn(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k) {
                // Both inputs are read before either is overwritten.
                const std::complex<double> a = x[i + k], b = x[i + k + len / 2] * w;
                x[i + k]           = a + b;
                x[i + k + len / 2] = a - b;
                w *= turn;
            }
        }
    }
}

// Magnitudes of bins 0 to FftSize / 2 of the Hann-windowed mono span of OnsetSpan frames that
// begins at frame `start` (frames before 0 count as silence).
std::vector<double> spanSpectrum(const std::vector<int16_t>& pcm, std::ptrdiff_t start) {
    // Built on the first call and kept. The window falls to zero at both ends, so the cut edges of
    // a span don't spread false energy over the bins.
    static const std::vector<double> hann = [] {
        std::vector<double> w(OnsetSpan);
        for (size_t i = 0; i < OnsetSpan; ++i)
            w[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                        static_cast<double>(OnsetSpan - 1));
        return w;
    }();
    std::vector<std::complex<double>> x(FftSize);
    const std::ptrdiff_t frames = static_cast<std::ptrdiff_t>(pcm.size() / 2);
    for (size_t i = 0; i < OnsetSpan; ++i) {
        const std::ptrdiff_t f = start + static_cast<std::ptrdiff_t>(i);
        // Frames outside the sound leave their zero in x. Dividing the sum of both channels by
        // 65536 averages them and scales to full scale: -32768 twice gives -1.0.
        if (f >= 0 && f < frames)
            x[i] =
                hann[i] * (pcm[2 * static_cast<size_t>(f)] + pcm[2 * static_cast<size_t>(f) + 1]) / 65536.0;
    }
    fft(x);
    // The input is real, so the bins above FftSize / 2 only mirror those below.
    std::vector<double> magnitude(FftSize / 2 + 1);
    for (size_t k = 0; k < magnitude.size(); ++k)
        magnitude[k] = std::abs(x[k]);
    return magnitude;
}

// The value after `label` on the first line at or after `from` that holds it.
bool valueAfter(const std::string& text, size_t from, const std::string& label, double& value) {
    const size_t at = text.find(label, from);
    // The number is read past leading blanks and ends at its unit: "  -14.0 LUFS" gives -14.0.
    return at != std::string::npos && std::sscanf(text.c_str() + at + label.size(), "%lf", &value) == 1;
}

} // namespace

const RenderResult& showRender() {
    static const RenderResult r = [] {
        RenderResult out;
        std::string error;
        // Has to come before the copy, which takes the bytes SongImage holds at that moment.
        SongImageMake();
        const std::vector<uint8_t> image(SongImage, SongImage + SongImageSize);
        EXPECT_TRUE(RenderSong(image, RenderRequest{}, out, error)) << error;
        return out;
    }();
    return r;
}

size_t rowIndexOf(uint32_t order, uint32_t row) {
    const std::vector<uint16_t>& positions = showRender().positions;
    // A position played more than once gives its first time.
    for (size_t i = 0; i < positions.size(); ++i)
        if (positions[i] == SongPosPack({static_cast<int32_t>(order), static_cast<int32_t>(row)}))
            return i;
    ADD_FAILURE() << "position " << order << ":" << row << " not played";
    return 0;
}

size_t frameOf(uint32_t order, uint32_t row) {
    // With no rows, the 0 that rowIndexOf returns on failure would be out of range.
    return showRender().rowFrames.empty() ? 0 : showRender().rowFrames[rowIndexOf(order, row)];
}

double levelDb(size_t from, size_t to) {
    const std::vector<int16_t>& pcm = showRender().pcm;
    // Only the end is clamped; a start beyond the sound then makes an empty span, caught below.
    to                              = std::min(to, pcm.size() / 2);
    if (to <= from)
        return -200.0;
    double sum = 0;
    // Samples alternate left and right, so frame k owns values 2k and 2k + 1. A steady 16384 comes
    // out at about -6.02 dB.
    for (size_t k = 2 * from; k < 2 * to; ++k)
        sum += static_cast<double>(pcm[k]) * pcm[k];
    const double rms = std::sqrt(sum / static_cast<double>(2 * (to - from)));
    return rms > 0 ? 20.0 * std::log10(rms / 32768.0) : -200.0;
}

const std::vector<double>& rowOnsets() {
    static const std::vector<double> onsets = [] {
        const RenderResult& r = showRender();
        std::vector<double> out;
        for (uint32_t start : r.rowFrames) {
            // Signed, because the span before a row at frame 0 starts at -882.
            const std::ptrdiff_t s      = static_cast<std::ptrdiff_t>(start);
            const std::vector<double> a = spanSpectrum(r.pcm, s);
            const std::vector<double> b = spanSpectrum(r.pcm, s - static_cast<std::ptrdiff_t>(OnsetSpan));
            double flux                 = 0;
            // Only rises count: a bin going from 3 to 5 adds 2, one falling from 5 to 3 adds
            // nothing, so a fading note is no onset.
            for (size_t k = 1; k < FftSize / 2; ++k)
                flux += std::max(0.0, a[k] - b[k]);
            out.push_back(flux);
        }
        return out;
    }();
    return onsets;
}

double onsetAt(uint32_t order, uint32_t row) {
    return rowOnsets().empty() ? 0.0 : rowOnsets()[rowIndexOf(order, row)];
}

double medianOnset() {
    // A copy, because sorting the shared list would break its match with the row indices.
    std::vector<double> sorted = rowOnsets();
    if (sorted.empty())
        return 0.0;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    // An even count takes the mean of the middle two: 1, 2, 4, 9 gives 3.
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
}

bool measureLoudness(Loudness& out, std::string& error) {
    // The process id keeps test programs running at the same time off each other's files.
    const std::string stem = std::string(QELV_BINARY_DIR) + "/song-loudness-" + std::to_string(getpid());
    const std::string wav = stem + ".wav", log = stem + ".txt";
    if (!WriteWavFile(wav, showRender().pcm, error))
        return false;
    const pid_t pid = spawnChild({"ffmpeg", "-hide_banner", "-nostats", "-nostdin", "-i", wav, "-af",
                                  "ebur128=peak=true", "-f", "null", "-"},
                                 {}, {.log = log});
    // Stays -1 if waitpid fails, which WIFEXITED does not take for a normal exit.
    int status      = -1;
    if (pid >= 0)
        waitpid(pid, &status, 0);
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Removed before the result is judged, so no return below leaves them behind.
    std::remove(wav.c_str());
    std::remove(log.c_str());
    if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "ffmpeg did not run to the end: " + text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
        return false;
    }
    // The search starts at the last summary because the filter's progress lines carry the same
    // labels. On failure, out may already hold some of the values.
    const size_t summary = text.rfind("Summary:");
    if (summary == std::string::npos || !valueAfter(text, summary, "I:", out.integrated) ||
        !valueAfter(text, summary, "LRA:", out.range) || !valueAfter(text, summary, "Peak:", out.truePeak)) {
        error = "no ebur128 summary in ffmpeg's output: " +
                text.substr(summary == std::string::npos ? 0 : summary);
        return false;
    }
    return true;
}
