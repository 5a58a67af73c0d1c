// The three fade records. Placeholder until the scene lands.
#include "data/ShowRecords.h"

FadeParams Flash = {}, ToBlack = {}, FromBlack = {};
