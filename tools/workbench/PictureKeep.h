// Copies of the picture kept beside it on the GPU: its colour and depth, every sample of a
// multisampled one, copied in and put back whole by blits between framebuffers of the picture's own
// formats, so that the picture put back is the very one kept. A copy's storage is shared by the GL
// contexts that share the show's objects; each context reaches it through a framebuffer of its own.
// Also the picture filled with one level, and read back exactly.
//
// Use: PictureKeepStart once with the GL context current and the picture bound (between two
// frames); PictureKeepContext whenever another context (0 or 1) is made current; then any of the
// others, always between two frames, leaving the framebuffer that was bound bound again.
#pragma once

#include "platform/gl/PictureFramebuffer.h"

#include <cstdint>
#include <vector>

inline constexpr int32_t PictureKeepContexts = 2;

struct KeptPicture {
    uint32_t colour                            = 0; // 0: none kept
    uint32_t depth                             = 0;
    uint32_t framebuffers[PictureKeepContexts] = {}; // made in each context as it first needs one
    uint32_t madeIn[PictureKeepContexts]       = {}; // in which making of that context
};

// Looks up the framebuffer entry points; false when the context lacks them.
bool PictureKeepStart(GlProcLoader load);
// The context now current is context (0 or 1); fresh tells that it is a new one, whose
// framebuffers are all still to make.
void PictureKeepContext(int32_t context, bool fresh);
// Copies the picture as it stands (the framebuffer bound) into kept, making its storage the first
// time; false when no storage could be had.
bool KeepPicture(KeptPicture& kept);
// Puts a kept copy back into the framebuffer bound.
void RestorePicture(KeptPicture& kept);
// Gives a kept copy's storage back.
void DropPicture(KeptPicture& kept);
// Binds a kept copy as the framebuffer drawn into and read (making its storage the first time), so
// that the show draws into it; false when no storage could be had.
bool DrawIntoKept(KeptPicture& kept);
// Bytes one kept copy of the picture takes: width * height * samples * (4 colour + 4 depth).
int64_t KeptPictureBytes();
// Sets every pixel of the framebuffer bound to level (0..255) in red, green and blue (alpha 0) and
// its depth to 1, the clear values left as they were.
void FillPicture(int32_t level);
// The colour (RGBA) and depth (32-bit) of the framebuffer bound, or of a kept copy, read back: for
// a plain picture; false for a multisampled one, whose samples cannot be read so.
bool ReadPictureExactly(KeptPicture* kept, std::vector<uint8_t>& bytes);
