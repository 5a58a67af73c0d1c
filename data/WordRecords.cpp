// The seventeen word records. Placeholder until the scene lands.
#include "data/ShowRecords.h"

WordParams Words1 = {}, Words2 = {}, Words3 = {}, Words4 = {}, Words5 = {}, Words6 = {}, Words7 = {},
           Words8 = {}, Words9 = {}, Words10 = {}, Words11 = {}, Words12 = {}, Words13 = {}, Words14 = {},
           Words15 = {}, Words16 = {}, Words17 = {};
