#pragma once
// The input of one frame, sampled before anything else runs. Positions are screen pixels
// with the origin at the top left. The primary pointer is the left mouse button or the
// first touch.

#include <set>
#include <string>

#include "platform/Math.h"

namespace pf {

struct InputState {
    bool pointerDown = false;  // went down this frame
    bool pointerHeld = false;  // is down (including the frame it went down)
    bool pointerUp = false;    // went up this frame
    Vec2 pointerPosition{0.0f};
    int screenWidth = 540;
    int screenHeight = 960;
    std::set<std::string> keysDown;  // keys that went down this frame: "space", "a", ...
    // False while the window has lost focus or the page is hidden: the game pauses and the
    // record is flushed.
    bool appVisible = true;

    bool KeyDown(const std::string& key) const { return keysDown.count(key) != 0; }
};

}  // namespace pf
