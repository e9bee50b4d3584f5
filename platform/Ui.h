#pragma once
// The screen-space user interface.
//
// UI objects live under an object carrying a UiCanvas. Each has a UiRect laid out against
// its parent's rectangle in reference units (a 1080 x 1920 portrait screen); the canvas
// scales reference units to pixels by min(width / 1080, height / 1920) and centres the
// reference area in the window, while anchors reach the real edges, so layouts fit any
// window shape. An object's transform scale scales its rectangle about the rectangle's
// pivot (screens hide by scaling to zero); its transform local position (x, y) moves the
// rectangle like extra `offset` (reference units, +y downwards), so position tweens move
// UI elements. An object without a UiRect fills its parent's rectangle. Drawing follows
// tree order: later siblings and children draw over earlier ones.
//
// Pointer events: at the UI stage of the frame, a press goes to the topmost visible
// element whose `raycastTarget` is set (an element with a UiButton always is); the
// UiButton on that element or its nearest ancestor with one (an icon on a button) takes
// it, and fires its onClick when the release that follows lands on the same button. An
// element without `raycastTarget` (a dim panel, a lock cover, a hint) lets the press
// through to what lies below.

#include <functional>
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"

namespace pf {

// A rectangle in pixels, origin top left.
struct ScreenRect {
    Vec2 min{0.0f};
    Vec2 max{0.0f};
    Vec2 center() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
    bool Contains(const Vec2& p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

constexpr float kUiReferenceWidth = 1080.0f;
constexpr float kUiReferenceHeight = 1920.0f;

class UiCanvas : public Component {
public:
    int sortOrder = 0;
};

class UiRect : public Component {
public:
    // Anchors in 0..1 of the parent rectangle, (0, 0) top left. Equal anchors place a
    // rectangle of `size` at the anchor point + `offset`; unequal anchors stretch between
    // them, inset by `offset` (left/top) and `size` (right/bottom).
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};
    Vec2 offset{0.0f};  // reference units, +y downwards
    Vec2 size{100.0f};  // reference units

    // The rectangle in pixels for a screen of the given size, with the transform scales of
    // this element and its ancestors applied about their pivots.
    ScreenRect Rect(int screenWidth, int screenHeight) const;
    // Visible: active in the hierarchy and no zero scale on the way up to the canvas.
    bool Visible() const;
};

class UiImage : public Component {
public:
    pf::Color color{1.0f};
    float cornerRadius = 0.0f;  // reference units
    bool raycastTarget = false;
    enum class Icon {
        None, Lock, Coin, Hand, ArrowLeft, ArrowRight,
        Speaker, SpeakerOff, Vibrate, VibrateOff  // the sound and haptics switches
    } icon = Icon::None;
};

class UiText : public Component {
public:
    std::string text;
    float fontSize = 60.0f;  // reference units (cap height)
    pf::Color color{1.0f};
    pf::Color outline{0.0f, 0.0f, 0.0f, 0.0f};  // alpha 0: no outline
    enum class Align { Left, Center, Right } align = Align::Center;
};

class UiButton : public Component {
public:
    std::function<void()> onClick;
    bool interactable = true;
    // Fires onClick (as a completed tap on the button would).
    void Click() {
        if (interactable && onClick) onClick();
    }
};

}  // namespace pf
