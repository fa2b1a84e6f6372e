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
    Ring(const Ring& other) : block_(block_for(other.size_)), size_(other.size_) {
        buf_.reserve(block_);
        for (std::size_t k = 0; k < size_; ++k) buf_.push_back(other[k]);
        mask_ = block_ == 0 ? 0 : block_ - 1;
    }
    // A ring that is assigned to keeps its block when the elements fit in it: a kept reduction is
    // copied into one that is let go, whose blocks are in use already.
    Ring& operator=(const Ring& other) {
        if (this == &other) return *this;
        if (block_ < other.size_) {
            Ring copy(other);
            swap(copy);
            return *this;
        }
        head_ = 0;
        size_ = other.size_;
        for (std::size_t k = 0; k < size_; ++k) {
            if (k < buf_.size())
                buf_[k] = other[k];
            else
                buf_.push_back(other[k]);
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
        if (size_ == block_) grow();
        const std::size_t at = (head_ + size_) & mask_;
        if (at == buf_.size()) {
            buf_.push_back(std::move(v));
        } else {
            made_up_to(at);
            buf_[at] = std::move(v);
        }
        ++size_;
    }
    void push_back(const T& v) { push_back(T(v)); }
    void push_front(T&& v) {
        if (size_ == block_) grow();
        head_ = (head_ + mask_) & mask_;
        made_up_to(head_);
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
        std::swap(block_, other.block_);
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
    // The block is reserved whole, but its slots are made only as the ring comes to them: from the
    // first on while it grows at its back (a copy, and a ring that grew, hold their elements from
    // the first slot on), else all of them. A slot not made is never written, so that its pages
    // are not touched: a kept reduction is copied with its rings, and many copies never fill them.
    void made_up_to(std::size_t at) {
        if (at >= buf_.size()) buf_.resize(block_);
    }
    void grow() {
        const std::size_t larger = block_ == 0 ? 16 : 2 * block_;
        std::vector<T> grown;
        grown.reserve(larger);
        for (std::size_t k = 0; k < size_; ++k) grown.push_back(std::move((*this)[k]));
        buf_.swap(grown);
        block_ = larger;
        head_ = 0;
        mask_ = block_ - 1;
    }

    std::vector<T> buf_; // the slots made: buf_.size() is at most block_, its capacity
    std::size_t block_ = 0;
    std::size_t head_ = 0, size_ = 0, mask_ = 0;
};

} // namespace Rlib::fast
