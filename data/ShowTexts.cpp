// The show's texts, as data/texts/texts.txt gives them; each is a writable NUL-terminated tape.
// Written by tools/glyphgen (qelv-glyphgen data); edit the source, not this file.
#include "data/ShowTexts.h"

// clang-format off
char TextT1[] = "hi"; // 2 characters
char TextT2[] = "everyone"; // 8 characters
char TextT3[] = "relax"; // 5 characters
char TextT4[] = "drift"; // 5 characters
char TextT5[] = "bend"; // 4 characters
char TextT6[] = "ripples"; // 7 characters
char TextT7[] = "float"; // 5 characters
char TextT8[] = "               this one is it                "; // 45 characters
char TextT9[] = "                          one process  :  one tune!  all pictures  are rendered  live  "; // 87 characters
char TextT10[] = "                         done   :   thanks  for  your  time   :     bye"; // 71 characters
// clang-format on
