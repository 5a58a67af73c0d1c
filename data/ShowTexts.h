// The texts the word scene writes, each a NUL-terminated tape. Still words draw straight from their
// text, so the texts are writable arrays. Written by tools/glyphgen from data/texts/texts.txt.
#pragma once

extern char TextT1[];  // the greeting: a word of 2 letters
extern char TextT2[];  // a word of 8 letters, above TextT3
extern char TextT3[];  // a word of 5 letters
extern char TextT4[];  // the four waving words: 5 letters
extern char TextT5[];  // 4 letters
extern char TextT6[];  // 7 letters
extern char TextT7[];  // 5 letters
extern char TextT8[];  // the echoed phrase: 45 characters, four words between runs of spaces
extern char TextT9[];  // the first long scroller: 87 characters
extern char TextT10[]; // the closing scroller: 71 characters
