// The show source written as the C++ data files the show compiles (data/ShowScript.h and .cpp,
// data/ShowRecords.h, data/ShowEntryNames.cpp and the five files of params records), tables that
// read like the source, each saying at its top what it was written from.
#pragma once

#include "tools/show/ShowSource.h"

#include <string>
#include <vector>

struct ShowCppFile {
    std::string name; // in the data folder: "ShowScript.cpp"
    std::string text;
};

// Every file, in a fixed order.
std::vector<ShowCppFile> WriteShowCpp(const ShowSource& source);

// A float as a C++ literal that the compiler turns into exactly that float: a whole number as an
// integer ("160"), otherwise the shortest decimal that reads back as it, with "f" ("0.01f").
std::string CppFloat(float value);
