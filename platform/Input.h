#pragma once
// The input of one frame, sampled before anything else runs. Positions are screen pixels
// with the origin at the top left. The primary pointer is the left mouse button or the
// first touch.

#include <deque>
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

// The primary pointer's presses and releases as a window backend receives them, handed to
// the game one edge a frame: a quick tap whose press and release arrive between two frames
// shows as a press in one frame and a release in the next.
class PointerEdges {
public:
    void Press() {
        if (down_) return;
        down_ = true;
        edges_.push_back(true);
    }
    void Release() {
        if (!down_) return;
        down_ = false;
        edges_.push_back(false);
    }
    // Down once the queued edges are delivered.
    bool down() const { return down_; }
    // This frame's pointerDown, pointerHeld and pointerUp.
    void Deliver(InputState& input) {
        input.pointerDown = false;
        input.pointerUp = false;
        if (!edges_.empty()) {
            held_ = edges_.front();
            edges_.pop_front();
            (held_ ? input.pointerDown : input.pointerUp) = true;
        }
        input.pointerHeld = held_;
    }

private:
    bool down_ = false;  // after the edges still queued
    bool held_ = false;  // as delivered to the game
    std::deque<bool> edges_;
};

}  // namespace pf
