/*
 * Turns a Place and a look into scene objects. The parts build on each other: Element makes a
 * child with a rectangle, Image and Label add what is drawn to an Element, and Button adds a click
 * handler to an Image. Canvas makes the root they hang from, and each rectangle is filled in by
 * Lay. Pulse works on a finished part and runs as a chain of tweens that restarts itself.
 */
#include "content/screens/UiParts.h"

#include <memory>

#include "platform/Tween.h"

namespace screens {

using pf::Vec2;

Palette ReadPalette(const DataReader& tuning) {
    const DataReader p = tuning.Object("palette");
    const DataReader marks = p.Object("marks");
    // The values are matched to the fields by position, so these reads must stay in the order
    // Palette declares them. Two swapped colours would still compile and show only on screen.
    return Palette{p.Color("text"),
                   p.Color("outline"),
                   p.Color("armoryOutline"),
                   p.Color("gold"),
                   p.Color("card"),
                   p.Color("panel"),
                   p.Color("infoCard"),
                   p.Color("cover"),
                   p.Color("green"),
                   p.Color("deepGreen"),
                   p.Color("blue"),
                   p.Color("grey"),
                   p.Color("markSocket"),
                   {marks.Color("sight"), marks.Color("magazine"), marks.Color("suppressor"), marks.Color("grip")}};
}

// Both anchors are the same point, so the rectangle keeps its own size whatever the parent's is.
// With anchor 0.5, offset 0 and size 84 it is a square of 84 centred in the parent.
Place At(Vec2 anchor, Vec2 offset, Vec2 size, Vec2 pivot) { return {anchor, anchor, pivot, offset, size}; }

// The anchors are the parent's opposite corners, so the size of zero means nothing is added to the
// parent's extent.
Place Fill() { return {Vec2(0.0f), Vec2(1.0f), Vec2(0.5f), Vec2(0.0f), Vec2(0.0f)}; }

namespace {

void Lay(pf::UiRect& rect, const Place& place) {
    rect.anchorMin = place.anchorMin;
    rect.anchorMax = place.anchorMax;
    rect.pivot = place.pivot;
    rect.offset = place.offset;
    rect.size = place.size;
}

// Each half swing's completion starts the next; the state lives only in the pending tween.
struct PulseState {
    pf::Transform* transform;
    float to;
    float halfPeriod;
};

void PulseStep(const std::shared_ptr<PulseState>& state, bool up) {
    // With `to` at 1.1 the scale goes to 1.1, back to 1, to 1.1 again and so on; a full cycle
    // takes twice halfPeriod.
    pf::tween::Scale(*state->transform, up ? state->to : 1.0f, state->halfPeriod)
        .SetEase(pf::Ease::InOutSine)
        .OnComplete([state, up] { PulseStep(state, !up); });
}

}  // namespace

pf::GameObject& Canvas(pf::Scene& scene, const std::string& name, int sortOrder) {
    pf::GameObject& canvas = scene.CreateObject(name);
    canvas.AddComponent<pf::UiCanvas>().sortOrder = sortOrder;
    Lay(canvas.AddComponent<pf::UiRect>(), Fill());
    return canvas;
}

pf::GameObject& Element(pf::Scene& scene, const std::string& name, pf::GameObject& parent, const Place& place) {
    pf::GameObject& element = scene.CreateObject(name, &parent.transform());
    Lay(element.AddComponent<pf::UiRect>(), place);
    return element;
}

pf::UiImage& Image(pf::Scene& scene, const std::string& name, pf::GameObject& parent, const Place& place,
                   const pf::Color& color, float cornerRadius, pf::UiImage::Icon icon) {
    auto& image = Element(scene, name, parent, place).AddComponent<pf::UiImage>();
    image.color = color;
    image.cornerRadius = cornerRadius;
    image.icon = icon;
    return image;
}

pf::UiText& Label(pf::Scene& scene, const std::string& name, pf::GameObject& parent, const Place& place,
                  const std::string& text, float fontSize, const TextLook& look, pf::UiText::Align align) {
    auto& label = Element(scene, name, parent, place).AddComponent<pf::UiText>();
    label.text = text;
    label.fontSize = fontSize;
    label.color = look.color;
    label.outline = look.outline;
    label.align = align;
    return label;
}

pf::UiButton& Button(pf::Scene& scene, const std::string& name, pf::GameObject& parent, const Place& place,
                     const pf::Color& color, float cornerRadius, std::function<void()> onClick) {
    pf::UiImage& image = Image(scene, name, parent, place, color, cornerRadius);
    // The image must take presses itself, or the button on the same object would get none.
    image.raycastTarget = true;
    auto& button = image.gameObject().AddComponent<pf::UiButton>();
    button.onClick = std::move(onClick);
    return button;
}

void Pulse(pf::Transform& transform, float to, float halfPeriod) {
    PulseStep(std::make_shared<PulseState>(PulseState{&transform, to, halfPeriod}), true);
}

}  // namespace screens
