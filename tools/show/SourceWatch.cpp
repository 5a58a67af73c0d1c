// The files of a song or show source folder by their names, and the watch over them.
#include "tools/show/SourceWatch.h"

#include "tools/show/ShowSource.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Lists the files that make up a song or show source folder and tells when their names, sizes or
// modification times change. SourceFilesOf picks the files and SourceFingerprint joins their
// details into one string. SourceWatch::changed compares that string with two kept ones: seen,
// from the last look, and settled, from the last report. It reports a change when two looks in a
// row agree on a fingerprint that is not the settled one.
bool isFile(const std::string& path) {
    std::error_code e;
    return fs::is_regular_file(path, e);
}

// patterns/pattern-NN.txt: two digits or more, nothing else.
bool patternName(const std::string& name) {
    const std::string head = "pattern-", tail = ".txt";
    // The length test comes first: it asks for two digits ("pattern-1.txt" is one character short)
    // and keeps the subtraction in compare from wrapping below zero.
    if (name.size() < head.size() + 2 + tail.size() || name.rfind(head, 0) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    for (size_t i = head.size(); i < name.size() - tail.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    return true;
}

} // namespace

std::vector<std::string> SourceFilesOf(const std::string& folder) {
    const std::string at = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    std::vector<std::string> files;
    if (isFile(at + "song.txt")) {
        for (const char* name : {"song.txt", "instruments.txt"})
            if (isFile(at + name))
                files.push_back(at + name);
        std::vector<std::string> patterns;
        std::error_code e;
        for (fs::directory_iterator it(at + "patterns", e), end; !e && it != end; it.increment(e))
            if (patternName(it->path().filename().string()) && isFile(it->path().string()))
                patterns.push_back(it->path().string());
        // A directory gives its entries in no set order; sorting keeps the fingerprint from
        // changing when no file did.
        std::sort(patterns.begin(), patterns.end());
        files.insert(files.end(), patterns.begin(), patterns.end());
    } else if (isFile(at + "script.txt")) {
        for (const char* name : ShowSourceFiles)
            if (isFile(at + name))
                files.push_back(at + name);
    }
    return files;
}

std::string SourceFingerprint(const std::vector<std::string>& folders) {
    std::string print;
    for (const std::string& folder : folders)
        for (const std::string& file : SourceFilesOf(folder)) {
            struct stat s = {};
            if (stat(file.c_str(), &s) != 0)
                continue;
            print += file + " " + std::to_string(s.st_size) + " " + std::to_string(s.st_mtim.tv_sec) + "." +
                     std::to_string(s.st_mtim.tv_nsec) + "\n";
        }
    return print;
}

// The fingerprint is taken from watched, since folders has been moved from by then; this relies on
// watched being declared before settled, and settled before seen.
SourceWatch::SourceWatch(std::vector<std::string> folders, Clock::duration interval)
    : watched(std::move(folders)), every(interval), settled(SourceFingerprint(watched)), seen(settled) {}

bool SourceWatch::changed(Clock::time_point now) {
    if (now - lastLook < every)
        return false;
    lastLook                = now;
    const std::string print = SourceFingerprint(watched);
    // Compared before seen is overwritten. From A to B: the first look finds B against A and
    // waits, the second finds B twice and reports it, the third finds it settled. A change undone
    // before it settles is not reported.
    const bool still        = print == seen;
    seen                    = print;
    if (still && print != settled) {
        settled = print;
        return true;
    }
    return false;
}
