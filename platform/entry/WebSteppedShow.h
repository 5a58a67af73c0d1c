// The web page's stepped show, which the page asks for with --stepped: the show rendered frame by
// frame as the capture tool renders it, its chosen frames handed to the page.
#pragma once

// Runs the stepped show of the command line "--stepped [--shots N,N,...] [--lead N]"; does not return.
[[noreturn]] void webRunSteppedShow(int argc, char** argv);
