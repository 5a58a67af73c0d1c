// The tools' input and output files. An input is read whole through one bounded read, so that a
// folder, an unreadable file or an endless device each give one clear message. An output is
// written under a temporary name beside its target and renamed into place only once it is whole
// and closed without error, so that a failed or interrupted run never leaves a file that looks
// complete; a target that is a device or a pipe (/dev/stdout, /dev/full) is written in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Exit status of a tool whose files fail it (an input it cannot read, an output it cannot write).
inline constexpr int FileStatus = 1;

// The most any tool reads from one input.
inline constexpr uint64_t InputLimitBytes = uint64_t{16} << 20;

// Reads the whole file into bytes. False with "PATH: is a folder", "PATH: cannot be read (WHY)" or
// "PATH: too large (more than 16 MiB)" in error.
bool ReadInputFile(const std::string& path, std::string& bytes, std::string& error,
                   uint64_t limit = InputLimitBytes);
bool ReadInputFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error,
                   uint64_t limit = InputLimitBytes);

// An output being written.
struct OutputFile {
    std::string path;    // the target as given, for messages
    std::string target;  // the file it names, a link followed
    std::string writing; // the file written: a temporary name beside target, or target itself when direct
    int fd      = -1;    // open on writing until committed or abandoned
    bool direct = false; // path is a device or a pipe, written in place
};

// Creates the file to write (its temporary name holds ".part-" and the process id, and keeps the
// target's extension). Another writer (an encoder, a PNG library) may write out.writing itself
// instead of OutputWrite. False with "PATH: cannot be written (WHY)" or "PATH: is a folder".
bool OutputOpen(OutputFile& out, const std::string& path, std::string& error);
// Appends size bytes.
bool OutputWrite(OutputFile& out, const void* data, size_t size, std::string& error);
// Writes size bytes at offset (a header whose sizes are known only at the end).
bool OutputWriteAt(OutputFile& out, uint64_t offset, const void* data, size_t size, std::string& error);
// Closes the file, its errors counting, and renames it onto the target. On failure the temporary
// file is removed and the target left as it was.
bool OutputCommit(OutputFile& out, std::string& error);
// Closes the file and removes it; the target is left as it was.
void OutputAbandon(OutputFile& out);

// Writes a whole output at once: open, write, commit.
bool WriteOutputFile(const std::string& path, const void* data, size_t size, std::string& error);
bool WriteOutputFile(const std::string& path, const std::string& text, std::string& error);

// How a committed generated file stands against the text its source gives now.
enum class CommittedFile { Same, Differs, Unreadable };

// Reads the committed file at path and compares it with text. Differs: line is the line (from 1)
// of the first byte where they part. Unreadable: error says why, as ReadInputFile does.
CommittedFile CompareCommittedFile(const std::string& path, const std::string& text, int& line,
                                   std::string& error);
