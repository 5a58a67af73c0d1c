// What the web backend's files share beyond the platform interface: the scheduling of the fiber
// threads at each swap.
#pragma once

// Runs a thread whose sleep is over until it sleeps again (called at each buffer swap).
void webRunDueThreads();
