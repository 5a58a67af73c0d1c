// The nine mesh records. Placeholder until the scene lands.
#include "data/ShowRecords.h"

MeshParams Mesh1 = {}, Mesh2 = {}, Mesh3 = {}, Mesh4 = {}, Mesh5 = {}, Mesh6 = {}, Mesh7 = {}, Mesh8 = {},
           Mesh9 = {};
