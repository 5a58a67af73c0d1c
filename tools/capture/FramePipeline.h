// The captured frames on their way out, so that drawing is the only wait: each frame is read back
// from the picture into a pixel buffer without waiting for the drawing, taken a few frames later,
// compressed to a PNG file by one of several worker threads and handed, with its sound, in frame
// order to the video encoder by a thread of its own.
//
// Use: FramePipelineStart, then FramePipelineAdd after each frame is drawn, FramePipelineFinish.
// The GL context stays on the calling thread; only bytes cross to the workers.
#pragma once

#include "tools/capture/CaptureFiles.h"

#include <cstdint>
#include <string>

struct FrameOutputs {
    std::string framesDir;         // every frame as DIR/frame-NNNNN.png, or empty
    VideoEncoder* video = nullptr; // the running encoder, or null
    int32_t width       = 0;       // of the picture, pixels
    int32_t height      = 0;
};

// Starts the worker threads; false with a message in error when the picture cannot be read without
// waiting.
bool FramePipelineStart(const FrameOutputs& outputs, std::string* error);
// Takes the frame just drawn, number frame (counting from 0, one more each call), with its sound
// (soundValues 16-bit values, left and right). False, with the message in error, once an output
// has failed.
bool FramePipelineAdd(int64_t frame, const int16_t* sound, uint32_t soundValues, std::string* error);
// Sends every frame taken on, waits for the workers and stops them; false with the first failure's
// message in error. Harmless when the pipeline never started.
bool FramePipelineFinish(std::string* error);
