// Owned, zero-filled arrays for an instance's buffers and tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace vyr {

template <class T>
class ZeroedArray {
public:
    ZeroedArray() = default;
    // Throws std::bad_alloc when the memory cannot be had; calloc also refuses
    // a count whose byte size overflows.
    explicit ZeroedArray(size_t count) : fData(static_cast<T*>(std::calloc(count ? count : 1, sizeof(T)))), fSize(count) {
        if (!fData) throw std::bad_alloc();
    }

    T* get() const { return fData.get(); }
    T& operator[](size_t i) const { return fData[i]; }
    size_t size() const { return fSize; }
    explicit operator bool() const { return fData != nullptr; }

private:
    struct Free {
        void operator()(T* p) const { std::free(p); }
    };
    std::unique_ptr<T[], Free> fData;
    size_t fSize = 0;
};

using FrameBuffer = ZeroedArray<uint8_t>;

}  // namespace vyr
