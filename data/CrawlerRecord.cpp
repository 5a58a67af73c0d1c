// The crawler records: the wipe timer and its period. Entries that share a record share its timer.
// Written by qelv-show (tools/show) from data/show/crawlers.txt; edit the source, not this file.
#include "data/ShowRecords.h"

// clang-format off
//                       elapsed lastSeconds period
CrawlerParams Crawlers = {0,     0,          8};
// clang-format on
