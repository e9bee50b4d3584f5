#pragma once
// A solid the running character cannot enter, such as a safe lying tipped over on the track.
// While the box of `solid` (its shape on its object, as the object stands now) is in the
// character's way, the character steps round it: over the last `lead` metres before the box
// it moves sideways, evenly with its run, to the nearer side that has room on the track, and
// while alongside it stays on that side, whatever the finger does. It is never thrown back
// or stopped, so a run that does not steer still gets past.
//
// It acts in the Game phase while `solid` is enabled, after every frame's updates, so the
// character is drawn outside the box in every frame, steering included.

#include "platform/Component.h"
#include "platform/Physics.h"

class Barrier : public pf::Component {
public:
    pf::Collider* solid = nullptr;  // a box collider
    float lead = 0.0f;              // metres before the box at which the step round begins

protected:
    void LateUpdate() override;

private:
    int side_ = 0;  // -1 left of the box, +1 right of it, once alongside; 0 while not
    float lastZ_ = 0.0f;
    pf::Collider* runnerCollider_ = nullptr;
};
