// The capture's frame pipeline: a ring of the picture's pixel buffers, each lent mapped to the
// workers that need its frame (a PNG writer, the video feeder) and reused once they are done.
#include "tools/capture/FramePipeline.h"

#include "platform/gl/PictureFramebuffer.h"
#include "platform/headless/HeadlessContext.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int32_t FramesInFlight = 2; // frames read back but not yet taken: the drawing ahead of them

struct Slot {
    int64_t frame        = -1;
    const uint8_t* bytes = nullptr; // mapped, top row first; null while not lent
    std::vector<int16_t> sound;
    int32_t users = 0; // workers still reading it
};

struct Pipeline {
    FrameOutputs outputs;
    bool started = false;
    Slot slots[PictureReadSlots];
    std::deque<int32_t> reading; // slots read back, oldest first, not yet lent
    std::mutex lock;
    std::condition_variable changed;
    std::deque<int32_t> pngJobs;   // slots waiting for a PNG writer
    std::deque<int32_t> videoJobs; // slots waiting for the video feeder, in frame order
    bool stopping = false;
    std::string failure; // the first output's failure, or empty
    std::vector<std::thread> workers;
};

Pipeline pipeline;

void fail(const std::string& message) {
    std::lock_guard<std::mutex> guard(pipeline.lock);
    if (pipeline.failure.empty()) {
        pipeline.failure = message;
    }
}

void release(int32_t slot) {
    std::lock_guard<std::mutex> guard(pipeline.lock);
    pipeline.slots[slot].users -= 1;
    pipeline.changed.notify_all();
}

// Takes the next slot of jobs, waiting; -1 when the pipeline stops and nothing is left.
int32_t nextJob(std::deque<int32_t>& jobs) {
    std::unique_lock<std::mutex> guard(pipeline.lock);
    pipeline.changed.wait(guard, [&] { return !jobs.empty() || pipeline.stopping; });
    if (jobs.empty()) {
        return -1;
    }
    const int32_t slot = jobs.front();
    jobs.pop_front();
    return slot;
}

void pngWorker() {
    const FrameOutputs& out = pipeline.outputs;
    for (int32_t slot; (slot = nextJob(pipeline.pngJobs)) >= 0;) {
        const Slot& s = pipeline.slots[slot];
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%05lld.png", static_cast<long long>(s.frame));
        // Under a temporary name until whole, as every output of the tools.
        const std::string path = out.framesDir + name;
        OutputFile file;
        std::string error;
        if (!OutputOpen(file, path, error)) {
            fail(error);
        } else if (!writeRgbaPng(file.writing.c_str(), s.bytes, out.width, out.height, false, true)) {
            const std::string why = std::strerror(errno);
            OutputAbandon(file);
            fail(path + ": cannot be written (" + why + ")");
        } else if (!OutputCommit(file, error)) {
            fail(error);
        }
        release(slot);
    }
}

void videoFeeder() {
    const FrameOutputs& out = pipeline.outputs;
    const auto frameBytes   = static_cast<uint32_t>(out.width) * static_cast<uint32_t>(out.height) * 4;
    bool feeding            = true;
    for (int32_t slot; (slot = nextJob(pipeline.videoJobs)) >= 0;) {
        const Slot& s = pipeline.slots[slot];
        if (feeding && !VideoWrite(*out.video, s.bytes, frameBytes, s.sound.data(),
                                   static_cast<uint32_t>(s.sound.size()))) {
            fail("ffmpeg stopped reading");
            feeding = false; // the rest are let go unsent
        }
        release(slot);
    }
}

// Lends the oldest slot read back to the workers that need it.
bool lendOldest(std::string* error) {
    const int32_t slot = pipeline.reading.front();
    pipeline.reading.pop_front();
    const uint8_t* bytes = pictureReadMap(slot);
    if (bytes == nullptr) {
        *error = "cannot read the picture back";
        return false;
    }
    std::lock_guard<std::mutex> guard(pipeline.lock);
    Slot& s = pipeline.slots[slot];
    s.bytes = bytes;
    s.users = 0;
    if (!pipeline.outputs.framesDir.empty()) {
        pipeline.pngJobs.push_back(slot);
        s.users += 1;
    }
    if (pipeline.outputs.video != nullptr) {
        pipeline.videoJobs.push_back(slot);
        s.users += 1;
    }
    pipeline.changed.notify_all();
    return true;
}

// Waits until no worker reads slot any more and hands its mapping back.
void reclaim(int32_t slot) {
    std::unique_lock<std::mutex> guard(pipeline.lock);
    pipeline.changed.wait(guard, [&] { return pipeline.slots[slot].users == 0; });
    if (pipeline.slots[slot].bytes != nullptr) {
        pipeline.slots[slot].bytes = nullptr;
        guard.unlock();
        pictureReadEnd(slot);
    }
}

} // namespace

bool FramePipelineStart(const FrameOutputs& outputs, std::string* error) {
    pipeline.outputs = outputs;
    // A trial read into every slot makes its buffers before the first frame; its bytes are let go.
    for (int32_t slot = 0; slot < PictureReadSlots; ++slot) {
        if (!pictureReadBegin(slot) || pictureReadMap(slot) == nullptr) {
            *error = "the GL context reads no pictures into pixel buffers";
            return false;
        }
        pictureReadEnd(slot);
    }
    pipeline.started = true;
    // The workers take no SIGINT or SIGTERM: those go to the drawing thread, which stops the capture.
    sigset_t stops, before;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, &before);
    if (!outputs.framesDir.empty()) {
        // PNG compression is the slow step: a writer for each core but two (the drawing's and the
        // video's), at most as many as the slots that can be lent at once.
        const int32_t cores   = static_cast<int32_t>(std::thread::hardware_concurrency());
        const int32_t writers = std::clamp(cores - 2, 1, PictureReadSlots - FramesInFlight - 1);
        for (int32_t i = 0; i < writers; ++i) {
            pipeline.workers.emplace_back(pngWorker);
        }
    }
    if (outputs.video != nullptr) {
        pipeline.workers.emplace_back(videoFeeder);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return true;
}

bool FramePipelineAdd(int64_t frame, const int16_t* sound, uint32_t soundValues, std::string* error) {
    const auto slot = static_cast<int32_t>(frame % PictureReadSlots);
    reclaim(slot);
    {
        std::lock_guard<std::mutex> guard(pipeline.lock);
        if (!pipeline.failure.empty()) {
            *error = pipeline.failure;
            return false;
        }
        Slot& s = pipeline.slots[slot];
        s.frame = frame;
        s.sound.assign(sound, sound + soundValues);
    }
    if (!pictureReadBegin(slot)) {
        *error = "cannot read the picture back";
        return false;
    }
    pipeline.reading.push_back(slot);
    if (static_cast<int32_t>(pipeline.reading.size()) > FramesInFlight) {
        return lendOldest(error);
    }
    return true;
}

bool FramePipelineFinish(std::string* error) {
    if (!pipeline.started) {
        return true;
    }
    pipeline.started = false;
    bool ok          = true;
    while (!pipeline.reading.empty() && ok) {
        ok = lendOldest(error);
    }
    {
        std::lock_guard<std::mutex> guard(pipeline.lock);
        pipeline.stopping = true;
        pipeline.changed.notify_all();
    }
    for (std::thread& worker : pipeline.workers) {
        worker.join();
    }
    pipeline.workers.clear();
    for (int32_t slot = 0; slot < PictureReadSlots; ++slot) {
        reclaim(slot);
    }
    if (ok && !pipeline.failure.empty()) {
        *error = pipeline.failure;
        ok     = false;
    }
    return ok;
}
