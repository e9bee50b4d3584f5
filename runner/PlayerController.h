#pragma once
// The running character. In the Game phase it runs forward at `speed`, follows the finger
// sideways (x kept within -3..3), rolls the gun holder after the drag, and handles what it
// runs into: gates, obstacles, hexagon platforms, money, the bonus, the finish line and the
// end trigger. At Merge it goes back to the start of the track. It is the one place that
// ends a run (the End phase).

#include <cstdint>

#include "flow/GamePhase.h"
#include "platform/Component.h"
#include "platform/Feedback.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Sequence.h"

class Gate;
class Gun;

class PlayerController : public pf::Component {
public:
    static constexpr float kTrackHalfWidth = 3.0f;  // the character's x stays within -3..3

    bool isTouch = false;       // pointer held; nothing reads it
    bool hitObstacle = false;   // not used
    bool isGate = false;        // gate lock: 1.5 s after an accepted gate
    bool isFinish = false;      // finish line crossed in this run
    float speed = 0.0f;         // forward, units per second
    float sensitivity = 0.0f;   // x units per full screen width of drag
    pf::Vec3 firstMousePos{0.0f};
    pf::Vec3 lastMousePos{0.0f};
    pf::Vec3 deltaMousePos{0.0f};  // (last - first) / screen width
    float xDeltaPos = 0.0f;
    Gun* gun = nullptr;         // the current gun, kept up to date by GunManager
    std::int32_t income = 0;    // gold per pickup, copied from LevelManager at each run start
    pf::Transform* gunHolderParent = nullptr;  // rolled about z by steering
    pf::Transform* gunHolder = nullptr;        // spun by gates, knocked by obstacles
    pf::Rigidbody* rb = nullptr;
    pf::ParticleEffect* dollarCollectParticle = nullptr;
    float targetGunAngle = 0.0f;
    float currentGunAngle = 0.0f;
    pf::ParticleEffect* greenGateParticle = nullptr;
    pf::ParticleEffect* redGateParticle = nullptr;
    pf::HapticFeedback* LightHapticFeedback = nullptr;   // hexagon platform
    pf::HapticFeedback* MediumHapticFeedback = nullptr;  // obstacle
    pf::GameObject* finger = nullptr;                    // on-screen hint; not driven here

    void OnOnGamePhaseChange(GamePhase phase);

    void TouchInput();
    void PlayerMovement();
    void GunMovementRotate();

    void InteractWithGate(const Gate& gate);
    void GateInteractAnim(float value);
    void ObstacleInteractAnim();
    pf::Sequence InteractWithObstacle();
    pf::Sequence ResetGateInteraction();
    void CollectMoney();

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(pf::Collider& other) override;
};
