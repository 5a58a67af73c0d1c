// One tool's command line, read word by word: options (their value the next word or after "="),
// positional words, whole numbers within a range, ORDER:ROW song positions, and --help or -h. The
// first mistake is kept; finish() prints the usage or that mistake and gives the exit status.
//
//   CommandLine line("qelv-capture", Usage, argc, argv);
//   while (line.next()) {
//       if (line.is("--fps"))
//           line.number(1, 1000, options.fps);
//       else if (line.positional())
//           source = line.word();
//       else
//           line.unknown();
//   }
//   if (const int status = line.finish(); status >= 0)
//       return status; // 0 after --help, 2 after a mistake
#pragma once

#include "music/SongPos.h"

#include <cstdint>
#include <string>
#include <vector>

// Exit status of a command line the tool cannot follow.
inline constexpr int UsageStatus = 2;

class CommandLine {
  public:
    // program names the tool in messages ("qelv-song wav"); usage is the text --help prints; the
    // words read are argv[first] onward.
    CommandLine(std::string program, std::string usage, int argc, const char* const* argv, int first = 1);

    // Steps to the next word: false at the end, and once --help, -h or a mistake was met.
    bool next();
    // The word is the option name, alone or as name=value.
    bool is(const char* name) const;
    // The word is no option: it does not begin with '-', is "-" itself, or comes after "--".
    bool positional() const;
    // The word as given.
    const std::string& word() const;

    // The current option takes no value: true, or false with a mistake when one was attached.
    bool flag();
    // The current option's value (the next word, or what follows "="); false with a mistake when
    // there is none.
    bool text(std::string& value);
    // The value as a whole decimal number from low to high.
    bool number(int64_t low, int64_t high, int32_t& value);
    // The value as ORDER:ROW, each a whole decimal number from 0 to 255.
    bool position(SongPos& value);
    // The word is none the tool knows: an unknown option, or an argument too many.
    void unknown();
    // Keeps a mistake the tool found itself; only the first one counts.
    void fail(const std::string& what);

    bool helpAsked() const { return help; }
    bool failed() const { return !firstMistake.empty(); }
    const std::string& mistake() const { return firstMistake; }
    const std::string& name() const { return program; }

    // After the words are read. With --help: prints the usage on standard output, returns 0.
    // After a mistake: prints one line on standard error naming it and pointing at --help,
    // returns UsageStatus. Otherwise returns -1 and prints nothing.
    int finish();

  private:
    // An option given "=value" that took none.
    void checkUnusedValue();
    // As text(), but a following word that is a negative number ("-1", "-3:0") is the value, so
    // that the mistake named is its sign rather than a missing value.
    bool negativeValue(std::string& value);

    std::string program;
    std::string usage;
    std::vector<std::string> words;
    size_t following = 0;       // index of the word after the current one
    std::string current;        // the word being read
    std::string optionName;     // the current word up to any "="
    std::string attached;       // what follows "=" in "--name=value"
    bool hasAttached   = false; // the current word holds "="
    bool attachedTaken = false; // its value was read
    bool isOption      = false; // the current word is an option
    bool optionsEnded  = false; // "--" was met: every word after it is positional
    bool help          = false;
    std::string firstMistake;
};

// A value as a one-line message shows it: in double quotes, control characters as \xNN.
std::string Quoted(const std::string& value);
