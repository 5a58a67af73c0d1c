// qelv-song: builds the show's song from its readable source and looks at the result.
//   qelv-song build SRC_DIR -o FILE.qxm [--cpp FILE.cpp] [--check FILE.cpp]
//   qelv-song info [FILE.qxm]
//   qelv-song wav [FILE.qxm] -o FILE.wav [--from ORDER] [--to ORDER:ROW]
//   qelv-song xm [FILE.qxm] -o FILE.xm
// Without a file, info, wav and xm read the song held in the program (data/SongImage.cpp).
#include "data/SongImage.h"
#include "music/ModuleCheck.h"
#include "tools/song/ImageReader.h"
#include "tools/song/SongCompiler.h"
#include "tools/song/SongInfo.h"
#include "tools/song/SongRender.h"
#include "tools/song/XmExport.h"

#include <cmath>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "qelv-song: %s\n", message.c_str());
    return 1;
}

bool readFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool writeFile(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary);
    if (!out)
        return false;
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

// The image named on the command line, or the built-in one.
bool loadImage(const std::string& path, std::vector<uint8_t>& image, std::string& error) {
    if (path.empty()) {
        image.assign(SongImage, SongImage + SongImageSize);
        return true;
    }
    std::string bytes;
    if (!readFile(path, bytes)) {
        error = path + ": cannot be read";
        return false;
    }
    image.assign(bytes.begin(), bytes.end());
    // The loader's own checks name what is wrong with a malformed image.
    if (const char* reason = CheckModuleImage(image.data(), static_cast<uint32_t>(image.size()))) {
        error = path + ": not a playable song image: " + reason;
        return false;
    }
    return true;
}

int build(const std::vector<std::string>& args) {
    std::string source, output, cpp, check;
    for (size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "-o" || args[i] == "--cpp" || args[i] == "--check") && i + 1 < args.size()) {
            (args[i] == "-o" ? output : args[i] == "--cpp" ? cpp : check) = args[i + 1];
            ++i;
        } else if (source.empty() && args[i][0] != '-') {
            source = args[i];
        } else {
            return fail("build: unexpected argument '" + args[i] + "'");
        }
    }
    if (source.empty() || (output.empty() && cpp.empty() && check.empty()))
        return fail("usage: qelv-song build SRC_DIR -o FILE.qxm [--cpp FILE.cpp] [--check FILE.cpp]");
    std::vector<uint8_t> image;
    std::string error;
    if (!BuildSongImage(source, image, error))
        return fail(error);
    if (!output.empty() && !writeFile(output, image.data(), image.size()))
        return fail(output + ": cannot be written");
    const std::string text = EmbeddedImageSource(image);
    if (!cpp.empty() && !writeFile(cpp, text.data(), text.size()))
        return fail(cpp + ": cannot be written");
    if (!check.empty()) {
        std::string committed;
        if (!readFile(check, committed))
            return fail(check + ": cannot be read");
        if (committed != text)
            return fail(check + " differs from what " + source +
                        " builds; rebuild it with qelv-song build SRC_DIR --cpp FILE.cpp");
        std::printf("%s matches %s (%zu bytes of image)\n", check.c_str(), source.c_str(), image.size());
    }
    if (!output.empty())
        std::printf("%s: %zu bytes\n", output.c_str(), image.size());
    return 0;
}

int info(const std::vector<std::string>& args) {
    if (args.size() > 1)
        return fail("usage: qelv-song info [FILE.qxm]");
    std::vector<uint8_t> image;
    std::string error;
    if (!loadImage(args.empty() ? "" : args[0], image, error))
        return fail(error);
    ImageView view;
    if (!ReadImage(image, view, error))
        return fail((args.empty() ? std::string("built-in song") : args[0]) + ": " + error);
    std::fputs(DescribeImage(view).c_str(), stdout);
    return 0;
}

// Splits "[FILE] -o OUT [options...]" into its parts; options takes the names of the valued options.
bool splitArgs(const std::vector<std::string>& args, const std::vector<std::string>& options,
               std::string& input, std::string& output,
               std::vector<std::pair<std::string, std::string>>& values, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const bool valued =
            args[i] == "-o" || std::find(options.begin(), options.end(), args[i]) != options.end();
        if (valued && i + 1 < args.size()) {
            if (args[i] == "-o")
                output = args[i + 1];
            else
                values.emplace_back(args[i], args[i + 1]);
            ++i;
        } else if (input.empty() && !args[i].empty() && args[i][0] != '-') {
            input = args[i];
        } else {
            error = "unexpected argument '" + args[i] + "'";
            return false;
        }
    }
    if (output.empty()) {
        error = "an output file (-o FILE) is needed";
        return false;
    }
    return true;
}

