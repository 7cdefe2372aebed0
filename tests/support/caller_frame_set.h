// Test data shared by the frame's and the interface tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "freeframe.h"

namespace vyr::test {

// n bytes that differ from their neighbours, one sequence per seed.
inline std::vector<uint8_t> pattern(size_t n, int seed = 0) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + size_t(seed) * 31 + (i >> 5));
    return v;
}

inline std::vector<uint8_t> inverted(std::vector<uint8_t> v) {
    for (auto& b : v) b = uint8_t(255 - b);
    return v;
}

// A frame set that the caller builds and owns (function code 16): input image
// 0 holds a pattern, output image 0 the bytes 0x33. The input record carries a
// second buffer too, which a plug-in must leave alone; `spare` bytes after
// each image give an empty frame a buffer as well.
struct CallerFrameSet {
    CallerFrameSet(int w, int h, int c, size_t spare = 0)
        : in(pattern(size_t(w) * h * c + spare, 5)), out(in.size(), 0x33), extra(64, 0x44) {
        inRecord = FrameImage{kImageKind, c, in.data(), w, h, extra.data(), 0, 0};
        outRecord = FrameImage{kImageKind, c, out.data(), w, h, nullptr, 0, 0};
        set.inCount = 1;
        set.outCount = 1;
        set.in[0] = &inRecord;
        set.out[0] = &outRecord;
    }
    // Makes it a set of two input images: image 1 of its own format, holding
    // another pattern, or no data at all.
    CallerFrameSet& withSecondInput(int w, int h, int c, bool data = true) {
        in1 = pattern(size_t(w) * h * c, 6);
        in1Record = FrameImage{kImageKind, c, data ? in1.data() : nullptr, w, h, nullptr, 0, 0};
        set.inCount = 2;
        set.in[1] = &in1Record;
        return *this;
    }

    std::vector<uint8_t> in, out, extra, in1;
    FrameImage inRecord{}, outRecord{}, in1Record{};
    FrameData set{};
};

}  // namespace vyr::test
