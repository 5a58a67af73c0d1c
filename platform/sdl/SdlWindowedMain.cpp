// The process entry of qelv-windowed, the show in a 640x480 window for development. Unlike the show
// it reads a command line (through the tools' helper: --help), then runs the show as the show's own
// entry does, the status ending the process at once.
#include "platform/PlatformExit.h"
#include "runtime/ShowMain.h"
#include "tools/common/CommandLine.h"

namespace {

const char* const Usage = "usage: qelv-windowed\n"
                          "Runs the show in a 640x480 window whose picture and viewport follow its size,\n"
                          "for development. Escape or closing the window ends it.\n"
                          "\n"
                          "  -h, --help  this text\n";

} // namespace

int main(int argc, char** argv) {
    CommandLine line("qelv-windowed", Usage, argc, argv);
    while (line.next()) {
        line.unknown();
    }
    if (const int status = line.finish(); status >= 0) {
        return status;
    }
    PlatformExit(ShowMain());
}