int wav(const std::vector<std::string>& args) {
    std::string input, output, error;
    std::vector<std::pair<std::string, std::string>> values;
    if (!splitArgs(args, {"--from", "--to"}, input, output, values, error))
        return fail("wav: " + error +
                    "; usage: qelv-song wav [FILE.qxm] -o FILE.wav [--from ORDER] [--to ORDER:ROW]");
    RenderRequest request;
    for (const auto& [name, value] : values) {
        unsigned a = 0, b = 0;
        char tail = 0;
        if (name == "--from" && std::sscanf(value.c_str(), "%u%c", &a, &tail) == 1 && a < 256) {
            request.fromOrder = static_cast<int32_t>(a);
        } else if (name == "--to" && std::sscanf(value.c_str(), "%u:%u%c", &a, &b, &tail) == 2 && a < 256 &&
                   b < 256) {
            request.toOrder = a;
            request.toRow   = b;
        } else {
            return fail("wav: " + name + " takes " + (name == "--from" ? "an order number" : "ORDER:ROW") +
                        ", not '" + value + "'");
        }
    }
    std::vector<uint8_t> image;
    if (!loadImage(input, image, error))
        return fail(error);
    RenderResult result;
    if (!RenderSong(image, request, result, error))
        return fail((input.empty() ? std::string("built-in song") : input) + ": " + error);
    const std::vector<uint8_t> file = WavFile(result.pcm);
    if (!writeFile(output, file.data(), file.size()))
        return fail(output + ": cannot be written");
    const size_t frames = result.pcm.size() / 2;
    std::printf("%s: %zu frames, %.2f s, %zu rows; mix peak %d, %llu of %zu values saturated (%.4f%%)\n",
                output.c_str(), frames, static_cast<double>(frames) / 44100.0, result.positions.size(),
                result.peak, static_cast<unsigned long long>(result.saturated), result.pcm.size(),
                result.pcm.empty()
                    ? 0.0
                    : 100.0 * static_cast<double>(result.saturated) / static_cast<double>(result.pcm.size()));
    // Level of each order: RMS and peak of the 16-bit output, in dB of full scale.
    std::printf("order  start s  rows   RMS dBFS  peak dBFS\n");
    size_t i = 0;
    while (i < result.positions.size()) {
        const uint32_t order = result.positions[i] >> 8;
        size_t j             = i;
        while (j < result.positions.size() && (result.positions[j] >> 8) == order)
            ++j;
        const size_t from = result.rowFrames[i],
                     to   = j < result.rowFrames.size() ? result.rowFrames[j] : frames;
        double sum        = 0;
        int peak          = 0;
        for (size_t k = 2 * from; k < 2 * to; ++k) {
            sum += static_cast<double>(result.pcm[k]) * result.pcm[k];
            peak = std::max(peak, std::abs(static_cast<int>(result.pcm[k])));
        }
        const double rms = to > from ? std::sqrt(sum / static_cast<double>(2 * (to - from))) : 0.0;
        std::printf("%5u  %7.2f  %4zu  %9.1f  %9.1f\n", order, static_cast<double>(from) / 44100.0, j - i,
                    rms > 0 ? 20.0 * std::log10(rms / 32768.0) : -999.0,
                    peak > 0 ? 20.0 * std::log10(peak / 32768.0) : -999.0);
        i = j;
    }
    return 0;
}

int xm(const std::vector<std::string>& args) {
    std::string input, output, error;
    std::vector<std::pair<std::string, std::string>> values;
    if (!splitArgs(args, {}, input, output, values, error))
        return fail("xm: " + error + "; usage: qelv-song xm [FILE.qxm] -o FILE.xm");
    std::vector<uint8_t> image;
    if (!loadImage(input, image, error))
        return fail(error);
    ImageView view;
    if (!ReadImage(image, view, error))
        return fail((input.empty() ? std::string("built-in song") : input) + ": " + error);
    const std::vector<uint8_t> file = ExportXm(view);
    if (!writeFile(output, file.data(), file.size()))
        return fail(output + ": cannot be written");
    std::printf("%s: %zu bytes, %u patterns, %u instruments\n", output.c_str(), file.size(),
                view.patternCount, view.instrumentCount);
    return 0;
}

struct Command {
    const char* name;
    int (*run)(const std::vector<std::string>& args);
};

const Command kCommands[] = {
    {"build", build},
    {"info", info},
    {"wav", wav},
    {"xm", xm},
};

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2) {
        const std::vector<std::string> args(argv + 2, argv + argc);
        for (const Command& c : kCommands)
            if (std::strcmp(argv[1], c.name) == 0)
                return c.run(args);
    }
    return fail("usage: qelv-song build|info|wav|xm ... (see the comment at the top of tools/song/main.cpp)");
}
