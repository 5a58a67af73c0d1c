// The scene kinds, meshes and texts a show source may name, against the show's own.
#include "tools/show/ShowNames.h"

#include "data/CageMesh.h"
#include "data/LogoMesh.h"
#include "data/ShowTexts.h"
#include "scenes/SceneBlobs.h"
#include "scenes/SceneClear.h"
#include "scenes/SceneCrawlers.h"
#include "scenes/SceneDots.h"
#include "scenes/SceneEnd.h"
#include "scenes/SceneFade.h"
#include "scenes/SceneField.h"
#include "scenes/SceneMesh.h"
#include "scenes/SceneRings.h"
#include "scenes/SceneWords.h"

namespace {

// clang-format off
const ShowKindName Kinds[] = {
    {"clear",    "SceneClear",    "scenes/SceneClear.h",    RecordKind::None,    &SceneClear},
    {"fade",     "SceneFade",     "scenes/SceneFade.h",     RecordKind::Fade,    &SceneFade},
    {"end",      "SceneEnd",      "scenes/SceneEnd.h",      RecordKind::None,    &SceneEnd},
    {"blobs",    "SceneBlobs",    "scenes/SceneBlobs.h",    RecordKind::None,    &SceneBlobs},
    {"field",    "SceneField",    "scenes/SceneField.h",    RecordKind::None,    &SceneField},
    {"mesh",     "SceneMesh",     "scenes/SceneMesh.h",     RecordKind::Mesh,    &SceneMesh},
    {"dots",     "SceneDots",     "scenes/SceneDots.h",     RecordKind::None,    &SceneDots},
    {"words",    "SceneWords",    "scenes/SceneWords.h",    RecordKind::Word,    &SceneWords},
    {"rings",    "SceneRings",    "scenes/SceneRings.h",    RecordKind::Ring,    &SceneRings},
    {"crawlers", "SceneCrawlers", "scenes/SceneCrawlers.h", RecordKind::Crawler, &SceneCrawlers},
};

// Each row gives its asset twice: as C++ text in the fourth column, and as live pointers and
// counts after it. Change both halves together, since nothing here compares them.
const ShowMeshName Meshes[] = {
    {"cage", "Cage", "data/CageMesh.h", "CageMesh.vertices, CageMesh.indices, CageVertexCount, CageTriangleCount",
     CageMesh.vertices, CageMesh.indices, CageVertexCount, CageTriangleCount},
    {"logo", "Logo", "data/LogoMesh.h", "LogoMesh.vertices, LogoMesh.indices, LogoVertexCount, LogoTriangleCount",
     LogoMesh.vertices, LogoMesh.indices, LogoVertexCount, LogoTriangleCount},
};

// The labels of data/texts/texts.txt; a text added there needs its line here.
const ShowTextName Texts[] = {
    {"T1", "TextT1", TextT1}, {"T2", "TextT2", TextT2}, {"T3", "TextT3", TextT3}, {"T4", "TextT4", TextT4},
    {"T5", "TextT5", TextT5}, {"T6", "TextT6", TextT6}, {"T7", "TextT7", TextT7}, {"T8", "TextT8", TextT8},
    {"T9", "TextT9", TextT9}, {"T10", "TextT10", TextT10},
};
// clang-format on

} // namespace

// The count comes from the array's own size, so a new row is counted without another edit. The
// table is static, so the pointer stays good for the whole run.
const ShowKindName* ShowKindNames(size_t& count) {
    count = sizeof Kinds / sizeof Kinds[0];
    return Kinds;
}

const ShowMeshName* ShowMeshNames(size_t& count) {
    count = sizeof Meshes / sizeof Meshes[0];
    return Meshes;
}

namespace {

// Takes the table by reference so that its length is deduced, which lets one search serve all
// three tables. The comparison is of text and case-sensitive, so "T1" is found and "t1" is not.
// The first match wins, so a repeated name would hide the later row.
template <typename Name, size_t N> const Name* find(const Name (&names)[N], const std::string& name) {
    for (const Name& n : names)
        if (name == n.name)
            return &n;
    return nullptr;
}

// "a, b or c".
template <typename Name, size_t N> std::string list(const Name (&names)[N]) {
    // The separator is chosen before each name: nothing for the first, " or " for the last, ", "
    // between. The first-row test comes first, so a table of one row gives its bare name.
    std::string out;
    for (size_t i = 0; i < N; ++i)
        out += std::string(i == 0 ? "" : i + 1 == N ? " or " : ", ") + names[i].name;
    return out;
}

} // namespace

const ShowKindName* FindShowKind(const std::string& name) {
    return find(Kinds, name);
}

// Compares addresses, not contents: only a pointer to the very object a row holds is found, and a
// copy of a SceneKind is not.
const ShowKindName* FindShowKind(const SceneKind* kind) {
    for (const ShowKindName& k : Kinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

const ShowMeshName* FindShowMesh(const std::string& name) {
    return find(Meshes, name);
}

const ShowTextName* FindShowText(const std::string& name) {
    return find(Texts, name);
}

// ReadShowSource builds its paths from these names, so they must agree with the ones in
// ShowSourceFiles.
const char* RecordFileName(RecordKind records) {
    switch (records) {
    case RecordKind::Crawler:
        return "crawlers.txt";
    case RecordKind::Fade:
        return "fades.txt";
    case RecordKind::Ring:
        return "rings.txt";
    case RecordKind::Mesh:
        return "meshes.txt";
    case RecordKind::Word:
        return "words.txt";
    case RecordKind::None:
        break;
    }
    return "";
}

// Searches the scene kinds backwards, from record kind to name, which works because each kind of
// record belongs to a single row. None is shared by several rows and would give the first of them,
// "clear"; checkScript asks only about records that were read, which are never None.
const char* RecordKindName(RecordKind records) {
    for (const ShowKindName& k : Kinds)
        if (k.records == records)
            return k.name;
    return "";
}

std::string ShowKindList() {
    return list(Kinds);
}

std::string ShowMeshList() {
    return list(Meshes);
}

std::string ShowTextList() {
    return list(Texts);
}
