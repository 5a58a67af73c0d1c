// Readable names of the show script's entries, for the people working on the show: the scene's kind,
// and the params record where the kind has several ("rings-1", "mesh-7", "fade-flash").
// Written by qelv-show (tools/show) from data/show/*.txt; edit the source, not this file.
#include "data/ShowRecords.h"
#include "data/ShowScript.h"
#include "scenes/SceneBlobs.h"
#include "scenes/SceneClear.h"
#include "scenes/SceneDots.h"
#include "scenes/SceneEnd.h"
#include "scenes/SceneField.h"

namespace {

struct KindName {
    const SceneKind* kind;
    const char* name;
};

struct RecordName {
    // Untyped because the records are of several struct types; only the address is compared,
    // nothing is read through it.
    const void* record;
    const char* name;
};

// clang-format off
const KindName KindNames[] = {
    {&SceneClear,    "clear"},
    {&SceneFade,     "fade"},
    {&SceneEnd,      "end"},
    {&SceneBlobs,    "blobs"},
    {&SceneField,    "field"},
    {&SceneMesh,     "mesh"},
    {&SceneDots,     "dots"},
    {&SceneWords,    "words"},
    {&SceneRings,    "rings"},
    {&SceneCrawlers, "crawlers"},
};

const RecordName RecordNames[] = {
    {&Rings1,    "rings-1"},
    {&Rings2,    "rings-2"},
    {&Rings3,    "rings-3"},
    {&Rings4,    "rings-4"},
    {&Rings5,    "rings-5"},
    {&Mesh1,     "mesh-1"},
    {&Mesh2,     "mesh-2"},
    {&Mesh3,     "mesh-3"},
    {&Mesh4,     "mesh-4"},
    {&Mesh5,     "mesh-5"},
    {&Mesh6,     "mesh-6"},
    {&Mesh7,     "mesh-7"},
    {&Mesh8,     "mesh-8"},
    {&Mesh9,     "mesh-9"},
    {&Words1,    "words-1"},
    {&Words2,    "words-2"},
    {&Words3,    "words-3"},
    {&Words4,    "words-4"},
    {&Words5,    "words-5"},
    {&Words6,    "words-6"},
    {&Words7,    "words-7"},
    {&Words8,    "words-8"},
    {&Words9,    "words-9"},
    {&Words10,   "words-10"},
    {&Words11,   "words-11"},
    {&Words12,   "words-12"},
    {&Words13,   "words-13"},
    {&Words14,   "words-14"},
    {&Words15,   "words-15"},
    {&Words16,   "words-16"},
    {&Words17,   "words-17"},
    {&Flash,     "fade-flash"},
    {&ToBlack,   "fade-to-black"},
    {&FromBlack, "fade-from-black"},
};
// clang-format on

} // namespace

// Looks for the params record first, then for the kind, both by address. Names are not unique:
// script entries 3 and 43 both use Rings1 and both give "rings-1". The result is a string literal,
// so the caller must not free it.
const char* ShowEntryName(const ScriptEntry& entry) {
    if (entry.params != nullptr) {
        for (const RecordName& r : RecordNames) {
            if (r.record == entry.params) {
                return r.name;
            }
        }
    }
    for (const KindName& k : KindNames) {
        if (k.kind == entry.kind) {
            return k.name;
        }
    }
    // The script's terminator ends here, as its null kind matches no table row; the result is
    // never null.
    return "";
}
