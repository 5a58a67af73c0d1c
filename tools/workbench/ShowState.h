// The whole state of the show between two frames, kept and put back in place: every params record
// the show script names (with the windows and flags they point at), the scenes' own records and
// buffers, the GL state the scenes set, and the frame the stepped clock stands at. With the player's
// record and the picture (PictureKeep.h) it is everything a frame's drawing depends on, so that
// the show restored to a frame draws from there what it drew the first time. (The driver's own
// immediate-mode vertex buffer is not the show's: where it stands decides where Mesa splits the
// blob scene's long vertex streams, which moves a few of its pixels by one level; see README.)
#pragma once

#include "scenes/SceneBlobs.h"
#include "scenes/SceneCrawlers.h"
#include "scenes/SceneFade.h"
#include "scenes/SceneField.h"
#include "scenes/SceneMesh.h"
#include "scenes/SceneRings.h"
#include "scenes/SceneWords.h"

#include <cstdint>
#include <vector>

// The GL state the scenes set and rely on from frame to frame (the context's own, outside any
// object; textures are never given up, so the one bound is kept by its name).
struct ShowGlState {
    float projection[16], modelview[16], texture[16]; // the top of each matrix stack
    int32_t matrixMode;
    uint8_t depthTest, blend, cullFace, texture2d, alphaTest, vertexArray; // enabled when nonzero
    int32_t blendSource, blendDestination;
    int32_t polygonModes[2]; // front, back
    int32_t cullFaceMode, frontFace, depthFunction, shadeModel, textureEnvMode, unpackAlignment;
    uint8_t depthMask;
    float lineWidth, pointSize;
    float colour[4], textureCoords[4], normal[3];
    float clearColour[4];
    double clearDepth;
    uint32_t texture2dBound; // the 2D texture's name, 0 for none
    int32_t vertexSize, vertexType, vertexStride;
    const void* vertexPointer;
};

struct ShowStateCopy {
    // The params records, in script order, each once.
    std::vector<CrawlerParams> crawlerRecords;
    std::vector<RingParams> ringRecords;
    std::vector<MeshParams> meshRecords;
    std::vector<WordParams> wordRecords;
    std::vector<FadeParams> fadeRecords;
    std::vector<uint8_t> pointed; // the word windows' and ring flags' bytes, record by record
    // The scenes' own records.
    CrawlerScene crawlers;
    std::vector<float> blobField; // the blob field's samples
    double blobLastStepTime;
    int32_t blobSpriteFrame, blobTriangleCount;
    uint32_t glowName; // the glow texture's GL name, 0 before it is made
    float fieldSpinAngle, fieldSpinSpeed, fieldLastSeconds;
    int32_t fieldTriangleCount;
    float dotsKick;
    ShowGlState gl;
    int64_t frame; // the next frame to draw
};

// Copies the show's state as it stands before drawing frame (the picture and the player apart); the
// GL state too when gl is set (of the context current).
void KeepShowState(ShowStateCopy& copy, int64_t frame, bool gl = true);
// Puts a kept state back in place, its GL state too when gl is set (the stepped clock is the
// caller's, through ShowStepTo).
void RestoreShowState(const ShowStateCopy& copy, bool gl = true);
// Bytes a kept state holds.
int64_t ShowStateBytes(const ShowStateCopy& copy);
