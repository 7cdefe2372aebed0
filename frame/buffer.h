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
    explicit ZeroedArray(size_t count) : data_(static_cast<T*>(std::calloc(count ? count : 1, sizeof(T)))), size_(count) {
        if (!data_) throw std::bad_alloc();
    }

    T* get() const { return data_.get(); }
    T& operator[](size_t i) const { return data_[i]; }
    size_t size() const { return size_; }
    explicit operator bool() const { return data_ != nullptr; }

private:
    struct Free {
        void operator()(T* p) const { std::free(p); }
    };
    std::unique_ptr<T[], Free> data_;
    size_t size_ = 0;
};

using FrameBuffer = ZeroedArray<uint8_t>;

}  // namespace vyr
