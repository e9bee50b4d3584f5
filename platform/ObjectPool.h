#pragma once
// A generic pool of reusable objects with four actions. Take returns the most recently
// released idle item (or creates one) and runs the take action on it; Release runs the
// release action and keeps the item idle while fewer than maxSize are idle, otherwise runs
// the destroy action on it. Releasing the same item twice is not checked.

#include <functional>
#include <vector>

namespace pf {

template <class T>
class ObjectPool {
public:
    ObjectPool(std::function<T()> create, std::function<void(T)> onTake, std::function<void(T)> onRelease,
               std::function<void(T)> onDestroy, int defaultCapacity, int maxSize)
        : create_(std::move(create)), onTake_(std::move(onTake)), onRelease_(std::move(onRelease)),
          onDestroy_(std::move(onDestroy)), maxSize_(maxSize) {
        if (defaultCapacity > 0) idle_.reserve(static_cast<std::size_t>(defaultCapacity));
    }

    T Take() {
        T item;
        if (!idle_.empty()) {
            item = idle_.back();
            idle_.pop_back();
        } else {
            item = create_();
            ++countAll_;
        }
        if (onTake_) onTake_(item);
        return item;
    }

    void Release(T item) {
        if (onRelease_) onRelease_(item);
        if (static_cast<int>(idle_.size()) < maxSize_) {
            idle_.push_back(item);
        } else {
            --countAll_;
            if (onDestroy_) onDestroy_(item);
        }
    }

    int countInactive() const { return static_cast<int>(idle_.size()); }
    int countAll() const { return countAll_; }
    int countActive() const { return countAll_ - countInactive(); }

private:
    std::function<T()> create_;
    std::function<void(T)> onTake_, onRelease_, onDestroy_;
    int maxSize_;
    std::vector<T> idle_;
    int countAll_ = 0;
};

}  // namespace pf
