// The show script: which scene draws, from which song position to which (both inclusive), with
// which params record. Positions are order, row.
// Written by qelv-show (tools/show) from data/show/script.txt; edit the source, not this file.
#include "data/ShowScript.h"

#include "data/ShowRecords.h"
#include "scenes/SceneBlobs.h"
#include "scenes/SceneClear.h"
#include "scenes/SceneDots.h"
#include "scenes/SceneEnd.h"
#include "scenes/SceneField.h"

// clang-format off
const ScriptEntry ShowScript[ShowScriptLength + 1] = {
    //  kind             start    end      params            no.
    {&SceneClear,     1,  0,   7,  0,  nullptr    },  //  1
    {&SceneCrawlers,  1,  0,   2,  0,  &Crawlers  },  //  2
    {&SceneRings,     3,  0,   4, 63,  &Rings1    },  //  3
    {&SceneRings,     3, 16,   4, 63,  &Rings2    },  //  4
    {&SceneRings,     3, 48,   4, 63,  &Rings3    },  //  5
    {&SceneMesh,      1,  0,   3,  3,  &Mesh1     },  //  6
    {&SceneMesh,      1,  0,   3,  3,  &Mesh2     },  //  7
    {&SceneFade,      0, 60,   1, 32,  &FromBlack },  //  8
    {&SceneRings,     1, 60,   2, 63,  &Rings4    },  //  9
    {&SceneRings,     1, 60,   2, 63,  &Rings5    },  // 10
    {&SceneWords,     2,  2,   2,  5,  &Words1    },  // 11
    {&SceneWords,     2,  2,   2,  5,  &Words2    },  // 12
    {&SceneFade,      2,  2,   2,  6,  &Flash     },  // 13
    {&SceneWords,     2, 14,   2, 41,  &Words3    },  // 14
    {&SceneWords,     2, 14,   2, 41,  &Words4    },  // 15
    {&SceneWords,     2, 18,   2, 41,  &Words5    },  // 16
    {&SceneWords,     2, 18,   2, 41,  &Words6    },  // 17
    {&SceneFade,      2, 40,   2, 44,  &ToBlack   },  // 18
    {&SceneCrawlers,  3, 32,   3, 63,  &Crawlers  },  // 19
    {&SceneMesh,      3,  4,   3, 31,  &Mesh3     },  // 20
    {&SceneMesh,      3,  4,   3, 31,  &Mesh4     },  // 21
    {&SceneMesh,      3, 32,   5, 50,  &Mesh5     },  // 22
    {&SceneMesh,      3, 32,   5, 63,  &Mesh6     },  // 23
    {&SceneFade,      4,  0,   4,  4,  &Flash     },  // 24
    {&SceneWords,     4,  2,   4, 50,  &Words7    },  // 25
    {&SceneWords,     4, 18,   4, 48,  &Words8    },  // 26
    {&SceneWords,     4, 29,   4, 52,  &Words9    },  // 27
    {&SceneWords,     4, 34,   4, 54,  &Words10   },  // 28
    {&SceneWords,     4, 48,   5,  2,  &Words11   },  // 29
    {&SceneWords,     4, 48,   5,  2,  &Words12   },  // 30
    {&SceneWords,     4, 48,   5,  2,  &Words13   },  // 31
    {&SceneWords,     4, 48,   5,  2,  &Words14   },  // 32
    {&SceneWords,     4, 48,   5,  2,  &Words15   },  // 33
    {&SceneMesh,      5,  2,   6, 23,  &Mesh7     },  // 34
    {&SceneMesh,      5,  6,   6, 19,  &Mesh8     },  // 35
    {&SceneMesh,      5, 14,   6, 12,  &Mesh9     },  // 36
    {&SceneCrawlers,  6,  0,   9,  0,  &Crawlers  },  // 37
    {&SceneField,     6, 24,  14, 63,  nullptr    },  // 38
    {&SceneFade,      6, 24,   6, 30,  &ToBlack   },  // 39
    {&SceneBlobs,     7,  0,  14, 63,  nullptr    },  // 40
    {&SceneWords,    13,  0,  14, 63,  &Words16   },  // 41
    {&SceneWords,    15,  0,  16, 63,  &Words17   },  // 42
    {&SceneRings,    15,  0,  16, 63,  &Rings1    },  // 43
    {&SceneRings,    15,  0,  16, 63,  &Rings2    },  // 44
    {&SceneRings,    15,  0,  16, 63,  &Rings3    },  // 45
    {&SceneDots,     15,  0,  16, 63,  nullptr    },  // 46
    {&SceneEnd,      16, 62,  16, 63,  nullptr    },  // 47
    {nullptr,         0,  0,   0,  0,  nullptr    },  // terminator
};
// clang-format on
