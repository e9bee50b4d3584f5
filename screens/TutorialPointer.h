#pragma once
// The pointing hand of a tutorial. Each frame it asks where it should point, in screen
// pixels, and places its rectangle there: over a button it bobs gently; given two points
// (a case and where to drag it) it glides from the first to the second again and again.
// Targets are asked for every frame because the camera and the cases move.

#include <functional>

#include "platform/Component.h"
#include "platform/Math.h"

class TutorialPointer : public pf::Component {
public:
    // Fills the start and end of the gesture in pixels for a screen of the given size
    // (equal points: a tap); false when there is nothing to point at this frame.
    std::function<bool(int screenWidth, int screenHeight, pf::Vec2& from, pf::Vec2& to)> target;
    float glideSeconds = 1.4f;  // one glide from start to end
    float bobHeight = 24.0f;    // reference units of the tap bob

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    float shownAt_ = 0.0f;
};
