// The three fade records: a white flash, a fade to black and the opening out of black.
#include "data/ShowRecords.h"

// clang-format off
//                      color (red, green, blue, alpha)  duration  rising  running  startSeconds  owner
FadeParams Flash     = {{1.0f, 1.0f, 1.0f, 1.0f},         0.2f,     0,      0,       0.0,          nullptr};
FadeParams ToBlack   = {{0.0f, 0.0f, 0.0f, 1.0f},         0.5f,     1,      0,       0.0,          nullptr};
FadeParams FromBlack = {{0.0f, 0.0f, 0.0f, 1.0f},         4.0f,     0,      0,       0.0,          nullptr};
// clang-format on
