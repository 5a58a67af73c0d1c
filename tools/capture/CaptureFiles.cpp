// The ffmpeg pipes of qelv-capture, and the check that the video it wrote is whole.
#include "tools/capture/CaptureFiles.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

std::string FindFfmpeg() {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t start     = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) {
            end = dirs.size();
        }
        const std::string dir       = dirs.substr(start, end - start);
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/ffmpeg";
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

bool VideoStart(VideoEncoder& encoder, const std::string& ffmpeg, const std::string& path, int32_t fps,
                int32_t width, int32_t height, std::string& error) {
    if (!OutputOpen(encoder.file, path, error)) {
        return false;
    }
    int video[2], audio[2];
    if (pipe(video) != 0 || pipe(audio) != 0) {
        error = std::string("cannot make pipes: ") + std::strerror(errno);
        OutputAbandon(encoder.file);
        return false;
    }
    // Every end above 10 and closed on exec, so that only descriptors 3 and 4 reach ffmpeg.
    for (int* fd : {&video[0], &video[1], &audio[0], &audio[1]}) {
        const int raised = fcntl(*fd, F_DUPFD_CLOEXEC, 10);
        close(*fd);
        *fd = raised;
    }
    const std::string rate = std::to_string(fps);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // Both inputs are raw and fully described, so ffmpeg need not probe them (probing one pipe while
    // the other fills would stall both sides).
    // clang-format off
    std::vector<std::string> args = {
        ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
        "-probesize", "32", "-analyzeduration", "0",
        "-f", "rawvideo", "-pix_fmt", "rgba", "-s", size, "-r", rate, "-i", "pipe:3",
        "-probesize", "32", "-analyzeduration", "0",
        "-f", "s16le", "-ar", "44100", "-ac", "2", "-i", "pipe:4",
        // For quality: CRF 16 holds the faint trails and wires; the quick preset keeps the cores for
        // the drawing (at a fixed CRF a slower preset makes a smaller file, not a better one).
        "-c:v", "libx264", "-profile:v", "high", "-preset", "veryfast", "-crf", "16", "-pix_fmt", "yuv420p",
        "-r", rate,
        "-c:a", "aac", "-b:a", "192k",
        "-movflags", "+faststart", encoder.file.writing};
    // clang-format on
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) {
        error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
        for (int fd : {video[0], video[1], audio[0], audio[1]}) {
            close(fd);
        }
        OutputAbandon(encoder.file);
        return false;
    }
    if (pid == 0) {
        // ffmpeg reads the frames on descriptor 3 and the sound on 4, in a process group of its
        // own: a Ctrl-C meant for the capture must not cut the video short.
        setpgid(0, 0);
        if (dup2(video[0], 3) != 3 || dup2(audio[0], 4) != 4) {
            _exit(126);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(video[0]);
    close(audio[0]);
    // Slack for ffmpeg reading one stream ahead of the other (it interleaves by time).
    fcntl(video[1], F_SETPIPE_SZ, 1 << 20);
    fcntl(audio[1], F_SETPIPE_SZ, 1 << 20);
    fcntl(video[1], F_SETFL, O_NONBLOCK);
    fcntl(audio[1], F_SETFL, O_NONBLOCK);
    signal(SIGPIPE, SIG_IGN);
    encoder.pid       = pid;
    encoder.videoPipe = video[1];
    encoder.audioPipe = audio[1];
    return true;
}

bool VideoWrite(VideoEncoder& encoder, const uint8_t* rgba, uint32_t rgbaBytes, const int16_t* sound,
                uint32_t soundValues) {
    const uint8_t* data[2] = {rgba, reinterpret_cast<const uint8_t*>(sound)};
    size_t left[2]         = {rgbaBytes, static_cast<size_t>(soundValues) * 2};
    const int fds[2]       = {encoder.videoPipe, encoder.audioPipe};
    while (left[0] > 0 || left[1] > 0) {
        pollfd polls[2];
        nfds_t count = 0;
        int which[2];
        for (int s = 0; s < 2; ++s) {
            if (left[s] > 0) {
                polls[count] = {fds[s], POLLOUT, 0};
                which[count] = s;
                ++count;
            }
        }
        if (poll(polls, count, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        for (nfds_t p = 0; p < count; ++p) {
            if ((polls[p].revents & (POLLERR | POLLHUP)) != 0) {
                return false;
            }
            if ((polls[p].revents & POLLOUT) == 0) {
                continue;
            }
            const int s         = which[p];
            const ssize_t wrote = write(fds[s], data[s], left[s]);
            if (wrote < 0) {
                if (errno == EAGAIN || errno == EINTR) {
                    continue;
                }
                return false;
            }
            data[s] += wrote;
            left[s] -= static_cast<size_t>(wrote);
        }
    }
    return true;
}

namespace {

// Closes the pipes and waits for ffmpeg; true when it ended with status 0.
bool waitForFfmpeg(VideoEncoder& encoder) {
    close(encoder.videoPipe);
    close(encoder.audioPipe);
    encoder.videoPipe = encoder.audioPipe = -1;
    int status                            = 0;
    while (waitpid(encoder.pid, &status, 0) < 0 && errno == EINTR) {
    }
    encoder.pid = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

uint64_t readBig(const uint8_t* at, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = value << 8 | at[i];
    }
    return value;
}

bool endsWith(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

} // namespace

std::string Mp4Fault(const std::string& path, bool namedMp4) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "it is missing";
    }
    in.seekg(0, std::ios::end);
    const auto size = static_cast<uint64_t>(in.tellg());
    if (size == 0) {
        return "it is empty";
    }
    uint8_t head[16];
    in.seekg(0);
    const bool isMp4 = in.read(reinterpret_cast<char*>(head), 8) && std::memcmp(head + 4, "ftyp", 4) == 0;
    if (!isMp4) {
        return namedMp4 ? "it does not begin as an MP4 file does" : "";
    }
    // The top-level boxes: each a 32-bit size (1: a 64-bit size follows; 0: to the end) and a type.
    bool movie = false, data = false;
    uint64_t at = 0;
    while (at < size) {
        in.seekg(static_cast<std::streamoff>(at));
        if (size - at < 8 || !in.read(reinterpret_cast<char*>(head), 8)) {
            return "its last box is cut short";
        }
        uint64_t box = readBig(head, 4), header = 8;
        if (box == 1) {
            if (size - at < 16 || !in.read(reinterpret_cast<char*>(head + 8), 8)) {
                return "its last box is cut short";
            }
            box    = readBig(head + 8, 8);
            header = 16;
        } else if (box == 0) {
            box = size - at;
        }
        if (box < header || box > size - at) {
            return "its last box is cut short";
        }
        movie = movie || std::memcmp(head + 4, "moov", 4) == 0;
        data  = data || std::memcmp(head + 4, "mdat", 4) == 0;
        at += box;
    }
    return !movie ? "it holds no movie header (moov)" : !data ? "it holds no media data (mdat)" : "";
}

bool VideoFinish(VideoEncoder& encoder, std::string& error) {
    if (encoder.pid < 0) {
        return true;
    }
    if (!waitForFfmpeg(encoder)) {
        error = "ffmpeg failed to write " + encoder.file.path;
        OutputAbandon(encoder.file);
        return false;
    }
    const std::string& target = encoder.file.target;
    const bool namedMp4 = endsWith(target, ".mp4") || endsWith(target, ".m4v") || endsWith(target, ".mov");
    const std::string fault = encoder.file.direct ? "" : Mp4Fault(encoder.file.writing, namedMp4);
    if (!fault.empty()) {
        error = "ffmpeg ended without writing a whole " + encoder.file.path + ": " + fault;
        OutputAbandon(encoder.file);
        return false;
    }
    return OutputCommit(encoder.file, error);
}

void VideoAbandon(VideoEncoder& encoder) {
    if (encoder.pid >= 0) {
        kill(encoder.pid, SIGTERM);
        waitForFfmpeg(encoder);
    }
    OutputAbandon(encoder.file);
}
