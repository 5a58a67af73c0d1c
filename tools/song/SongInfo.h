// The text that `qelv-song info` prints about an image: header, order list, pattern lengths and
// breaks, instruments and their samples.
#pragma once

#include "tools/song/ImageReader.h"

#include <string>

std::string DescribeImage(const ImageView& view);
