// PNG files of RGBA pixels through libpng, and of the headless picture as it stands.
#include "platform/headless/HeadlessPng.h"

#include "platform/gl/PictureFramebuffer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

// Writes RGBA pixels to PNG files through libpng. headlessWritePng reads the picture into a buffer
// kept between calls and passes it to writeRgbaPng, which works from its arguments and locals
// alone. The kept buffer is shared without a lock, so headlessWritePng belongs to the one thread
// that has the GL context.
struct WrittenPicture {
    std::vector<uint8_t> pixels; // RGBA, the picture being written to a file
};

WrittenPicture written;

} // namespace

bool headlessWritePng(const char* path) {
    written.pixels.resize(static_cast<size_t>(pictureWidth()) * pictureHeight() * 4);
    pictureReadPixels(written.pixels.data());
    return writeRgbaPng(path, written.pixels.data(), pictureWidth(), pictureHeight(), false, false);
}

bool writeRgbaPng(const char* path, const uint8_t* rgba, int32_t width, int32_t height, bool bottomUp,
                  bool fast) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info  = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        const int why = errno; // of the write that failed, for the caller's message
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        errno = why;
        return false;
    }
    png_init_io(png, file);
    if (fast) {
        png_set_compression_level(png, 1);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_filler(png, 0, PNG_FILLER_AFTER); // the alpha byte of each pixel is dropped
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int32_t y = 0; y < height; ++y) {
        const int32_t row = bottomUp ? height - 1 - y : y;
        png_write_row(png, rgba + static_cast<size_t>(row) * rowBytes);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}
