// Starts the tests' child processes with posix_spawn: arguments, environment, log file and group.
#include "tests/support/ChildProcess.h"

#include "tests/support/ProcessEnvironment.h"

#include <fcntl.h>
#include <spawn.h>

// Turns the arguments and environment into null-terminated pointer arrays, queues the descriptor
// changes the child makes before its program runs, then spawns it without waiting, so reaping the
// child is left to the caller.
pid_t spawnChild(std::vector<std::string> args, const std::vector<std::string>& extraEnv,
                 const ChildOptions& options) {
    // The pointers lead into args' own strings, so args must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    std::vector<char*> envp = environmentWith(extraEnv, env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int logFd = options.logErrorsOnly ? 2 : 1;
    posix_spawn_file_actions_addopen(&actions, logFd, options.log.c_str(),
                                     O_WRONLY | O_CREAT | (options.appendToLog ? O_APPEND : O_TRUNC), 0644);
    // File actions run in the order added: 1 is already the log here, so 2 shares its file offset
    // and neither stream overwrites the other.
    if (!options.logErrorsOnly)
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else if (!options.outputLog.empty())
        posix_spawn_file_actions_addopen(&actions, 1, options.outputLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    // The duplicate under a new number stays open across exec even if passFd is close-on-exec.
    if (options.passFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, options.passFd, options.passAs);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (options.ownGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        // Group 0 means the child's own pid, so a kill of -pid reaches the whole group.
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = -1;
    // A failure comes back as a nonzero error number and may leave pid unspecified, hence the
    // reset.
    if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}
