// The crawler record shared by the three crawler entries: the wipe timer and its period.
#include "data/ShowRecords.h"

// clang-format off
//                        elapsed  lastSeconds  period
CrawlerParams Crawlers = {0.0f,    0.0f,        8.0f};
// clang-format on
