// qelv-song: builds the show's song from its readable source and looks at the result.
//   qelv-song build SRC_DIR -o FILE.qxm [--cpp FILE.cpp] [--check FILE.cpp]
//   qelv-song info [FILE.qxm]
// Without a file, info reads the song held in the program (data/SongImage.cpp).
#include "data/SongImage.h"
#include "tools/song/ImageReader.h"
#include "tools/song/SongCompiler.h"
#include "tools/song/SongInfo.h"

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

struct Command {
    const char* name;
    int (*run)(const std::vector<std::string>& args);
};

const Command kCommands[] = {
    {"build", build},
    {"info", info},
};

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2) {
        const std::vector<std::string> args(argv + 2, argv + argc);
        for (const Command& c : kCommands)
            if (std::strcmp(argv[1], c.name) == 0)
                return c.run(args);
    }
    return fail("usage: qelv-song build|info ... (see the comment at the top of tools/song/main.cpp)");
}
