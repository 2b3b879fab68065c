#pragma once
// Storage for the schedulers' slots: indices stay valid as it grows, and so do addresses
// (a running routine or callback lives in a slot while more are added).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine::detail {

template <typename T>
class SlotPool {
public:
    T& operator[](std::uint32_t index) { return chunks_[index / kChunk][index % kChunk]; }
    const T& operator[](std::uint32_t index) const {
        return chunks_[index / kChunk][index % kChunk];
    }
    std::uint32_t size() const { return size_; }

    // A slot for `index`, reusing a freed one when there is one.
    std::uint32_t take() {
        if (!free_.empty()) {
            const std::uint32_t index = free_.back();
            free_.pop_back();
            return index;
        }
        if (size_ == chunks_.size() * kChunk)
            chunks_.push_back(std::make_unique<T[]>(kChunk));
        return size_++;
    }
    void give_back(std::uint32_t index) { free_.push_back(index); }

private:
    // Chunks large enough that neighbouring slots share cache lines and pages.
    static constexpr std::size_t kChunk = 256;
    std::vector<std::unique_ptr<T[]>> chunks_;
    std::vector<std::uint32_t> free_;
    std::uint32_t size_ = 0;
};

}  // namespace engine::detail
