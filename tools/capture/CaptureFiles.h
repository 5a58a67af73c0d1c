// The capture tool's outputs: a WAV file of the soundtrack, and the ffmpeg command fed with raw
// frames and raw sound through two pipes, writing H.264 video with AAC sound.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// A 16-bit stereo 44,100 Hz WAV file whose sizes are filled in when it is closed.
struct WavFile {
    FILE* file         = nullptr;
    uint32_t dataBytes = 0;
};
bool WavOpen(WavFile* wav, const std::string& path);
bool WavWrite(WavFile* wav, const int16_t* values, uint32_t count);
bool WavClose(WavFile* wav);

// The running ffmpeg command and the two pipes into it.
struct VideoEncoder {
    int pid       = -1;
    int videoPipe = -1; // raw RGBA frames, top row first
    int audioPipe = -1; // raw signed 16-bit little-endian stereo
};
// The path of the ffmpeg command on PATH, or empty when there is none.
std::string FindFfmpeg();
// Starts ffmpeg writing path from 640x480 frames at fps; false with a message when it cannot.
bool VideoStart(VideoEncoder* encoder, const std::string& ffmpeg, const std::string& path, int32_t fps,
                std::string* error);
// Hands ffmpeg one frame and its sound, writing to whichever pipe it reads so neither blocks it.
bool VideoWrite(VideoEncoder* encoder, const uint8_t* rgba, uint32_t rgbaBytes, const int16_t* sound,
                uint32_t soundValues);
// Closes the pipes and waits for ffmpeg; true when it finished with status 0.
bool VideoFinish(VideoEncoder* encoder);
