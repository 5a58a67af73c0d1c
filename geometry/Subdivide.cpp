// Adaptive triangle subdivision into per-depth point stores: all arithmetic in 32-bit floats in the
// order written, levels created in order of depth, strict area tests, depth-first order in a level.
#include "geometry/Subdivide.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr float OneThird = 1.0f / 3.0f; // 0.3333333432674408 as a 32-bit float

// A fresh, empty level with room for the points of depth d, or null when the heap refuses.
SampleLevel* newLevel(int32_t depth) {
    const int32_t capacity = levelCapacity(depth + 1);
    if (capacity == INT32_MAX) {
        return nullptr; // the room would not fit the counters
    }
    const size_t bytes = sizeof(float) * 6u * static_cast<size_t>(capacity);
    auto* level        = static_cast<SampleLevel*>(std::malloc(sizeof(SampleLevel)));
    auto* items        = static_cast<float*>(std::malloc(bytes));
    if (level == nullptr || items == nullptr) {
        std::free(level);
        std::free(items);
        return nullptr;
    }
    *level = SampleLevel{items, 0, nullptr};
    return level;
}

void appendPoint(SampleLevel* level, Point3 p) {
    float* slot = level->items + level->count;
    slot[0]     = p.x;
    slot[1]     = p.y;
    slot[2]     = p.z;
    level->count += 3;
}

} // namespace

int32_t levelCapacity(int32_t n) {
    int64_t capacity = 1;
    for (int32_t i = 2; i <= n; ++i) {
        capacity = 3 * capacity + 3;
        if (capacity >= INT32_MAX) {
            return INT32_MAX;
        }
    }
    return static_cast<int32_t>(capacity);
}

Point3 edgeCross(Point3 a, Point3 b, Point3 c) {
    const Point3 u = {c.x - a.x, c.y - a.y, c.z - a.z};
    const Point3 w = {b.x - a.x, b.y - a.y, b.z - a.z};
    return Point3{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
}

float doubledArea(Point3 a, Point3 b, Point3 c) {
    const Point3 n = edgeCross(a, b, c);
    const double sum =
        static_cast<double>(n.x) * n.x + static_cast<double>(n.y) * n.y + static_cast<double>(n.z) * n.z;
    return std::sqrt(static_cast<float>(sum));
}

SampleLevel* sampleTriangle(Point3 a, Point3 b, Point3 c, float t) {
    SampleLevel* chain = newLevel(0);
    if (chain != nullptr) {
        subdivideTriangle(chain, a, b, c, t, 0);
    }
    return chain;
}

void subdivideTriangle(SampleLevel* chain, Point3 a, Point3 b, Point3 c, float t, int32_t d) {
    if (chain == nullptr) {
        return; // a chain whose depth-0 level could not be had stays empty
    }
    SampleLevel* level = chain;
    for (int32_t depth = 1; depth <= d; ++depth) {
        if (level->next == nullptr) {
            level->next = newLevel(depth);
            if (level->next == nullptr) {
                return; // no room for this depth: the piece stays as it is
            }
        }
        level = level->next;
    }

    if (d % 2 == 0) {
        const Point3 g = {(a.x + b.x + c.x) * OneThird, (a.y + b.y + c.y) * OneThird,
                          (a.z + b.z + c.z) * OneThird};
        const float s1 = doubledArea(a, g, b);
        const float s2 = doubledArea(b, g, c);
        const float s3 = doubledArea(c, g, a);
        appendPoint(level, g);
        appendPoint(level, a);
        if (s1 > t) {
            subdivideTriangle(chain, a, g, b, t, d + 1);
        }
        if (s2 > t) {
            subdivideTriangle(chain, b, g, c, t, d + 1);
        }
        if (s3 > t) {
            subdivideTriangle(chain, c, g, a, t, d + 1);
        }
    } else {
        const Point3 m = {(a.x + c.x) * 0.5f, (a.y + c.y) * 0.5f, (a.z + c.z) * 0.5f};
        const float s1 = doubledArea(a, b, m);
        const float s2 = doubledArea(b, c, m);
        appendPoint(level, m);
        if (s1 > t) {
            subdivideTriangle(chain, a, b, m, t, d + 1);
        }
        if (s2 > t) {
            subdivideTriangle(chain, b, c, m, t, d + 1);
        }
    }
}

int32_t chainLength(const SampleLevel* chain) {
    int32_t length = 0;
    for (const SampleLevel* level = chain; level != nullptr; level = level->next) {
        ++length;
    }
    return length;
}

const SampleLevel* deepestLevel(const SampleLevel* chain) {
    const SampleLevel* level = chain;
    while (level != nullptr && level->next != nullptr) {
        level = level->next;
    }
    return level;
}

void releaseSampleChain(SampleLevel* chain) {
    while (chain != nullptr) {
        SampleLevel* next = chain->next;
        std::free(chain->items);
        std::free(chain);
        chain = next;
    }
}
