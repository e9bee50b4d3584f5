#pragma once
// A reference to a scene object or one of its components that knows when the object is
// gone. Tweens, sequences, delayed calls, event handlers and pools hold these, so that a
// destroyed target is skipped instead of followed.

#include <memory>

#include "platform/GameObject.h"

namespace pf {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* target) { Reset(target); }  // NOLINT: implicit on purpose
    Ref(T& target) { Reset(&target); }  // NOLINT

    void Reset(T* target) {
        ptr_ = target;
        if (target) {
            if constexpr (std::is_same_v<T, GameObject>) owner_ = target->weak();
            else owner_ = target->gameObject().weak();
        } else {
            owner_.reset();
        }
    }
    // The target, or null once its object has been destroyed (or marked for destruction).
    T* get() const {
        auto o = owner_.lock();
        if (!o || o->destroyed()) return nullptr;
        return ptr_;
    }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    bool operator==(const Ref& o) const { return ptr_ == o.ptr_; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<GameObject> owner_;
};

}  // namespace pf
