// A show source made into what the running show draws: the script table and every record it
// names, with the word lines' colours and windows and the rings' flips and fired flags, all owned
// here. The tools that take --show DIR hand its script to the runtime (ShowUseScript) in place of
// the built-in one; a reload carries the run-time state of the records over to the new ones.
#pragma once

#include "runtime/ShowTypes.h"
#include "scenes/SceneCrawlers.h"
#include "scenes/SceneFade.h"
#include "scenes/SceneMesh.h"
#include "scenes/SceneRings.h"
#include "scenes/SceneWords.h"
#include "tools/show/ShowSource.h"

#include <memory>
#include <string>
#include <vector>

class LoadedShow {
  public:
    LoadedShow()                             = default;
    LoadedShow(const LoadedShow&)            = delete; // the script points into the records held here
    LoadedShow& operator=(const LoadedShow&) = delete;

    // Makes the records of source as the compiled show holds them before its init pass: their
    // constant fields from the source, their run-time state zero.
    void load(const ShowSource& source);

    // For a reload: the run-time state of old's records carried over to these records of the same
    // names, so that the show goes on from where it stands with the edit seen at once: the fades'
    // runs, the crawlers' wipe timer, the rings' turn (moved by an edit of the start angle) and
    // flipped spin, the flips fired where they are kept, the meshes' drifted values (each moved by
    // an edit of its start), the word lines' scroll and wave and their windows' cells. Returns the
    // entries (indices) of the kinds old's script did not hold, for the caller to run their init.
    std::vector<size_t> carryFrom(const LoadedShow& old);

    // The script, ended by its terminator, for ShowUseScript.
    const ScriptEntry* script() const { return entries.data(); }
    size_t length() const { return entries.size() - 1; }
    // The name the tools show for an entry of the script ("rings-1", "fade-flash", "blobs").
    const char* entryName(size_t index) const { return names[index].c_str(); }
    const ShowSource& source() const { return from; }

    // The records by name, or null.
    CrawlerParams* crawler(const std::string& name);
    FadeParams* fade(const std::string& name);
    RingParams* ring(const std::string& name);
    MeshParams* mesh(const std::string& name);
    WordParams* word(const std::string& name);

  private:
    ShowSource from;
    std::vector<ScriptEntry> entries;
    std::vector<std::string> names;
    // Each sized once by load, so that the addresses the script and the records hold stay.
    std::vector<CrawlerParams> crawlers;
    std::vector<FadeParams> fades;
    std::vector<RingParams> rings;
    std::vector<MeshParams> meshes;
    std::vector<WordParams> words;
    std::vector<Color4> wordColours; // one a word record, which points at its own
    std::vector<std::unique_ptr<char[]>> windows;
    std::vector<std::string> windowNames;
    std::vector<size_t> windowWidths;
    std::vector<SongPos> flips;
    std::vector<uint8_t> fired;
};
