#pragma once
// A double-ended queue on a ring buffer that doubles when full and never
// shrinks. Pops and peeks on an empty deque throw std::out_of_range("Deque is
// empty"); callers check Count first.

#include <memory>
#include <stdexcept>
#include <vector>

namespace game {

template <typename T>
class Deque {
public:
    // A walk from front to back over the deque as it was when the walk was made.
    // It keeps the array it walks alive, but does not see later changes.
    class Enumerator {
    public:
        bool MoveNext() {
            if (Count_ == 0 || !Items_) {
                Reset();
                return false;
            }
            ++Index_;
            if (Index_ == static_cast<int>(Items_->size()))
                Index_ = 0;
            ++Visited_;
            if (Visited_ <= Count_)
                return true;
            Reset();
            return false;
        }
        const T& Current() const { return (*Items_)[Index_]; }
        void Reset() {
            Visited_ = 0;
            Index_ = Head_ - 1;
        }
        void Dispose() { Items_.reset(); }

    private:
        friend class Deque;
        Enumerator(std::shared_ptr<std::vector<T>> items, int head, int tail, int count)
            : Items_(std::move(items)), Head_(head), Tail_(tail), Count_(count), Index_(head - 1) {}

        std::shared_ptr<std::vector<T>> Items_;
        int Head_;
        int Tail_;
        int Count_;
        int Visited_ = 0;
        int Index_;
    };

    // A capacity below 1 is taken as 1.
    explicit Deque(int capacity)
        : Items(std::make_shared<std::vector<T>>(capacity < 1 ? 1 : capacity)) {}

    void PushBack(T item) {
        EnsureCapacity();
        if (++Tail == Length())
            Tail = 0;
        if (Count_ == 0)
            Head = Tail;
        (*Items)[Tail] = std::move(item);
        ++Count_;
    }

    void PushFront(T item) {
        EnsureCapacity();
        if (--Head < 0)
            Head = Length() - 1;
        if (Count_ == 0)
            Tail = Head;
        (*Items)[Head] = std::move(item);
        ++Count_;
    }

    // The vacated slot keeps its value until a push or Clear overwrites it.
    T PopBack() {
        ThrowIfEmpty();
        T item = (*Items)[Tail];
        if (--Tail < 0)
            Tail = Length() - 1;
        --Count_;
        return item;
    }

    T PopFront() {
        ThrowIfEmpty();
        T item = (*Items)[Head];
        if (++Head == Length())
            Head = 0;
        --Count_;
        return item;
    }

    const T& PeekBack() const {
        ThrowIfEmpty();
        return (*Items)[Tail];
    }

    const T& PeekFront() const {
        ThrowIfEmpty();
        return (*Items)[Head];
    }

    int Count() const { return Count_; }

    // Empties every slot so that no item is held; the array keeps its length.
    void Clear() {
        Head = -1;
        Tail = -1;
        Count_ = 0;
        for (auto& slot : *Items)
            slot = T{};
    }

    Enumerator GetEnumerator() const { return Enumerator(Items, Head, Tail, Count_); }

    // Range-for over the items, front to back.
    class Iterator {
    public:
        const T& operator*() const { return walk_.Current(); }
        Iterator& operator++() {
            done_ = !walk_.MoveNext();
            return *this;
        }
        bool operator!=(const Iterator& other) const { return done_ != other.done_; }

    private:
        friend class Deque;
        Iterator(Enumerator walk, bool done) : walk_(std::move(walk)), done_(done) {
            if (!done_)
                done_ = !walk_.MoveNext();
        }
        Enumerator walk_;
        bool done_;
    };
    Iterator begin() const { return Iterator(GetEnumerator(), false); }
    Iterator end() const { return Iterator(GetEnumerator(), true); }

    // Ring-buffer state, for diagnostics and tests.
    int Capacity() const { return Length(); }
    int HeadIndex() const { return Head; }
    int TailIndex() const { return Tail; }

private:
    int Length() const { return static_cast<int>(Items->size()); }

    void ThrowIfEmpty() const {
        if (Count_ == 0)
            throw std::out_of_range("Deque is empty");
    }

    void EnsureCapacity() {
        if (Count_ != Length())
            return;
        auto grown = std::make_shared<std::vector<T>>(static_cast<size_t>(Length()) * 2);
        // Copied, not moved: an enumerator made earlier still reads the old array.
        for (int i = 0; i < Count_; ++i)
            (*grown)[i] = (*Items)[(Head + i) % Length()];
        Head = 0;
        Tail = Length() - 1;
        Items = std::move(grown);
    }

    // Shared with enumerators, so that a walk never reads a freed array.
    std::shared_ptr<std::vector<T>> Items;
    int Head = -1;
    int Tail = -1;
    int Count_ = 0;
};

}  // namespace game
