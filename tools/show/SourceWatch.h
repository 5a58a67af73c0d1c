// What a tool watching a song or show source folder looks at: only the files the source is made
// of (a song folder's song.txt, instruments.txt and patterns/pattern-NN.txt; a show folder's
// tables), never the dotfiles, editor swap files and backups beside them, and a burst of saves
// seen as one change once the files stay still.
#pragma once

#include <chrono>
#include <string>
#include <vector>

// The files of the folder that a source is made of, in a fixed order; a folder that is neither
// gives none.
std::vector<std::string> SourceFilesOf(const std::string& folder);

// The names, sizes and modification times of the files of the folders' sources: equal as long as
// none of them changed.
std::string SourceFingerprint(const std::vector<std::string>& folders);

// Looks at the folders' sources at most every interval; a change counts once the fingerprint has
// stayed the same for one look after it.
class SourceWatch {
  public:
    using Clock = std::chrono::steady_clock;

    explicit SourceWatch(std::vector<std::string> folders,
                         Clock::duration interval = std::chrono::milliseconds(500));

    // True, once, when the sources changed and have stayed still since the last look.
    bool changed(Clock::time_point now = Clock::now());

  private:
    std::vector<std::string> watched;
    Clock::duration every;
    Clock::time_point lastLook;
    std::string settled; // the fingerprint last reported (or found at the start)
    std::string seen;    // the fingerprint of the last look
};
