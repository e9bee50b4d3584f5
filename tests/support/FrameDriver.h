#pragma once
// Runs a test scene frame by frame as the game loop does (1/60 s each) and gives it a
// finger: press, move, release, tap and drag each run the frames a finger's input takes,
// with a press's and a release's event lasting exactly one frame.

#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/Scene.h"

namespace test_support {

// The frame time of every test that runs the game's loop.
constexpr float kFrame = 1.0f / 60.0f;

class FrameDriver {
public:
    // The scene may be given later (or changed, for a fixture that relaunches it).
    explicit FrameDriver(pf::Scene* scene = nullptr) : scene_(scene) {}
    void Use(pf::Scene& scene) { scene_ = &scene; }

    void Frames(int n);
    // Whole frames covering `seconds` of game time (rounded to the nearest frame).
    void Wait(float seconds);

    void Press(pf::Vec2 at);
    void Move(pf::Vec2 to);
    void Release();
    // One frame down, one frame up.
    void Tap(pf::Vec2 at);
    // Press at `from`, move to `to` over `steps` frames, release.
    void Drag(pf::Vec2 from, pf::Vec2 to, int steps = 10);

    // The input of the frames that follow (screen size, keys).
    pf::InputState& input() { return input_; }
    const pf::InputState& input() const { return input_; }

private:
    pf::Scene* scene_;
    pf::InputState input_;
};

}  // namespace test_support
