// The readers of the show source's files, in the order ReadShowSource calls them: the colours,
// then each file of params records, then the script (which names them). Each reads its own
// file's rows and reports the first mistake as "FILE:LINE: what"; ReadShowSource checks what one
// file names of another.
#pragma once

#include "tools/show/ShowNames.h"
#include "tools/show/ShowSource.h"

#include <string>

// colours.txt: NAME RED GREEN BLUE ALPHA [clamped].
bool ReadColourFile(const std::string& path, ShowSource& source, std::string& error);

// crawlers.txt, fades.txt, rings.txt, meshes.txt or words.txt: one record a row.
bool ReadRecordFile(RecordKind records, const std::string& path, ShowSource& source, std::string& error);

// script.txt: KIND START END RECORD, in table order.
bool ReadScriptFile(const std::string& path, ShowSource& source, std::string& error);
