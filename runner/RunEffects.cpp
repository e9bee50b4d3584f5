/*
 * Turns run events into short-lived visuals. Money popups come from polling: Update compares the
 * run's gold with the amount last seen and shows the difference, while phase changes reset that
 * amount, start the end reward and clear the pools. Gate flashes, count pops and camera shakes are
 * started by direct calls instead. Popups and flashes take pool slots round robin, and Update ages
 * whatever is active and switches it off at the end of its life. Start must run before these
 * effects, since it sizes the per-slot state and records the colours that fading scales.
 */
#include "runner/RunEffects.h"

#include <algorithm>
#include <string>

#include "flow/GameManager.h"
#include "platform/Scene.h"
#include "platform/Tween.h"
#include "runner/CameraController.h"
#include "runner/Gate.h"

RunEffects* RunEffects::I = nullptr;

namespace {

// 1 at the start of a popup's life, 0 at its end, falling faster towards the end.
float Fade(float u) { return 1.0f - u * u; }

}  // namespace

void RunEffects::Awake() { I = this; }

void RunEffects::OnDestroy() {
    if (I == this) I = nullptr;
}

void RunEffects::Start() {
    GameManager::I->OnGamePhaseChange.Add(*this, [this](GamePhase phase) { OnOnGamePhaseChange(phase); });
    // money_ runs parallel to moneyLabels, as flashes_ does to gateFlashes, and Update indexes
    // both by the pool's position. The pools must therefore keep their size after this point.
    money_.assign(moneyLabels.size(), Rising{});
    for (std::size_t i = 0; i < moneyLabels.size(); ++i) {
        // The colours set in the scene are kept here because Update overwrites the labels' alpha;
        // fading from the live value would compound frame after frame.
        money_[i].color = moneyLabels[i]->color;
        money_[i].outline = moneyLabels[i]->outline;
        moneyLabels[i]->gameObject().SetActive(false);
    }
    reward_.color = rewardLabel->color;
    reward_.outline = rewardLabel->outline;
    rewardOffset_ = rewardLabel->gameObject().GetComponent<pf::UiRect>()->offset;
    rewardLabel->gameObject().SetActive(false);
    flashes_.assign(gateFlashes.size(), Flash{});
    for (pf::MeshRenderer* f : gateFlashes) f->gameObject().SetActive(false);
    // Gold already counted before this component started must not pop up as a pickup.
    seenGold_ = GameManager::I->goldCollectedThisLevel;
}

void RunEffects::OnOnGamePhaseChange(GamePhase phase) {
    // Taking the current total as seen keeps a reset or a carried-over amount from showing as a
    // pickup when the next run begins.
    seenGold_ = GameManager::I->goldCollectedThisLevel;
    if (phase == GamePhase::End && seenGold_ > 0) {
        rewardLabel->text = look.moneyPrefix + std::to_string(seenGold_);
        reward_.age = 0.0f;
        rewardLabel->gameObject().SetActive(true);
    } else if (phase != GamePhase::End) {
        rewardLabel->gameObject().SetActive(false);
    }
    // Popups and flashes still in the air are cut off when the run stops, so none hangs over
    // another screen.
    if (phase != GamePhase::Game) {
        for (pf::TextLabel* l : moneyLabels) l->gameObject().SetActive(false);
        for (pf::MeshRenderer* f : gateFlashes) f->gameObject().SetActive(false);
    }
}

void RunEffects::ShowMoney(std::int32_t amount) {
    // An empty pool would make the modulo below divide by zero.
    if (moneyLabels.empty()) return;
    // The oldest label gives way when all are up.
    const std::size_t i = nextMoney_++ % moneyLabels.size();
    pf::TextLabel& label = *moneyLabels[i];
    label.text = look.moneyPrefix + std::to_string(amount);
    money_[i].age = 0.0f;
    label.transform().SetPosition(player->position() + look.moneyStart);
    // The last use of this label left it faded to nothing, so its full colours come back before it
    // shows.
    label.color = money_[i].color;
    label.outline = money_[i].outline;
    label.gameObject().SetActive(true);
}

