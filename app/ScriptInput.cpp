/*
 * Turns presses, drags, keys and focus changes into the per-frame input the host runs. Frame is
 * the one place that builds that input and calls the host. The other calls first set the held
 * flag, the position or the focus, which stay as set between calls, and then run their frames
 * through it. The look-ups by name fill in a reason and run no frame when they fail.
 */
#include "app/ScriptInput.h"

#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/Ui.h"

// down and up mark only this frame, while held_, position_ and focused_ carry over from earlier
// calls. A tap is therefore one frame with down and held set, then one with up set and held clear.
void ScriptInput::Frame(bool down, bool up, const std::string& key) {
    pf::InputState in;
    in.screenWidth = host_.screenWidth();
    in.screenHeight = host_.screenHeight();
    in.pointerDown = down;
    in.pointerUp = up;
    in.pointerHeld = held_;
    in.pointerPosition = position_;
    in.appVisible = focused_;
    if (!key.empty()) in.keysDown.insert(key);
    host_.RunFrame(in);
    ++frames_;
}

void ScriptInput::Frames(int n) {
    for (int i = 0; i < n; ++i) Frame(false, false);
}

void ScriptInput::Press(const pf::Vec2& at) {
    position_ = at;
    held_ = true;
    Frame(true, false);
}

void ScriptInput::Move(const pf::Vec2& to) {
    position_ = to;
    Frame(false, false);
}

void ScriptInput::Release() {
    // Cleared before the frame runs, so the frame that reports the pointer going up no longer
    // reports it held. The position stays where the last press or move left it.
    held_ = false;
    Frame(false, true);
}

void ScriptInput::Tap(const pf::Vec2& at) {
    Press(at);
    Release();
}

void ScriptInput::Drag(const pf::Vec2& from, const pf::Vec2& to, int frames) {
    Press(from);
    // Each step is worked out from the start point, so rounding does not build up. From x 100 to
    // 200 in 4 frames gives 125, 150, 175 and 200. With 0 frames the loop is skipped and the
    // release happens at the start point.
    for (int i = 1; i <= frames; ++i) Move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
    Release();
}

void ScriptInput::Key(const std::string& name) { Frame(false, false, name); }

void ScriptInput::Focus(bool focused) {
    focused_ = focused;
    Frame(false, false);
}

bool ScriptInput::Click(const std::string& uiName, std::string& why) {
    pf::GameObject* obj = host_.scene().Find(uiName);
    if (!obj) {
        why = "no UI element named '" + pf::Printable(uiName, 80) + "'";
        return false;
    }
    auto* rect = obj->GetComponent<pf::UiRect>();
    if (!rect) {
        why = "'" + pf::Printable(uiName, 80) + "' is not a UI element";
        return false;
    }
    if (!rect->Visible()) {
        why = "'" + pf::Printable(uiName, 80) + "' is not on screen";
        return false;
    }
    Tap(rect->Rect(host_.screenWidth(), host_.screenHeight()).center());
    return true;
}

bool ScriptInput::ScreenPointOf(const std::string& objectName, pf::Vec2& out, std::string& why) const {
    pf::GameObject* obj = host_.scene().Find(objectName);
    if (!obj) {
        why = "no object named '" + pf::Printable(objectName, 80) + "'";
        return false;
    }
    pf::Camera* cam = host_.scene().mainCamera();
    if (!cam) {
        why = "there is no camera to see '" + pf::Printable(objectName, 80) + "' through";
        return false;
    }
    pf::Vec3 s = cam->WorldToScreenPoint(obj->transform().position(), host_.screenWidth(), host_.screenHeight());
    // Depth is tested before x and y are used, because a point at or behind the camera has no
    // meaningful place on the screen. out is written only on success.
    if (s.z <= 0) {
        why = "'" + pf::Printable(objectName, 80) + "' is behind the camera";
        return false;
    }
    out = {s.x, s.y};
    return true;
}

pf::Vec2 ScriptInput::ToScreen(const pf::Vec3& world) const {
    pf::Camera* cam = host_.scene().mainCamera();
    if (!cam) return {0.0f, 0.0f};
    pf::Vec3 s = cam->WorldToScreenPoint(world, host_.screenWidth(), host_.screenHeight());
    return {s.x, s.y};
}
