// Builds a child process's environment from the test's own with some entries replaced.
#include "tests/support/ProcessEnvironment.h"

#include <unistd.h>

// The wanted entries go into storage first, then each inherited one whose name before '=' matches
// none of them. Pointers are taken only once storage has stopped growing, since a later push_back
// could move the strings and leave them dangling.
std::vector<char*> environmentWith(const std::vector<std::string>& extra, std::vector<std::string>& storage) {
    storage = extra;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced           = false;
        for (const std::string& entryWanted : extra)
            replaced =
                replaced || entry.substr(0, entry.find('=')) == entryWanted.substr(0, entryWanted.find('='));
        if (!replaced)
            storage.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : storage)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    return envp;
}
