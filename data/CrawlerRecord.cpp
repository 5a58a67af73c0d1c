// The crawler record shared by the three crawler entries. Placeholder until the scene lands.
#include "data/ShowRecords.h"

CrawlerParams Crawlers = {};
