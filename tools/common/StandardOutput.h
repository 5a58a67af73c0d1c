// The check that what a tool printed on standard output reached it. Output that cannot be written
// (a full disk, a closed descriptor, /dev/full) is otherwise lost without a word when the process
// ends; CommandLine starts this check for every tool, so a tool gets it by reading its command line.
#pragma once

#include <string>

// From here on, when the process ends through exit() or a return from main, standard output is
// flushed and closed; should that fail, "PROGRAM: standard output cannot be written (WHY)" goes to
// standard error and the exit status becomes 1. The latest call's name counts ("qelv-song wav"
// after "qelv-song").
void WatchStandardOutput(const std::string& program);
