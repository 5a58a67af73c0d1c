// The one scene init that does nothing, shared by the scene kinds whose records need no preparing
// (the clear, end, mesh and ring scenes): they take their records as they stand.
#pragma once

// Ignores its record, which may be none.
void sceneInitNothing(void* params);
