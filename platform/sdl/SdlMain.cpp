// The show's process entry on Linux.
#include "runtime/ShowMain.h"

int main() {
    return ShowMain();
}
