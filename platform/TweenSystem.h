#pragma once
// The running tweens of one scene (the factory functions are in Tween.h).

#include <memory>

namespace pf {

class TweenSystem {
public:
    TweenSystem();
    ~TweenSystem();
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    // Advances every tween by dt (the tween stage of the frame).
    void Advance(float dt);
    // Stops every tween; with complete = true finite tweens first jump to their end and run
    // their completions (tweens started by those completions keep running).
    void KillAll(bool complete);
    int activeCount() const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace pf
