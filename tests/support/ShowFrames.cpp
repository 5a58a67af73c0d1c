// Reads PNG pictures and renders show frames through the capture tool, for the tests.
#include "tests/support/ShowFrames.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>

// Decodes a PNG into packed RGB bytes, and gets such a PNG for a show position by running the
// capture tool through the shell; a capture counts only when the tool exits with 0 and its picture
// then decodes.
bool readPngRgb(const std::string& path, ShowFrame& frame) {
    png_image image = {};
    image.version   = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // Must precede PNG_IMAGE_SIZE, which takes the channel count from it: 4x2 pixels at 3 bytes
    // need 24.
    image.format = PNG_FORMAT_RGB;
    frame.width  = static_cast<int32_t>(image.width);
    frame.height = static_cast<int32_t>(image.height);
    frame.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, frame.rgb.data(), 0, nullptr) != 0;
}

std::string captureToolPath() {
    return std::string(QELV_BINARY_DIR) + "/tools/capture/qelv-capture";
}

bool captureShowFrame(const char* at, int fps, const char* tag, ShowFrame& frame, const char* size) {
    std::string name   = at;
    const size_t colon = name.find(':');
    if (colon != std::string::npos)
        name[colon] = '-';
    const std::string png = std::string(QELV_BINARY_DIR) + "/" + tag + "-" + name + ".png";
    // Otherwise a picture left by an earlier run could pass for this one's.
    std::remove(png.c_str());
    const std::string command = captureToolPath() + " --fps " + std::to_string(fps) + " --at " + at +
                                (size != nullptr ? std::string(" --size ") + size : std::string()) +
                                " --png '" + png + "' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return false;
    return readPngRgb(png, frame);
}
