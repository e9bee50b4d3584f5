#pragma once
// The pointing hand of a tutorial. Each frame it finds what it points at, in screen pixels,
// and places its rectangle there: over a button it bobs gently; along a drag (a case and
// where to drag it) it glides from the first point to the second again and again. The
// targets are found every frame because the camera and the cases move.

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ui.h"

class MergeManager;

class TutorialPointer : public pf::Component {
public:
    // What the hand shows; set by the scene with the objects it needs.
    enum class Gesture {
        Tap,       // on the centre of `button`
        OpenCase,  // from the first case standing on `board` to `platform`
        Merge,     // from one case of a pair on `board` that can merge onto the other
    };
    Gesture gesture = Gesture::Tap;
    const pf::UiRect* button = nullptr;
    const MergeManager* board = nullptr;
    const pf::Transform* platform = nullptr;
    float glideSeconds = 1.4f;  // one glide from start to end
    float bobHeight = 24.0f;    // reference units of the tap bob

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    // The start and end of the gesture in pixels for a screen of the given size (equal
    // points: a tap); false when there is nothing to point at this frame.
    bool Target(int screenWidth, int screenHeight, pf::Vec2& from, pf::Vec2& to) const;
    // Where a world point shows on the screen; false behind the camera or without one.
    bool ToScreen(const pf::Vec3& world, int screenWidth, int screenHeight, pf::Vec2& pixel) const;

    float shownAt_ = 0.0f;
};
