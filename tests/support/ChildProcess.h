// Child processes of the tests: a program started with posix_spawn, the test's environment with
// some entries replaced, its output in a log file, optionally in a process group of its own.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct ChildOptions {
    std::string log;               // file of the child's standard output and standard error
    bool logErrorsOnly    = false; // only standard error to log; standard output stays the test's...
    std::string outputLog = "";    // ...or goes to this file, when named
    bool appendToLog      = false; // add to log instead of starting it afresh
    int passFd            = -1;    // a descriptor of the test's handed to the child...
    int passAs            = -1;    // ...under this number
    bool ownGroup         = false; // a process group of its own, whose id is the child's
};

// Starts args[0] (looked up on PATH unless it holds a '/') with args, and extraEnv's "NAME=value"
// entries replacing those of the test's environment; the child's id, or -1 when it cannot start.
pid_t spawnChild(std::vector<std::string> args, const std::vector<std::string>& extraEnv,
                 const ChildOptions& options);
