#pragma once
// The parts every screen is built from, and the palette they are coloured with.
//
// Layout is in reference units (1080 x 1920, +y down; see platform/Ui.h). A part is placed
// by a Place: an anchor point of its parent (0..1, top left origin), an offset from it, a
// size and the part's own pivot, or the whole of the parent (Fill). Every part takes its
// arguments in one order: scene, name, parent, place, then what it shows. Draw order is
// tree order, so a part built later draws over the ones before it.

#include <array>
#include <functional>
#include <string>

#include "content/DataReader.h"
#include "platform/Math.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace screens {

// The colours the screens share, from the "palette" section of data/tuning.json.
struct Palette {
    pf::Color text;                  // the text, and the icons on the buttons and covers
    pf::Color outline;               // around the text of the title, run and end screens and the counters
    pf::Color armoryOutline;         // around the text of the merge and inventory screens
    pf::Color gold;                  // the game's name, prices, rewards and the gold counter's coin
    pf::Color card;                  // the end card and the pause card
    pf::Color panel;                 // the gold counter, the switches, the run's progress bar
    pf::Color infoCard;              // the level marks and the run stats
    pf::Color cover;                 // over an upgrade the player cannot afford
    pf::Color green;                 // NEXT LEVEL
    pf::Color deepGreen;             // BUY CASE and both EQUIP buttons
    pf::Color blue;                  // the upgrades
    pf::Color grey;                  // RESTART and BACK
    pf::Color markSocket;            // an empty level mark
    std::array<pf::Color, 4> marks;  // one per part row: sight, magazine, suppressor, grip
};

// `tuning`: the root of data/tuning.json.
Palette ReadPalette(const DataReader& tuning);

// What a label's text looks like.
struct TextLook {
    pf::Color color;
    pf::Color outline;
};

struct Place {
    pf::Vec2 anchorMin{0.5f};
    pf::Vec2 anchorMax{0.5f};
    pf::Vec2 pivot{0.5f};
    pf::Vec2 offset{0.0f};
    pf::Vec2 size{100.0f};
};

// A rectangle of `size` at `anchor` + `offset`, its `pivot` on that point.
Place At(pf::Vec2 anchor, pf::Vec2 offset, pf::Vec2 size, pf::Vec2 pivot = pf::Vec2(0.5f));
// The whole of the parent's rectangle.
Place Fill();

// A root object with a canvas of its own, covering the screen; `sortOrder` draws it over
// (higher) or under the other canvases.
pf::GameObject& Canvas(pf::Scene& scene, const std::string& name, int sortOrder = 0);
// An element without looks of its own (a group, a holder of other parts).
pf::GameObject& Element(pf::Scene& scene, const std::string& name, pf::GameObject& parent, const Place& place);
pf::UiImage& Image(pf::Scene& scene, const std::string& name, pf::GameObject& parent, const Place& place,
                   const pf::Color& color, float cornerRadius = 0.0f, pf::UiImage::Icon icon = pf::UiImage::Icon::None);
pf::UiText& Label(pf::Scene& scene, const std::string& name, pf::GameObject& parent, const Place& place,
                  const std::string& text, float fontSize, const TextLook& look,
                  pf::UiText::Align align = pf::UiText::Align::Center);
// A rounded button that calls `onClick` when pressed and released on it.
pf::UiButton& Button(pf::Scene& scene, const std::string& name, pf::GameObject& parent, const Place& place,
                     const pf::Color& color, float cornerRadius, std::function<void()> onClick);
// Grows the transform's scale to `to` and back, `halfPeriod` seconds each way, for as long
// as its object lives.
void Pulse(pf::Transform& transform, float to, float halfPeriod);

}  // namespace screens
