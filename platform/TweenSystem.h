#pragma once
// The running tweens of one scene (the factory functions are in Tween.h).

#include <functional>
#include <memory>

#include "platform/Math.h"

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
    // Whether a point, with a margin round it, is out of sight (the scene sets it); endless
    // tweens of targets out of sight wait until they are back in sight.
    using SightTest = std::function<bool(const Vec3& point, float margin)>;
    void SetSightTest(SightTest test);
    // The view jumped: every waiting tween is looked at in the next Advance.
    void LookAgain();

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace pf
