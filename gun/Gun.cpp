#include "gun/Gun.h"

#include <algorithm>
#include <cmath>

#include "armory/GunManager.h"
#include "flow/GameManager.h"
#include "flow/SaveLoad.h"
#include "gun/Bullet.h"
#include "gun/BulletPool.h"
#include "gun/GunCanvas.h"
#include "platform/Tween.h"
#include "screens/Ui_Inventory.h"
#include "screens/Ui_Merge.h"
#include "flow/SoundNames.h"
#include "platform/Audio.h"

namespace {

// Stored levels are floats; a tie goes to the even level (2.5 -> 2, 3.5 -> 4).
int RoundLevel(float stored) { return static_cast<int>(std::nearbyint(stored)); }

void ShowPart(const std::vector<pf::GameObject*>& parts, int level) {
    if (level > 0) parts[static_cast<std::size_t>(level - 1)]->SetActive(true);
}

}  // namespace

void Gun::Start() {
    GameManager::I->OnGamePhaseChange.Add(*this, [this](GamePhase phase) { OnOnGamePhaseChange(phase); });
    LoadGunLevels();
}

void Gun::OnOnGamePhaseChange(GamePhase phase) {
    if (phase == GamePhase::Merge) {
        // Every gun refreshes its own labels; only the current one speaks for the screens,
        // which would otherwise end with whichever gun happened to subscribe last.
        if (GunManager::I->currentGun == this) SetLevelTexts();
        else gunCanvas->SetGunPartLevelTexts(sightLevel, magzineLevel, supressorLevel, gripLevel);
    } else if (phase == GamePhase::Game) {
        // Only the gun whose holder is active (the current one) fires.
        pf::Transform* holder = transform().parent();
        if (holder && holder->gameObject().activeInHierarchy()) {
            SetGunValuesOnRunner();
            StartSequence(FireTheGun());
        }
    }
}

void Gun::LoadGunLevels() {
    const pf::Vec4 levels = SaveLoad::I->playerProgress.gunLevelsList[static_cast<std::size_t>(gunIndex)];
    sightLevel = RoundLevel(levels.x);
    magzineLevel = RoundLevel(levels.y);
    supressorLevel = RoundLevel(levels.z);
    gripLevel = RoundLevel(levels.w);
    LoadGunValuesAfterGunPart();
    SetGunOnStart();
}

void Gun::LoadGunValuesAfterGunPart() {
    const pf::Vec2 gains = SaveLoad::I->playerProgress.currentGunIncreaseValues[static_cast<std::size_t>(gunIndex)];
    fireRateIncrease = gains.x / 100.0f;
    fireRangeIncrease = gains.y / 100.0f;
}

void Gun::SetGunOnStart() {
    for (auto* list : {&gunSightParts, &gunSupressorParts, &gunMagazineParts, &gunGripParts})
        for (pf::GameObject* part : *list) part->SetActive(false);
    gunPartCount = GunManager::I->gunPartCount;
    ShowPart(gunSightParts, sightLevel);
    ShowPart(gunSupressorParts, supressorLevel);
    ShowPart(gunMagazineParts, magzineLevel);
    ShowPart(gunGripParts, gripLevel);
    SetLevelTexts();
}

void Gun::SetLevelTexts() {
    gunCanvas->SetGunPartLevelTexts(sightLevel, magzineLevel, supressorLevel, gripLevel);
    Ui_Merge::I->SetGunLevelUIObjects(sightLevel, magzineLevel, supressorLevel, gripLevel);
    Ui_Inventory::I->SetGunLevelInventoryUIObjects(sightLevel, magzineLevel, supressorLevel, gripLevel);
    Ui_Merge::I->SetRunStats(RunStartFireRate(), RunStartFireRange());
}

void Gun::SetGunGunValuesAfterGunPart(float currentRate, float currentRange) {
    fireRateIncrease = currentRate / 100.0f;
    fireRangeIncrease = currentRange / 100.0f;
    SaveLoad::I->playerProgress.currentGunIncreaseValues[static_cast<std::size_t>(gunIndex)] =
        pf::Vec2(currentRate, currentRange);
    SaveLoad::I->SaveToJson();
    // The next run starts with the new gains: the level card shows them at once.
    Ui_Merge::I->SetRunStats(RunStartFireRate(), RunStartFireRange());
}

void Gun::SetGunValuesOnRunner() {
    currentFireRate = RunStartFireRate();
    currentFirePower = firePower;
    currentFireRange = RunStartFireRange();
}

// Parts only ever gain; a negative gain can come from a damaged record alone and counts as
// none (at -100 % it would stop the gun or divide by zero).
float Gun::RunStartFireRate() const { return fireRate / (1.0f + std::max(0.0f, fireRateIncrease)); }

float Gun::RunStartFireRange() const { return fireRange * (1.0f + std::max(0.0f, fireRangeIncrease)); }

pf::Sequence Gun::FireTheGun() {
    co_await pf::WaitSeconds{0.7f};
    while (GameManager::I->currentGamePhase == GamePhase::Game) {
        SetBullet();
        scene().audio().Play(sound::Shot);
        gunMuzzleParticle->Play();
        GunShootAnim();
        // Read anew each time: a gate changes the interval from the next wait on. An
        // interval of 0 or less fires once per frame.
        co_await pf::WaitSeconds{currentFireRate};
    }
}

void Gun::SetBullet() {
    const int count = isTriple ? 3 : 1;
    for (int i = 0; i < count; ++i) {
        Bullet* bullet = BulletPool::I->pool->Take();
        const pf::Transform& muzzle = *firePoints[static_cast<std::size_t>(i)];
        pf::Transform& t = bullet->transform();
        t.SetPosition(muzzle.position());
        // Out of the muzzle, level, along its heading: the kick of the volley before (and the
        // steering roll) tilts the gun, not the line of fire, so bullets cross the track at
        // the muzzle's height. Bullets fly along -forward, hence the half turn.
        const pf::Vec3 aim = muzzle.forward();
        const float heading = glm::degrees(std::atan2(aim.x, aim.z));
        t.SetEulerAngles(pf::Vec3(0.0f, heading + 180.0f, 0.0f));
        bullet->damage = currentFirePower;
        bullet->gameObject().SetActive(true);
        bullet->BulletMovement();
        BulletPool::I->StartBulletLifetime(*bullet, currentFireRange);
    }
}

void Gun::GunShootAnim() {
    pf::Transform& t = transform();
    const pf::Vec3 e = t.localEulerAngles();
    pf::tween::RotateLocal(t, pf::Vec3(-5.0f, e.y, e.z), 0.1f)
        .SetEase(pf::Ease::Linear)
        .OnComplete([&t] {
            const pf::Vec3 now = t.localEulerAngles();
            pf::tween::RotateLocal(t, pf::Vec3(0.0f, now.y, now.z), 0.1f).SetEase(pf::Ease::Linear);
        });
}
