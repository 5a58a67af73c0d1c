// WAV writing and the ffmpeg pipes of qelv-capture.
#include "tools/capture/CaptureFiles.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void putU16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}
void putU32(uint8_t* at, uint32_t value) {
    putU16(at, value & 0xFFFF);
    putU16(at + 2, value >> 16);
}

// The 44-byte header of a PCM WAV file holding dataBytes of 16-bit stereo at 44,100 Hz.
void wavHeader(uint8_t* header, uint32_t dataBytes) {
    std::memcpy(header, "RIFF", 4);
    putU32(header + 4, 36 + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    putU32(header + 16, 16);
    putU16(header + 20, 1);      // PCM
    putU16(header + 22, 2);      // channels
    putU32(header + 24, 44100);  // frames a second
    putU32(header + 28, 176400); // bytes a second
    putU16(header + 32, 4);      // bytes a frame
    putU16(header + 34, 16);     // bits a value
    std::memcpy(header + 36, "data", 4);
    putU32(header + 40, dataBytes);
}

} // namespace

bool WavOpen(WavFile* wav, const std::string& path) {
    wav->file      = std::fopen(path.c_str(), "wb");
    wav->dataBytes = 0;
    if (wav->file == nullptr) {
        return false;
    }
    uint8_t header[44];
    wavHeader(header, 0);
    return std::fwrite(header, 1, sizeof header, wav->file) == sizeof header;
}

bool WavWrite(WavFile* wav, const int16_t* values, uint32_t count) {
    uint8_t bytes[4096];
    uint32_t done = 0;
    while (done < count) {
        const uint32_t run = count - done < 2048 ? count - done : 2048;
        for (uint32_t i = 0; i < run; ++i) {
            putU16(bytes + i * 2, static_cast<uint16_t>(values[done + i]));
        }
        if (std::fwrite(bytes, 2, run, wav->file) != run) {
            return false;
        }
        done += run;
    }
    wav->dataBytes += count * 2;
    return true;
}

bool WavClose(WavFile* wav) {
    if (wav->file == nullptr) {
        return true;
    }
    uint8_t header[44];
    wavHeader(header, wav->dataBytes);
    bool ok =
        std::fseek(wav->file, 0, SEEK_SET) == 0 && std::fwrite(header, 1, sizeof header, wav->file) == 44;
    ok        = std::fclose(wav->file) == 0 && ok;
    wav->file = nullptr;
    return ok;
}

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

bool VideoStart(VideoEncoder* encoder, const std::string& ffmpeg, const std::string& path, int32_t fps,
                std::string* error) {
    int video[2], audio[2];
    if (pipe(video) != 0 || pipe(audio) != 0) {
        *error = std::string("cannot make pipes: ") + std::strerror(errno);
        return false;
    }
    // Every end above 10 and closed on exec, so that only descriptors 3 and 4 reach ffmpeg.
    for (int* fd : {&video[0], &video[1], &audio[0], &audio[1]}) {
        const int raised = fcntl(*fd, F_DUPFD_CLOEXEC, 10);
        close(*fd);
        *fd = raised;
    }
    const std::string rate = std::to_string(fps);
    // Both inputs are raw and fully described, so ffmpeg need not probe them (probing one pipe while
    // the other fills would stall both sides).
    // clang-format off
    std::vector<std::string> args = {
        ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
        "-probesize", "32", "-analyzeduration", "0",
        "-f", "rawvideo", "-pix_fmt", "rgba", "-s", "640x480", "-r", rate, "-i", "pipe:3",
        "-probesize", "32", "-analyzeduration", "0",
        "-f", "s16le", "-ar", "44100", "-ac", "2", "-i", "pipe:4",
        "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p",
        "-c:a", "aac", "-b:a", "192k",
        "-movflags", "+faststart", path};
    // clang-format on
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) {
        *error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
        return false;
    }
    if (pid == 0) {
        // ffmpeg reads the frames on descriptor 3 and the sound on 4.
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
    encoder->pid       = pid;
    encoder->videoPipe = video[1];
    encoder->audioPipe = audio[1];
    return true;
}

bool VideoWrite(VideoEncoder* encoder, const uint8_t* rgba, uint32_t rgbaBytes, const int16_t* sound,
                uint32_t soundValues) {
    const uint8_t* data[2] = {rgba, reinterpret_cast<const uint8_t*>(sound)};
    size_t left[2]         = {rgbaBytes, static_cast<size_t>(soundValues) * 2};
    const int fds[2]       = {encoder->videoPipe, encoder->audioPipe};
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

bool VideoFinish(VideoEncoder* encoder) {
    if (encoder->pid < 0) {
        return true;
    }
    close(encoder->videoPipe);
    close(encoder->audioPipe);
    int status = 0;
    while (waitpid(encoder->pid, &status, 0) < 0 && errno == EINTR) {
    }
    encoder->pid = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
