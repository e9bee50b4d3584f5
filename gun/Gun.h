#pragma once
// A gun the player can own: base stats from the scene, four part levels from the progress
// record that pick the part models shown on it, and the working stats of a run that gates
// change. While the phase is Game the gun on an active holder fires on its own.

#include <vector>

#include "flow/GamePhase.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Render.h"
#include "platform/Sequence.h"

class GunCanvas;

class Gun : public pf::Component {
public:
    float fireRate = 0.0f;   // seconds between volleys (smaller is faster)
    float firePower = 0.0f;  // damage per bullet
    float fireRange = 0.0f;  // bullet lifetime, seconds
    float fireRateIncrease = 0.0f;
    float fireRangeIncrease = 0.0f;
    bool isTriple = false;
    pf::Transform* firePoint = nullptr;  // not read by firing; firePoints is
    std::vector<pf::Transform*> firePoints;
    pf::ParticleEffect* gunMuzzleParticle = nullptr;
    std::vector<pf::GameObject*> gunSightParts;  // element n-1 shows level n
    std::vector<pf::GameObject*> gunMagazineParts;
    std::vector<pf::GameObject*> gunSupressorParts;
    std::vector<pf::GameObject*> gunGripParts;
    int gunIndex = 0;
    int sightLevel = 0;
    int magzineLevel = 0;
    int supressorLevel = 0;
    int gripLevel = 0;
    int gunPartCount = 0;
    GunCanvas* gunCanvas = nullptr;
    float currentFireRate = 0.0f;
    float currentFirePower = 0.0f;
    float currentFireRange = 0.0f;
    float runnerYPos = 0.0f;

    void OnOnGamePhaseChange(GamePhase phase);
    void LoadGunLevels();
    void LoadGunValuesAfterGunPart();
    void SetGunOnStart();
    void SetLevelTexts();
    void SetGunGunValuesAfterGunPart(float currentRate, float currentRange);
    // Copies the base stats into the working ones for a run, with the gains of the last
    // part won for this gun: the interval divided by 1 + fireRateIncrease, the lifetime
    // multiplied by 1 + fireRangeIncrease.
    void SetGunValuesOnRunner();
    // The working stats the next run starts with, as SetGunValuesOnRunner sets them.
    float RunStartFireRate() const;
    float RunStartFireRange() const;
    pf::Sequence FireTheGun();
    void SetBullet();
    void GunShootAnim();

protected:
    void Start() override;
};
