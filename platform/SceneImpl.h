#pragma once
// Engine-internal: the state behind Scene. Only the engine layer's own sources include
// this header; game code reaches the scene through Scene.h.
//
// Components enter the scene's lists when they receive Awake and leave them when their
// object is removed at the end of a frame, so the per-frame passes never look components
// up by type. Passes walk a list by index up to the length it had when the pass began:
// anything appended during the pass waits for the next one, and nothing is removed from a
// list except in the end-of-frame flush, when no pass is running.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Scene.h"

namespace pf {

class Animator;
class Camera;
class ParticleEffect;
class UiButton;
class UiCanvas;

struct Scene::Impl {
    explicit Impl(Scene& s) : scene(s) {}

    Scene& scene;

    // ---- objects
    std::vector<std::shared_ptr<GameObject>> roots;
    int objectCount = 0;

    // ---- components that have received Awake and are not yet removed, in Awake order
    std::vector<Component*> live;
    // The same, kept only while they may still have something to do in a pass: components
    // whose callback turned out to be the empty default leave that pass's list (at the
    // end of the frame), and started ones leave `unstarted`. Order is Awake order.
    std::vector<Component*> updaters, lateUpdaters, fixedUpdaters, unstarted;
    std::vector<Camera*> cameras;
    std::vector<UiCanvas*> canvases;
    std::vector<ParticleEffect*> particles;
    std::vector<Animator*> animators;

    // ---- builds: lifecycle calls of objects touched inside a build wait for its end
    int buildDepth = 0;
    int dispatchDepth = 0;
    std::vector<std::weak_ptr<GameObject>> pending;

    // ---- destruction
    std::vector<std::weak_ptr<GameObject>> destroyQueue;
    int flushDepth = 0;
    bool tearingDown = false;

    // ---- sight: where the main camera was in each of the last kSightCheckFrames frames
    std::vector<Vec3> sightTrail;
    const Camera* sightCamera = nullptr;
    void TrackSight();

    // ---- frame
    bool inFrame = false;
    double now = 0.0;  // game time, kept in double so long runs keep their precision

    // ---- sequences
    struct SequenceEntry {
        std::uint64_t id = 0;
        Component* owner = nullptr;
        Sequence::Handle handle;
        SequenceWait wait;
        double resumeAt = 0.0;          // Seconds
        std::int64_t waitFrame = 0;     // frame in which the wait began
        std::int64_t waitStep = 0;      // physics step count when the wait began
        bool running = false;           // inside resume() right now
        bool killed = false;            // stopped while running: destroy once it suspends
        bool dead = false;              // frame destroyed; entry removed at the next compaction
    };
    std::vector<std::unique_ptr<SequenceEntry>> sequences;
    std::uint64_t nextSequenceId = 0;
    int resumeDepth = 0;

    // ---- delayed calls
    struct InvokeEntry {
        Component* owner = nullptr;
        double due = 0.0;
        std::function<void()> action;
        bool dead = false;
    };
    std::vector<InvokeEntry> invokes;

    // ---- scene list
    std::map<int, SceneBuilder> builders;
    std::optional<int> pendingLoad;
    bool loading = false;

    // ---- UI
    Ref<UiButton> pressedButton;  // pressed this touch, clicked if released over it

    // Lifecycle.
    bool Deferring() const { return buildDepth > 0; }
    void MarkPending(GameObject& o);
    void Sync(Component& c);
    void SyncSubtree(GameObject& root);
    void SyncComponents(const std::vector<Component*>& list);
    void Register(Component& c);
    void EndBuild();

    // Destruction.
    void MarkDestroyed(GameObject& o);
    void Flush();
    void RemoveFromLists();

    // Sequences and delayed calls.
    SequenceId Start(Component& owner, Sequence::Handle h);
    void Resume(SequenceEntry& e);
    void AfterSuspend(SequenceEntry& e);
    void Kill(SequenceEntry& e);
    void StopOwned(Component& c);  // sequences and delayed calls
    void StopSequences(Component& c);
    void StopSequence(Component& c, std::uint64_t id);
    void ResumeWaiting(SequenceWait::Kind kind);
    void AddInvoke(Component& owner, std::function<void()> action, float delay);
    void CancelInvokes(Component& c);
    void RunInvokes();
    void Compact();

    // Scene loading.
    // A load frees objects, so it waits while anything may hold one on the stack.
    bool Busy() const {
        return inFrame || loading || buildDepth > 0 || dispatchDepth > 0 || resumeDepth > 0 || flushDepth > 0;
    }
    void MaybeRunLoads();
    void RunLoad(int index);
    void RunPendingLoads();

    // Frame stages (Scene::Frame calls them in order).
    void UiStage();
    void PhysicsStep();
    void DeliverTriggers(std::vector<ContactPair>& contacts);
    void StartStage();
    void UpdateStage(bool late);
    void EffectStage(float dt);

    // Helpers.
    static bool CanRun(const Component& c);
    void ForEachInSubtree(GameObject& root, const std::function<void(GameObject&)>& fn);
};

}  // namespace pf
