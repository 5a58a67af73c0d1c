// Bounded reads of whole input files, and outputs written under a temporary name beside their
// target that take the target's name only once they are whole.
#include "tools/common/ToolFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Reads errno, so it has to run before another system call can change it; callers build the
// message first and close or unlink afterwards.
std::string why() {
    return std::string(" (") + std::strerror(errno) + ")";
}

std::string sizeText(uint64_t bytes) {
    constexpr uint64_t mebibyte = uint64_t{1} << 20;
    // 16,777,216 reads as "16 MiB"; a limit that is no whole number of mebibytes, such as
    // 1,000,000, is given in bytes.
    return bytes % mebibyte == 0 ? std::to_string(bytes / mebibyte) + " MiB"
                                 : std::to_string(bytes) + " bytes";
}

// Serves both overloads of ReadInputFile, since a string and a byte vector share the members used
// here. On failure bytes is left empty, not holding a part of the file.
template <typename Bytes>
bool readWhole(const std::string& path, Bytes& bytes, std::string& error, uint64_t limit) {
    bytes.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": cannot be read" + why();
        return false;
    }
    struct stat status = {};
    // A folder can be opened for reading and would fail only at the first read, so it is asked
    // about here. Should fstat itself fail, the EISDIR case below still gives the same message.
    if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        close(fd);
        error = path + ": is a folder";
        return false;
    }
    // Read in blocks until the end, or until one byte more than the limit is in.
    constexpr size_t block = 1 << 16;
    for (;;) {
        const size_t have   = bytes.size();
        // have is at most limit here, so room is at least 1 and a read of 0 bytes can only mean
        // the end. With exactly limit bytes in, one more byte is asked for: getting it means too
        // large, getting none means the file just fits. limit must be below the largest uint64_t,
        // or the sum wraps to 0.
        const uint64_t room = limit + 1 - have;
        const size_t want   = room < block ? static_cast<size_t>(room) : block;
        bytes.resize(have + want);
        const ssize_t got = read(fd, bytes.data() + have, want);
        if (got < 0 && errno == EINTR) {
            // The interrupted read brought nothing, so the space made for it is taken back before
            // trying again.
            bytes.resize(have);
            continue;
        }
        if (got < 0) {
            error = path + (errno == EISDIR ? ": is a folder" : ": cannot be read" + why());
            close(fd);
            bytes.clear();
            return false;
        }
        // A read may bring less than was asked for, as from a pipe; the buffer shrinks to what
        // came and the loop goes on.
        bytes.resize(have + static_cast<size_t>(got));
        if (got == 0) {
            break;
        }
        if (bytes.size() > limit) {
            close(fd);
            bytes.clear();
            error = path + ": too large (more than " + sizeText(limit) + ")";
            return false;
        }
    }
    close(fd);
    return true;
}

// The folder part of a path with its slash ("" for the current folder), and the name after it.
void splitPath(const std::string& path, std::string& folder, std::string& name) {
    const size_t slash = path.rfind('/');
    folder             = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    name               = slash == std::string::npos ? path : path.substr(slash + 1);
}

// Repeats until everything is out, since one call may take only part of the data. Without an
// offset the bytes go to the file's current position; with one, pwrite leaves that position alone
// and *offset moves on with each part. A size of 0 succeeds without a call.
bool writeAll(OutputFile& out, const uint8_t* data, size_t size, uint64_t* offset, std::string& error) {
    while (size > 0) {
        const ssize_t wrote = offset != nullptr ? pwrite(out.fd, data, size, static_cast<off_t>(*offset))
                                                : write(out.fd, data, size);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            // A write that takes nothing sets no errno, so it is set to "no space" here; otherwise
            // the message would give the reason of some earlier failure.
            if (wrote == 0) {
                errno = ENOSPC;
            }
            error = out.path + ": cannot be written" + why();
            return false;
        }
        data += wrote;
        size -= static_cast<size_t>(wrote);
        if (offset != nullptr) {
            *offset += static_cast<uint64_t>(wrote);
        }
    }
    return true;
}

} // namespace

bool ReadInputFile(const std::string& path, std::string& bytes, std::string& error, uint64_t limit) {
    return readWhole(path, bytes, error, limit);
}

bool ReadInputFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error, uint64_t limit) {
    return readWhole(path, bytes, error, limit);
}

