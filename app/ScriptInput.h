#pragma once
// The pointer and frames of a driver of the game: the script driver's commands and the
// built-in player's presses, drags and taps both go through here, so both give the game
// exactly the input a finger would. Every call runs the frames it names (a press, a move,
// a release and a key each one frame) at the host's screen size.

#include <string>

#include "app/GameHost.h"
#include "platform/Math.h"

class ScriptInput {
public:
    explicit ScriptInput(GameHost& host) : host_(host) {}

    // n frames with no new pointer event (a held pointer stays held where it is).
    void Frames(int n);
    void Press(const pf::Vec2& at);
    void Move(const pf::Vec2& to);
    void Release();
    // Press, one frame, release, one frame.
    void Tap(const pf::Vec2& at);
    // Press at `from`, move to `to` over `frames` frames, release there.
    void Drag(const pf::Vec2& from, const pf::Vec2& to, int frames);
    // One frame in which the key goes down.
    void Key(const std::string& name);
    // The window or page losing (false) or regaining the focus; one frame, and the focus
    // stays so for the frames that follow.
    void Focus(bool focused);

    // Taps the centre of the named UI element; false with `why` when there is none or it
    // is not on screen (then no frame runs).
    bool Click(const std::string& uiName, std::string& why);
    // The named object's world position seen through the main camera, in pixels; false
    // with `why` when there is no such object or camera, or it is behind the camera.
    bool ScreenPointOf(const std::string& objectName, pf::Vec2& out, std::string& why) const;
    // A world point seen through the main camera, in pixels (0, 0 without a camera).
    pf::Vec2 ToScreen(const pf::Vec3& world) const;

    // Frames run through this driver so far.
    long long frames() const { return frames_; }
    GameHost& host() { return host_; }

private:
    void Frame(bool down, bool up, const std::string& key = {});

    GameHost& host_;
    bool held_ = false;
    bool focused_ = true;
    pf::Vec2 position_{0.0f};
    long long frames_ = 0;
};
