// The five ring records. Placeholder until the scene lands.
#include "data/ShowRecords.h"

RingParams Rings1 = {}, Rings2 = {}, Rings3 = {}, Rings4 = {}, Rings5 = {};
