// Runs inputs through a fuzz target without libFuzzer, for the test suite: the target's seeds, then
// every file named, or found in the folders named. A file ending in .recipe describes its input as
// byte changes to one of the seeds (see tests/fuzz/README.md); any other file is the input itself.
//   qelv_fuzz_<target>_replay [FILE|FOLDER]...     replays, prints how many inputs ran
//   qelv_fuzz_<target>_replay --write-seeds FOLDER  writes the seeds as seed-NN files (the corpus)
#include "tests/fuzz/FuzzTarget.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

bool readBytes(const fs::path& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// A recipe: "seed N" first, then lines "u8|u16|u32 OFFSET VALUE" (little-endian stores) or
// "size N" (cut or zero-extend the input); '#' starts a comment.
bool applyRecipe(const fs::path& path, const std::vector<std::vector<uint8_t>>& seeds,
                 std::vector<uint8_t>& input) {
    std::ifstream in(path);
    int lineNumber = 0;
    bool haveSeed  = false;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string op;
        if (!(words >> op))
            continue;
        unsigned long long a = 0, b = 0;
        const bool one = static_cast<bool>(words >> std::setbase(0) >> a);
        const bool two = one && static_cast<bool>(words >> std::setbase(0) >> b);
        bool ok        = false;
        if (op == "seed" && one && !two && a < seeds.size()) {
            input    = seeds[a];
            haveSeed = ok = true;
        } else if (op == "size" && haveSeed && one && !two && a <= 0x1000000) {
            input.resize(a, 0);
            ok = true;
        } else if ((op == "u8" || op == "u16" || op == "u32") && haveSeed && two) {
            const size_t bytes = op == "u8" ? 1 : op == "u16" ? 2 : 4;
            ok                 = a + bytes <= input.size();
            for (size_t i = 0; ok && i < bytes; ++i)
                input[a + i] = static_cast<uint8_t>(b >> (8 * i));
        }
        if (!ok) {
            std::fprintf(stderr, "%s:%d: not a recipe line (seed N, size N, u8|u16|u32 OFFSET VALUE)\n",
                         path.string().c_str(), lineNumber);
            return false;
        }
    }
    return haveSeed;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::vector<uint8_t>> seeds = FuzzSeedInputs();
    if (argc == 3 && std::string(argv[1]) == "--write-seeds") {
        fs::create_directories(argv[2]);
        for (size_t i = 0; i < seeds.size(); ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "seed-%02zu", i);
            std::ofstream out(fs::path(argv[2]) / name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(seeds[i].data()),
                      static_cast<std::streamsize>(seeds[i].size()));
            if (!out.flush()) {
                std::fprintf(stderr, "%s: cannot be written\n", (fs::path(argv[2]) / name).string().c_str());
                return 1;
            }
        }
        std::printf("wrote %zu seeds into %s\n", seeds.size(), argv[2]);
        return 0;
    }
    size_t count = 0;
    for (const std::vector<uint8_t>& seed : seeds) {
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
        ++count;
    }
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const fs::path given = argv[i];
        if (fs::is_directory(given)) {
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(given))
                if (entry.is_regular_file() && entry.path().filename().string()[0] != '.' &&
                    entry.path().filename() != "README.md")
                    files.push_back(entry.path());
        } else if (fs::is_regular_file(given)) {
            files.push_back(given);
        } else {
            std::fprintf(stderr, "%s: no such file or folder\n", given.string().c_str());
            return 1;
        }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::vector<uint8_t> input;
        const bool ok =
            file.extension() == ".recipe" ? applyRecipe(file, seeds, input) : readBytes(file, input);
        if (!ok) {
            std::fprintf(stderr, "%s: cannot be read as an input\n", file.string().c_str());
            return 1;
        }
        std::printf("%s\n", file.string().c_str());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(input.data(), input.size());
        ++count;
    }
    std::printf("replayed %zu inputs (%zu seeds, %zu files)\n", count, seeds.size(), files.size());
    return 0;
}