bool OutputOpen(OutputFile& out, const std::string& path, std::string& error) {
    // Whatever out held is forgotten, not closed, so an earlier output must be committed or
    // abandoned before out is used again.
    out        = OutputFile{};
    out.path   = path;
    out.target = path;
    // A link is followed, so that the file it names is replaced and the link kept.
    struct stat status = {};
    // lstat looks at the link itself, where stat would already look through it.
    if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        if (char* real = realpath(path.c_str(), nullptr)) {
            out.target = real;
            std::free(real);
        }
    }
    // From here status describes the target, and its mode is used again at the end for the new
    // file's permissions.
    const bool exists = stat(out.target.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) {
        error = path + ": is a folder";
        return false;
    }
    if (exists && !S_ISREG(status.st_mode)) {
        // A device, a pipe or a socket takes the bytes as they come.
        out.direct  = true;
        out.writing = out.target;
        out.fd      = open(out.target.c_str(), O_WRONLY | O_CLOEXEC);
        if (out.fd < 0) {
            error = path + ": cannot be written" + why();
            return false;
        }
        return true;
    }
    std::string folder, name;
    splitPath(out.target, folder, name);
    // For "art/cover.png" and process 1234 the name becomes "art/cover.part-1234.png". Staying in
    // the target's folder keeps both names on one file system, which rename needs. A name such as
    // ".profile" has its only dot in front and counts as having no extension.
    const size_t dot        = name.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem  = hasExtension ? name.substr(0, dot) : name;
    const std::string ext   = hasExtension ? name.substr(dot) : std::string();
    const std::string mark  = folder + stem + ".part-" + std::to_string(getpid());
    for (int attempt = 0; attempt < 100 && out.fd < 0; ++attempt) {
        out.writing = mark;
        if (attempt > 0) {
            out.writing += '-';
            out.writing += std::to_string(attempt);
        }
        out.writing += ext;
        // O_EXCL refuses a name that exists, so a file left by another run is not overwritten.
        // Only that refusal leads to another try, with "-1", "-2" and so on; other errors end the
        // loop with errno kept for the message.
        out.fd = open(out.writing.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (out.fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (out.fd < 0) {
        error = path + ": cannot be written" + why();
        return false;
    }
    if (exists) {
        // The mode given to open is cut by the process's umask, while fchmod sets it exactly. Its
        // result is not looked at, so the output goes on without it.
        fchmod(out.fd, status.st_mode & 07777); // the replaced file's permissions
    }
    return true;
}

bool OutputWrite(OutputFile& out, const void* data, size_t size, std::string& error) {
    return writeAll(out, static_cast<const uint8_t*>(data), size, nullptr, error);
}

// offset is a copy, so the caller's own value does not move. This needs an output that can seek;
// on a pipe it fails.
bool OutputWriteAt(OutputFile& out, uint64_t offset, const void* data, size_t size, std::string& error) {
    return writeAll(out, static_cast<const uint8_t*>(data), size, &offset, error);
}

bool OutputCommit(OutputFile& out, std::string& error) {
    const int fd = out.fd;
    // Cleared before closing, so that a later OutputAbandon cannot close the same number twice.
    out.fd       = -1;
    // Closing can report a write error that came late, so it is checked before the target is
    // touched.
    if (fd >= 0 && close(fd) != 0) {
        error = out.path + ": cannot be written" + why();
        if (!out.direct) {
            unlink(out.writing.c_str());
        }
        return false;
    }
    // rename swaps the file in as one step: the target's name leads to the old content or the new,
    // not to a mixture.
    if (!out.direct && rename(out.writing.c_str(), out.target.c_str()) != 0) {
        error = out.path + ": cannot be written" + why();
        unlink(out.writing.c_str());
        return false;
    }
    return true;
}

// Meant for an output that OutputOpen opened: when no file could be created, writing may still
// hold a name that belongs to someone else. A second call does nothing, since both fd and writing
// are cleared. What a device or pipe already took stays there.
void OutputAbandon(OutputFile& out) {
    if (out.fd >= 0) {
        close(out.fd);
        out.fd = -1;
    }
    if (!out.direct && !out.writing.empty()) {
        unlink(out.writing.c_str());
    }
    out.writing.clear();
}

bool WriteOutputFile(const std::string& path, const void* data, size_t size, std::string& error) {
    OutputFile out;
    if (!OutputOpen(out, path, error)) {
        return false;
    }
    // A failed write leaves the temporary file to be removed here, whereas OutputCommit cleans up
    // after its own failures.
    if (!OutputWrite(out, data, size, error)) {
        OutputAbandon(out);
        return false;
    }
    return OutputCommit(out, error);
}

bool WriteOutputFile(const std::string& path, const std::string& text, std::string& error) {
    return WriteOutputFile(path, text.data(), text.size(), error);
}

CommittedFile CompareCommittedFile(const std::string& path, const std::string& text, int& line,
                                   std::string& error) {
    std::string committed;
    if (!ReadInputFile(path, committed, error))
        return CommittedFile::Unreadable;
    if (committed == text)
        return CommittedFile::Same;
    size_t at = 0;
    line      = 1;
    while (at < committed.size() && at < text.size() && committed[at] == text[at]) {
        // Adds 1 for each newline in the part both share. "a\nb" against "a\nc" agrees on two
        // bytes, one of them a newline, so line is 2. If one text is the start of the other, they
        // part at the end of the shorter.
        line += committed[at] == '\n';
        ++at;
    }
    return CommittedFile::Differs;
}
