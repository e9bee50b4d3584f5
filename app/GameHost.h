#pragma once
// What drivers of the game (the script driver, the built-in player) need from the running
// program: advance one frame with a given input, look at the scene and the state dump,
// take a screenshot.

#include <string>

#include <nlohmann/json.hpp>

#include "platform/Input.h"
#include "platform/Scene.h"

// Frames a host runs per second of game time: each RunFrame advances 1/60 s.
constexpr int kFramesPerSecond = 60;

class GameHost {
public:
    virtual ~GameHost() = default;
    // Advances one frame (1 / kFramesPerSecond s) with this input (and draws it when there is a window).
    virtual void RunFrame(const pf::InputState& input) = 0;
    virtual pf::Scene& scene() = 0;
    virtual nlohmann::json Dump() = 0;
    // False with `error` set when there is no window to take it from.
    virtual bool Screenshot(const std::string& path, std::string& error) = 0;
    // The screen size frames are run at.
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
};
