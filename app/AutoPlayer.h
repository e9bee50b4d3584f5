#pragma once
// The built-in player: plays whole levels through the same input a person gives — taps on
// buttons, drags of cases, steering drags during the run — deciding from what the scene
// shows. It is the attract demo in a window, the soak test and the benchmark load headless.

#include <ostream>
#include <string>

#include "app/GameHost.h"
#include "platform/Math.h"

class AutoPlayer {
public:
    explicit AutoPlayer(GameHost& host) : host_(host) {}

    // Plays `levels` levels from wherever the save stands, printing one line per level:
    // level, gold, run gold, parts fitted, seconds of game time. False with `error` when a
    // level cannot be finished (it never reaches the end screen in ten minutes of game time).
    bool Play(int levels, std::ostream& out, std::string& error);

    // Game seconds spent so far.
    float gameSeconds() const { return frames_ / 60.0f; }

private:
    bool WaitForGame(std::string& error);
    void Armory();
    bool Run(std::string& error);
    void EndScreen();

    // Input helpers; each runs frames.
    void Frames(int n);
    bool Click(const std::string& uiName);
    bool Visible(const std::string& uiName);
    bool Drag(const pf::Vec3& fromWorld, const pf::Vec3& toWorld, int frames = 12);
    pf::Vec2 ToScreen(const pf::Vec3& world) const;
    void Frame(bool down, bool held, bool up, const pf::Vec2& position);

    float SteeringTarget() const;

    GameHost& host_;
    long long frames_ = 0;
};
