// SPDX-License-Identifier: GPL-3.0-or-later
// A double-ended queue in one block whose size is a power of two, used as a ring: what the kept
// reductions add and take away at both ends at every level. Unlike std::deque, it keeps its block
// when it is emptied or moved along, and finds an element with one mask.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace Rlib::fast {

template <class T> class Ring {
  public:
    Ring() = default;
    // A copy holds only the elements, in a block just large enough: a kept reduction is copied
    // with rings much larger than what they hold now.
    Ring(const Ring& other)
        : buf_(block_for(other.size_)), size_(other.size_), mask_(buf_.empty() ? 0 : buf_.size() - 1) {
        for (std::size_t k = 0; k < size_; ++k) buf_[k] = other[k];
    }
    Ring& operator=(const Ring& other) {
        if (this != &other) {
            Ring copy(other);
            swap(copy);
        }
        return *this;
    }
    Ring(Ring&& other) noexcept { swap(other); }
    Ring& operator=(Ring&& other) noexcept {
        swap(other);
        return *this;
    }
    ~Ring() = default;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t k) { return buf_[(head_ + k) & mask_]; }
    const T& operator[](std::size_t k) const { return buf_[(head_ + k) & mask_]; }
    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }
    T& back() { return (*this)[size_ - 1]; }
    const T& back() const { return (*this)[size_ - 1]; }

    void push_back(T&& v) {
        if (size_ == buf_.size()) grow();
        (*this)[size_] = std::move(v);
        ++size_;
    }
    void push_back(const T& v) { push_back(T(v)); }
    void push_front(T&& v) {
        if (size_ == buf_.size()) grow();
        head_ = (head_ + mask_) & mask_;
        ++size_;
        front() = std::move(v);
    }
    void push_front(const T& v) { push_front(T(v)); }
    // The slots taken away keep their values until they are used again.
    void pop_front() {
        head_ = (head_ + 1) & mask_;
        --size_;
    }
    void pop_back() { --size_; }
    void clear() { head_ = size_ = 0; }
    void swap(Ring& other) noexcept {
        buf_.swap(other.buf_);
        std::swap(head_, other.head_);
        std::swap(size_, other.size_);
        std::swap(mask_, other.mask_);
    }

  private:
    static std::size_t block_for(std::size_t n) {
        if (n == 0) return 0;
        std::size_t size = 16;
        while (size < n) size *= 2;
        return size;
    }
    void grow() {
        std::vector<T> larger(buf_.empty() ? 16 : 2 * buf_.size());
        for (std::size_t k = 0; k < size_; ++k) larger[k] = std::move((*this)[k]);
        buf_.swap(larger);
        head_ = 0;
        mask_ = buf_.size() - 1;
    }

    std::vector<T> buf_;
    std::size_t head_ = 0, size_ = 0, mask_ = 0;
};

} // namespace Rlib::fast
