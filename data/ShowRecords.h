// The params records that the show script names. Each is static data holding its scene's
// parameters and run-time state; entries that name the same record share that state.
// Written by qelv-show (tools/show) from data/show/*.txt; edit the source, not this file.
#pragma once

#include <cstdint>

#include "music/SongPos.h"
#include "scenes/SceneCrawlers.h"
#include "scenes/SceneFade.h"
#include "scenes/SceneMesh.h"
#include "scenes/SceneRings.h"
#include "scenes/SceneWords.h"

// data/CrawlerRecord.cpp
extern CrawlerParams Crawlers;
// data/RingRecords.cpp
extern RingParams Rings1, Rings2, Rings3, Rings4, Rings5;
// data/MeshRecords.cpp
extern MeshParams Mesh1, Mesh2, Mesh3, Mesh4, Mesh5, Mesh6, Mesh7, Mesh8, Mesh9;
// data/WordRecords.cpp
extern WordParams Words1, Words2, Words3, Words4, Words5, Words6, Words7, Words8, Words9, Words10, Words11,
    Words12, Words13, Words14, Words15, Words16, Words17;
// data/FadeRecords.cpp
extern FadeParams Flash, ToBlack, FromBlack;

// The song positions at which every ring record's turning direction flips, and their fired flags,
// shared by all ring records (all 0 at start, never reset): each flips once in the whole show.
inline constexpr int8_t RingEventCount = 5;
extern const SongPos RingEvents[RingEventCount]; // (order, row)
extern uint8_t RingEventsFired[RingEventCount];
