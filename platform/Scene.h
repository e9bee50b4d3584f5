#pragma once
// The scene: every object, the frame loop and the services the game reaches through it.
//
// One call of Frame(dt) runs, in this order:
//   1. time      time += dt; deltaTime = dt (the caller has set this frame's input)
//   2. ui        pointer presses and button clicks of the screen-space UI (Ui.h)
//   3. physics   fixed 50 Hz steps owed by the elapsed time (at most 5 per frame); each step:
//                FixedUpdate callbacks, PhysicsWorld::Step, trigger enters delivered,
//                sequences waiting for a physics step resumed
//   4. start     Start of components that are active and enabled and have not started
//   5. update    Update callbacks
//   6. seconds   sequences whose wait in seconds is over
//   7. tweens    TweenSystem::Advance, then sequences waiting on a tween that has ended
//   8. late      LateUpdate callbacks
//   9. invoke    delayed calls that are due
//  10. effects   particles and animators advance
//  11. flush     objects marked for destruction are removed (OnDisable, OnDestroy, children
//                first... then the object), then a requested scene load runs
// Rendering happens after Frame returns. Every pass iterates a snapshot: objects added
// during a pass join the next one. Components of objects marked for destruction get no
// further calls until their OnDisable / OnDestroy in the flush. Due delayed calls run in
// order of their due time.
//
// Time is simulated: Frame advances by the given dt, so runs are deterministic.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/PhysicsWorld.h"
#include "platform/Random.h"
#include "platform/TweenSystem.h"

namespace pf {

class Audio;
class Camera;
class Haptics;
class KeyValueStore;
class PublisherSdk;
class UiButton;

// A template: a recipe that builds a fresh object tree under `parent` (null: at the root)
// and returns its root. Copying a template runs the recipe.
using Prefab = std::function<GameObject&(Scene& scene, Transform* parent)>;

// What a scene list entry builds when loaded.
using SceneBuilder = std::function<void(Scene& scene)>;

// Services owned by the program and lent to the scene.
struct Services {
    KeyValueStore* store = nullptr;
    PublisherSdk* sdk = nullptr;
    Log* log = nullptr;
    Audio* audio = nullptr;      // null: the scene keeps a silent one of its own
    Haptics* haptics = nullptr;  // null: the scene keeps one of its own (no device)
};

class Scene {
public:
    explicit Scene(Services services = {}, std::uint64_t seed = 12345);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // ---- objects
    // Creates an active object under `parent` (null: a root). Inside Build/Instantiate the
    // lifecycle calls of new objects (and of state changes made to live ones) wait until the
    // outermost build returns; then every Awake of the batch runs before its OnEnable calls.
    GameObject& CreateObject(const std::string& name, Transform* parent = nullptr);
    // Copies a template (runs the recipe inside a build).
    GameObject& Instantiate(const Prefab& prefab, Transform* parent = nullptr);
    // Runs `fn` as one build: Awake/OnEnable of everything it creates come after it returns.
    void Build(const std::function<void()>& fn);
    // Marks the object and its subtree for removal at the end of the frame. Harmless twice.
    void Destroy(GameObject& object);
    // Keeps a root object alive across LoadScene.
    void DontDestroyOnLoad(GameObject& object);

    // First object of that name, depth first over the roots in order, inactive ones included.
    GameObject* Find(const std::string& name) const;
    std::vector<GameObject*> roots() const;
    int objectCount() const;  // live objects (not yet removed)

    // ---- frame
    void SetInput(const InputState& input) { input_ = input; }
    const InputState& input() const { return input_; }
    void Frame(float dt);
    float time() const { return time_; }
    float deltaTime() const { return deltaTime_; }
    static constexpr float kFixedDeltaTime = 0.02f;
    std::int64_t frameCount() const { return frameCount_; }
    std::int64_t physicsStepCount() const { return physicsSteps_; }

    // ---- scenes
    void RegisterScene(int index, SceneBuilder builder);
    // Requests a load; it runs at the end of the current frame (at once outside a frame).
    // Every root not kept by DontDestroyOnLoad is destroyed, then the builder runs.
    void LoadScene(int index);
    int activeSceneIndex() const { return activeScene_; }

    // ---- services
    PhysicsWorld& physics() { return *physics_; }
    TweenSystem& tweens() { return *tweens_; }
    Random& random() { return random_; }
    Log& log() { return *log_; }
    KeyValueStore* store() const { return services_.store; }
    PublisherSdk* sdk() const { return services_.sdk; }
    Audio& audio() { return *audio_; }
    Haptics& haptics() { return *haptics_; }

    // The camera rays and the renderer use: the one set here, else the first Camera found.
    void SetMainCamera(Camera* camera) { mainCamera_ = camera; }
    Camera* mainCamera() const;
    Ray ScreenPointToRay(const Vec2& pixel) const;
    // Whether a point, with `margin` metres round it, lies where the main camera shows
    // nothing: past the end of its fog (the renderer draws nothing there) or behind it.
    // False without a camera. Work that only shows (posing, endless spins) may wait there.
    bool OutOfSight(const Vec3& point, float margin) const;
    // What waits out of sight is looked at every kSightCheckFrames frames, with a margin
    // (m) that covers its size and what the camera travels in between.
    static constexpr int kSightCheckFrames = 8;
    static constexpr float kSightMargin = 12.0f;
    // Changes when the camera has moved more than kSightTravel (m) within kSightCheckFrames
    // frames (a cut, or the glide from one view to another): then everything waiting is
    // looked at again at once, so the margin always holds.
    static constexpr float kSightTravel = 8.0f;
    std::uint64_t sightEpoch() const { return sightEpoch_; }
    bool Raycast(const Ray& ray, float maxDistance, LayerMask mask, RaycastHit& hit) const {
        return physics_->Raycast(ray, maxDistance, mask, hit);
    }

    // The topmost visible UI element at a screen point that takes presses, or null.
    GameObject* UiHitTest(const Vec2& pixel) const;
    // True when this frame's press landed on a UI element that takes presses.
    bool pointerOverUi() const { return pointerOverUi_; }

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    std::unique_ptr<Impl> impl_;
    Services services_;
    Log ownLog_;
    Log* log_;
    std::unique_ptr<Audio> ownAudio_;
    std::unique_ptr<Haptics> ownHaptics_;
    Audio* audio_;
    Haptics* haptics_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<TweenSystem> tweens_;
    Random random_;
    InputState input_;
    Camera* mainCamera_ = nullptr;
    float time_ = 0.0f;
    float deltaTime_ = 0.0f;
    float physicsAccumulator_ = 0.0f;
    std::int64_t frameCount_ = 0;
    std::int64_t physicsSteps_ = 0;
    std::uint64_t sightEpoch_ = 0;
    int activeScene_ = -1;
    bool pointerOverUi_ = false;
};

}  // namespace pf
