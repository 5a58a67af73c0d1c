// Color4: a colour as four 32-bit floats, each 0 to 1.
#pragma once

struct Color4 {
    float red, green, blue, alpha;
};
