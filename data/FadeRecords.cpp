// The fade records: a colour laid over the frame, covering or uncovering it over a fixed time.
// Written by qelv-show (tools/show) from data/show/fades.txt; edit the source, not this file.
#include "data/ShowRecords.h"

// clang-format off
//                     color (red, green, blue, alpha) duration rising running startSeconds owner
FadeParams Flash     = {{1, 1, 1, 1},                  0.2f,    0,     0,      0.0,         nullptr};
FadeParams ToBlack   = {{0, 0, 0, 1},                  0.5f,    1,     0,      0.0,         nullptr};
FadeParams FromBlack = {{0, 0, 0, 1},                  4,       0,     0,      0.0,         nullptr};
// clang-format on
