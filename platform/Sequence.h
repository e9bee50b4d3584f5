#pragma once
// Timed sequences: C++20 coroutines that belong to the component that started them.
//
//   pf::Sequence Gun::FireTheGun() {
//       co_await pf::WaitSeconds{0.7f};
//       while (...) { ...; co_await pf::WaitSeconds{currentFireRate}; }
//   }
//   StartSequence(FireTheGun());
//
// A started sequence runs at once up to its first wait. It waits a number of seconds of
// game time (resumed in the first frame at which that much time has passed since the wait
// began; a wait of 0 or less resumes in the next frame), one physics step, or until a
// tween completes or is killed. It stops, its frame destroyed, when its owner is disabled,
// deactivated or destroyed, or through StopSequence / StopAllSequences.

#include <coroutine>
#include <cstdint>
#include <exception>

#include "platform/Tween.h"

namespace pf {

struct SequenceWait {
    enum class Kind { None, Seconds, PhysicsStep, Tween };
    Kind kind = Kind::None;
    float seconds = 0.0f;
    Tween tween;
};

class Sequence {
public:
    struct promise_type {
        SequenceWait wait;
        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) { if (h_) h_.destroy(); h_ = o.h_; o.h_ = nullptr; }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    ~Sequence() { if (h_) h_.destroy(); }

    // Hands the coroutine frame over (to the scheduler).
    Handle Release() { Handle h = h_; h_ = nullptr; return h; }

private:
    Handle h_ = nullptr;
};

namespace detail {
struct WaitAwaiter {
    SequenceWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) noexcept { h.promise().wait = wait; }
    void await_resume() const noexcept {}
};
}  // namespace detail

struct WaitSeconds {
    float seconds;
    detail::WaitAwaiter operator co_await() const {
        return {SequenceWait{SequenceWait::Kind::Seconds, seconds, {}}};
    }
};
struct WaitPhysicsStep {
    detail::WaitAwaiter operator co_await() const {
        return {SequenceWait{SequenceWait::Kind::PhysicsStep, 0.0f, {}}};
    }
};
struct WaitTween {
    Tween tween;
    detail::WaitAwaiter operator co_await() const {
        return {SequenceWait{SequenceWait::Kind::Tween, 0.0f, tween}};
    }
};

// Identifies a running sequence; stale ids are ignored.
struct SequenceId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
};

}  // namespace pf
