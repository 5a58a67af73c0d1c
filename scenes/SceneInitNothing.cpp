// The shared scene init that does nothing: the init of every kind whose records are ready as they
// stand.
#include "scenes/SceneInitNothing.h"

void sceneInitNothing(void*) {}