void RunEffects::Update() {
    const float dt = scene().deltaTime();
    if (GameManager::I->currentGamePhase == GamePhase::Game) {
        const std::int32_t gold = GameManager::I->goldCollectedThisLevel;
        // Pickups between two updates merge into one label: gold going from 10 to 25 shows 15. A
        // drop shows nothing, but still becomes the new baseline.
        if (gold > seenGold_) ShowMoney(gold - seenGold_);
        seenGold_ = gold;
    }
    for (std::size_t i = 0; i < moneyLabels.size(); ++i) {
        pf::TextLabel& label = *moneyLabels[i];
        if (!label.gameObject().activeSelf()) continue;
        Rising& r = money_[i];
        r.age += dt;
        // Clamped at 1 so that a long frame can't push Fade below zero. With the default 0.8
        // seconds, an age of 0.4 gives u = 0.5 and 75% of the label's own alpha.
        const float u = std::min(r.age / look.moneySeconds, 1.0f);
        // Carried along with the runner, so it rises over the runner instead of falling
        // behind towards the camera.
        label.transform().SetPosition(player->position() + look.moneyStart + pf::Vec3(0.0f, look.moneyRise * r.age, 0.0f));
        label.color.a = r.color.a * Fade(u);
        label.outline.a = r.outline.a * Fade(u);
        if (u >= 1.0f) label.gameObject().SetActive(false);
    }
    if (rewardLabel->gameObject().activeSelf()) {
        reward_.age += dt;
        const float u = std::min(reward_.age / look.rewardSeconds, 1.0f);
        // Ease out: quick at first, then settling. Halfway through its life the label has covered
        // 0.75 of the way, 112.5 of the default 150 units.
        const float eased = 1.0f - (1.0f - u) * (1.0f - u);
        // Computed from the stored resting offset each frame, so the movement never accumulates
        // across frames or runs.
        rewardLabel->gameObject().GetComponent<pf::UiRect>()->offset =
            rewardOffset_ - pf::Vec2(0.0f, look.rewardRise * eased);
        rewardLabel->color.a = reward_.color.a * Fade(u);
        rewardLabel->outline.a = reward_.outline.a * Fade(u);
        if (u >= 1.0f) rewardLabel->gameObject().SetActive(false);
    }
    for (std::size_t i = 0; i < gateFlashes.size(); ++i) {
        pf::MeshRenderer& flash = *gateFlashes[i];
        if (!flash.gameObject().activeSelf()) continue;
        Flash& f = flashes_[i];
        f.age += dt;
        const float u = std::min(f.age / look.flashSeconds, 1.0f);
        // Growth also starts from the stored scale. With the defaults, halfway through the flash
        // is 1.2 times the gate's size at alpha 0.35.
        flash.transform().SetLocalScale(f.scale * (1.0f + look.flashGrow * u));
        flash.material().color.a = f.alpha * (1.0f - u);
        if (u >= 1.0f) flash.gameObject().SetActive(false);
    }
}

void RunEffects::PopCount(pf::TextLabel& count) {
    pf::Transform& t = count.transform();
    // A pop still running ends on the label's own scale first, so pops never add up.
    pf::tween::Kill(t, true);
    pf::tween::ShakeScale(t, look.popSeconds, look.popStrength, look.popVibrato, 0.0f, true);
}

void RunEffects::BarrelBlast() { cameraRig->Shake(look.shakeSeconds, look.shakeAmplitude, look.shakeFrequency); }

void RunEffects::FlashGate(const Gate& gate) {
    if (gateFlashes.empty() || !gate.renderer) return;
    const std::size_t i = nextFlash_++ % gateFlashes.size();
    pf::MeshRenderer& flash = *gateFlashes[i];
    const pf::MeshRenderer& panel = *gate.renderer;
    const pf::Transform& at = panel.transform();
    // The panel's mesh may sit off its transform's origin, so the offset is carried into world
    // space to put the flash on the visible panel.
    flash.transform().SetPosition(at.TransformPoint(panel.meshOffset));
    flash.transform().SetRotation(at.rotation());
    flash.meshScale = panel.meshScale;
    // The gate's world scale is used as the flash's local scale, so the sizes match as long as the
    // flash's parents are unscaled.
    flashes_[i].scale = at.lossyScale();
    flashes_[i].age = 0.0f;
    const pf::Color c = panel.sharedMaterial ? panel.sharedMaterial->color : pf::Color(1.0f);
    flashes_[i].alpha = look.flashAlpha;
    // Moves each channel part of the way to white: with flashLighten 0.5, a channel of 0.2 becomes
    // 0.6. A panel without a material counts as white.
    flash.material().color = pf::Color(pf::Vec3(c) + (pf::Vec3(1.0f) - pf::Vec3(c)) * look.flashLighten, look.flashAlpha);
    flash.transform().SetLocalScale(flashes_[i].scale);
    flash.gameObject().SetActive(true);
}

int RunEffects::moneyLabelsShown() const {
    return static_cast<int>(std::count_if(moneyLabels.begin(), moneyLabels.end(),
                                          [](const pf::TextLabel* l) { return l->gameObject().activeSelf(); }));
}

int RunEffects::gateFlashesShown() const {
    return static_cast<int>(std::count_if(gateFlashes.begin(), gateFlashes.end(),
                                          [](const pf::MeshRenderer* f) { return f->gameObject().activeSelf(); }));
}
