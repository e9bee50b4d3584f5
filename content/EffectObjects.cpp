// The run's feedback effects: the rising "+$N" labels (a small pool of world labels for the
// pickups, one UI label over the end card's reward), the flash panels for passed gates, and
// the numbers of every effect, from the "effects" section of data/tuning.json.

#include <string>

#include "content/EffectObjects.h"
#include "content/WorldParts.h"
#include "platform/Render.h"
#include "platform/Ui.h"
#include "runner/RunEffects.h"

// Creates the RunEffects component, copies the checked numbers into its `look` and hands it
// pointers to the labels and panels made here, which must stay alive as long as it uses them.
// Numbers are read as the objects are built, so a refused value throws when part of them is
// already in the scene. `reward` must sit on an object with a UiRect, as its rectangle is read
// without a check.
RunEffects& BuildEffects(pf::Scene& scene, const DataReader& tuning, const pf::UiText& reward) {
    const DataReader fx = tuning.Object("effects");
    const DataReader money = fx.Object("moneyPopup"), rewardLook = fx.Object("rewardPopup"), pop = fx.Object("countPop"),
                     shake = fx.Object("barrelShake"), flash = fx.Object("gateFlash");

    pf::GameObject& root = scene.CreateObject("RunEffects");
    RunEffects& effects = root.AddComponent<RunEffects>();
    RunEffects::Look& look = effects.look;

    look.moneyPrefix = money.String("prefix");
    look.moneyStart = money.Vec3("start");
    look.moneyRise = money.Float("rise", 0.0f, 20.0f);
    look.moneySeconds = money.Float("seconds", 0.05f, 10.0f);
    const int labels = money.Int("pool", 1, 64);
    // The pool size fixes how many money labels exist. Each one is a child of the RunEffects
    // object and gets the same look.
    for (int i = 0; i < labels; ++i) {
        pf::GameObject& o = scene.CreateObject("MoneyPopup" + std::to_string(i), &root.transform());
        auto& label = o.AddComponent<pf::TextLabel>();
        label.color = money.Color("color");
        label.outline = money.Color("outline");
        label.height = money.Float("height", 0.05f, 5.0f);
        effects.moneyLabels.push_back(&label);
    }

    // Over the reward on the end card, as large as it, rising from it.
    const pf::UiRect& from = *reward.gameObject().GetComponent<pf::UiRect>();
    // A sibling of the reward label, not a child: under the same parent, the copied anchors,
    // pivot, offset and size put it on exactly the same spot.
    pf::GameObject& popup = scene.CreateObject("RewardPopupText", reward.transform().parent());
    auto& rect = popup.AddComponent<pf::UiRect>();
    rect.anchorMin = from.anchorMin;
    rect.anchorMax = from.anchorMax;
    rect.pivot = from.pivot;
    rect.offset = from.offset;
    rect.size = from.size;
    auto& text = popup.AddComponent<pf::UiText>();
    text.fontSize = rewardLook.Float("fontSize", 58.0f, 400.0f);
    text.color = rewardLook.Color("color");
    text.outline = rewardLook.Color("outline");
    effects.rewardLabel = &text;
    look.rewardRise = rewardLook.Float("rise", 0.0f, 2000.0f);
    look.rewardSeconds = rewardLook.Float("seconds", 0.05f, 10.0f);

    look.popSeconds = pop.Float("seconds", 0.01f, 5.0f);
    look.popStrength = pop.Float("strength", 0.0f, 5.0f);
    look.popVibrato = pop.Int("vibrato", 1, 100);

    look.shakeSeconds = shake.Float("seconds", 0.0f, 5.0f);
    look.shakeAmplitude = shake.Float("amplitude", 0.0f, 5.0f);
    look.shakeFrequency = shake.Float("frequency", 0.1f, 100.0f);

    look.flashSeconds = flash.Float("seconds", 0.01f, 5.0f);
    look.flashGrow = flash.Float("grow", 0.0f, 5.0f);
    look.flashAlpha = flash.Float("alpha", 0.0f, 1.0f);
    look.flashLighten = flash.Float("lighten", 0.0f, 1.0f);
    const int flashes = flash.Int("pool", 1, 16);
    for (int i = 0; i < flashes; ++i) {
        // Unlike the money labels, the panels have no parent, so moving the RunEffects object does
        // not carry them along.
        pf::GameObject& o = scene.CreateObject("GateFlash" + std::to_string(i));
        // A white box of size 1, with a material made in its own call instead of one shared by the
        // pool. Nothing here gives it a gate's place, size or colour.
        pf::MeshRenderer& r = AddMesh(o, pf::Mesh::Box, pf::Vec3(1.0f), pf::MakeMaterial(pf::Color(1.0f)));
        r.material().unlit = true;
        r.castShadow = false;
        effects.gateFlashes.push_back(&r);
    }
    return effects;
}
