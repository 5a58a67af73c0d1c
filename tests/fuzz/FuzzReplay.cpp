// Runs inputs through a fuzz target without libFuzzer, for the test suite: the target's seeds, then
// every file named, or found in the folders named. A file ending in .recipe describes its input as
// byte changes to one of the seeds (see tests/fuzz/README.md); any other file is the input itself.
//   qelv_fuzz_<target>_replay [FILE|FOLDER]...                    replays them, naming each
//   qelv_fuzz_<target>_replay --write-seeds DIR [FILE|FOLDER]...  writes them into DIR instead, as
//                                   seed-NN and reproducer-NAME files (libFuzzer's first corpus)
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

// An empty file counts as read and gives an input of no bytes; false with the bytes untouched
// means the file did not open.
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
        // Without a '#', find gives npos and substr keeps the whole line. Lines left blank are
        // skipped but still counted, so the number in an error message matches the file.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string op;
        if (!(words >> op))
            continue;
        unsigned long long a = 0, b = 0;
        // Base 0 lets the prefix choose: 16 and 0x10 are the same number, while 010 is octal 8.
        // The two flags record how many numbers followed the word, so "seed 1 2" is refused.
        const bool one = static_cast<bool>(words >> std::setbase(0) >> a);
        const bool two = one && static_cast<bool>(words >> std::setbase(0) >> b);
        bool ok        = false;
        if (op == "seed" && one && !two && a < seeds.size()) {
            // A later seed line starts over from a fresh copy and drops the changes made so far.
            input    = seeds[a];
            haveSeed = ok = true;
        } else if (op == "size" && haveSeed && one && !two && a <= 0x1000000) {
            // On a 10-byte input, "size 4" cuts the last six bytes and "size 12" appends two
            // zeros.
            input.resize(a, 0);
            ok = true;
        } else if ((op == "u8" || op == "u16" || op == "u32") && haveSeed && two) {
            const size_t bytes = op == "u8" ? 1 : op == "u16" ? 2 : 4;
            // The whole store must fit, as only a size line changes the length: in 10 bytes, a u32
            // at offset 6 is accepted and one at offset 7 is refused.
            ok                 = a + bytes <= input.size();
            // The lowest byte goes first and bits beyond the width are dropped: "u16 4 0x1234"
            // puts 0x34 at offset 4 and 0x12 at offset 5.
            for (size_t i = 0; ok && i < bytes; ++i)
                input[a + i] = static_cast<uint8_t>(b >> (8 * i));
        }
        if (!ok) {
            std::fprintf(stderr, "%s:%d: not a recipe line (seed N, size N, u8|u16|u32 OFFSET VALUE)\n",
                         path.string().c_str(), lineNumber);
            return false;
        }
    }
    // A recipe with nothing but comments or blank lines has no input to give, so it fails here
    // without a line message.
    return haveSeed;
}

// The files named, and the files found in the folders named, in order.
bool listFiles(const std::vector<std::string>& given, std::vector<fs::path>& files) {
    for (const fs::path path : given) {
        if (fs::is_directory(path)) {
            // Dot files and README.md are passed over only in this search; a file named directly
            // is taken whatever it is called.
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path))
                if (entry.is_regular_file() && entry.path().filename().string()[0] != '.' &&
                    entry.path().filename() != "README.md")
                    files.push_back(entry.path());
        } else if (fs::is_regular_file(path)) {
            files.push_back(path);
        } else {
            std::fprintf(stderr, "%s: no such file or folder\n", path.string().c_str());
            return false;
        }
    }
    // Folder iteration has no fixed order, so sorting keeps the replay the same from run to run.
    // It also sets aside the order of the arguments.
    std::sort(files.begin(), files.end());
    return true;
}

bool writeInput(const fs::path& path, const std::vector<uint8_t>& input) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
    // A failed open or write leaves the stream in a failed state, and flushing first brings out
    // errors on bytes still buffered.
    if (out.flush())
        return true;
    std::fprintf(stderr, "%s: cannot be written\n", path.string().c_str());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string writeTo;
    if (args.size() >= 2 && args[0] == "--write-seeds") {
        writeTo = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    const std::vector<std::vector<uint8_t>> seeds = FuzzSeedInputs();
    std::vector<fs::path> files;
    if (!listFiles(args, files))
        return 1;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> inputs;
    // Seeds go in first, so below an index under seeds.size() marks a seed and the rest are files.
    for (size_t i = 0; i < seeds.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "seed-%02zu", i);
        inputs.emplace_back(name, seeds[i]);
    }
    for (const fs::path& file : files) {
        std::vector<uint8_t> input;
        // Every file is loaded before anything is written or run, so one unreadable file or bad
        // recipe ends the program with 1 before the target sees any input.
        const bool ok =
            file.extension() == ".recipe" ? applyRecipe(file, seeds, input) : readBytes(file, input);
        if (!ok) {
            std::fprintf(stderr, "%s: cannot be read as an input\n", file.string().c_str());
            return 1;
        }
        inputs.emplace_back(file.string(), std::move(input));
    }

    if (!writeTo.empty()) {
        fs::create_directories(writeTo);
        for (size_t i = 0; i < inputs.size(); ++i) {
            // Seeds keep their short names, while files lose folder and last extension:
            // "cases/loop.recipe" becomes "reproducer-loop".
            const std::string name = i < seeds.size()
                                         ? inputs[i].first
                                         : "reproducer-" + fs::path(inputs[i].first).stem().string();
            if (!writeInput(fs::path(writeTo) / name, inputs[i].second))
                return 1;
        }
        std::printf("wrote %zu seeds and %zu reproducers into %s\n", seeds.size(), files.size(),
                    writeTo.c_str());
        return 0;
    }
    for (size_t i = 0; i < inputs.size(); ++i) {
        std::printf("%s\n", inputs[i].first.c_str());
        // The target may abort the process, which would lose buffered output. Flushing first makes
        // the last name printed the input that was running.
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(inputs[i].second.data(), inputs[i].second.size());
        // Only seeds have to pass the gate; a reproducer may rightly be refused there. The
        // question concerns the last input, so it must be asked before the next one runs.
        if (i < seeds.size() && !FuzzLastInputPassed()) {
            std::fprintf(stderr, "%s stops at the target's first gate: fix the seed\n",
                         inputs[i].first.c_str());
            return 1;
        }
    }
    std::printf("replayed %zu inputs (%zu seeds, %zu reproducers)\n", inputs.size(), seeds.size(),
                files.size());
    return 0;
}
