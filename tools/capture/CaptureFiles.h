// The capture tool's video: the ffmpeg command fed with raw frames and raw sound through two pipes,
// writing H.264 video with AAC sound into the video's temporary file, which takes its own name only
// when ffmpeg ended well and the file is whole.
#pragma once

#include "tools/common/ToolFiles.h"

#include <cstdint>
#include <string>

// The running ffmpeg command and the two pipes into it.
struct VideoEncoder {
    OutputFile file;
    int pid       = -1;
    int videoPipe = -1; // raw RGBA frames, top row first
    int audioPipe = -1; // raw signed 16-bit little-endian stereo
};
// The path of the ffmpeg command on PATH, or empty when there is none.
std::string FindFfmpeg();
// Starts ffmpeg writing path from width x height frames at fps, encoded for quality (H.264 High
// profile, yuv420p, CRF 16, the moov box first); false with a message when it cannot. ffmpeg
// runs in a process group of its own, so that Ctrl-C reaches only the capture, which then ends the
// video properly by closing the pipes.
bool VideoStart(VideoEncoder& encoder, const std::string& ffmpeg, const std::string& path, int32_t fps,
                int32_t width, int32_t height, std::string& error);
// Hands ffmpeg one frame and its sound, writing to whichever pipe it reads so neither blocks it.
bool VideoWrite(VideoEncoder& encoder, const uint8_t* rgba, uint32_t rgbaBytes, const int16_t* sound,
                uint32_t soundValues);
// Closes the pipes, waits for ffmpeg and puts the file in place: true when ffmpeg ended with
// status 0 and wrote a whole file. An MP4 (a file that begins with an ftyp box, or one named .mp4,
// .m4v or .mov) is whole when its top-level boxes fill it exactly and hold the movie (moov) and
// its data (mdat).
bool VideoFinish(VideoEncoder& encoder, std::string& error);
// Stops ffmpeg and removes its unfinished file.
void VideoAbandon(VideoEncoder& encoder);
// Why the file is not a whole MP4, or empty when it is (see VideoFinish).
std::string Mp4Fault(const std::string& path, bool namedMp4);
