// The params records that the show script names. Each is static data holding its scene's
// parameters and run-time state; entries that name the same record share that state.
#pragma once

#include "scenes/SceneCrawlers.h"
#include "scenes/SceneFade.h"
#include "scenes/SceneMesh.h"
#include "scenes/SceneRings.h"
#include "scenes/SceneWords.h"

extern CrawlerParams Crawlers;                                        // data/CrawlerRecord.cpp
extern RingParams Rings1, Rings2, Rings3, Rings4, Rings5;             // data/RingRecords.cpp
extern MeshParams Mesh1, Mesh2, Mesh3, Mesh4, Mesh5, Mesh6, Mesh7, Mesh8, Mesh9; // data/MeshRecords.cpp
extern WordParams Words1, Words2, Words3, Words4, Words5, Words6, Words7, Words8, Words9, Words10, Words11,
    Words12, Words13, Words14, Words15, Words16, Words17;             // data/WordRecords.cpp
extern FadeParams Flash, ToBlack, FromBlack;                          // data/FadeRecords.cpp
