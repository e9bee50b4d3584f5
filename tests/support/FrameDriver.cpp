/*
 * Turns finger gestures into input states and runs the scene on them; each gesture is built from
 * `Frames`, so it returns with its frames already run.
 */
#include "support/FrameDriver.h"

namespace test_support {

void FrameDriver::Frames(int n) {
    for (int i = 0; i < n; ++i) {
        scene_->SetInput(input_);
        scene_->Frame(kFrame);
        // A press or a release lasts one frame, also for frames the test runs itself.
        input_.pointerDown = input_.pointerUp = false;
        scene_->SetInput(input_);
    }
}

// Adding 0.5 before the cut rounds to nearest: 0.12 s is 7.2 frames, so 7 run.
void FrameDriver::Wait(float seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5f)); }

void FrameDriver::Press(pf::Vec2 at) {
    input_.pointerDown = input_.pointerHeld = true;
    input_.pointerPosition = at;
    Frames(1);
}

void FrameDriver::Move(pf::Vec2 to) {
    input_.pointerPosition = to;
    Frames(1);
}

void FrameDriver::Release() {
    input_.pointerHeld = false;
    input_.pointerUp = true;
    Frames(1);
}

void FrameDriver::Tap(pf::Vec2 at) {
    Press(at);
    Release();
}

void FrameDriver::Drag(pf::Vec2 from, pf::Vec2 to, int steps) {
    Press(from);
    // Starts at 1 because `Press` has already run the frame at `from`; ten steps make 12 frames in
    // all.
    for (int i = 1; i <= steps; ++i) Move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    Release();
}

}  // namespace test_support
