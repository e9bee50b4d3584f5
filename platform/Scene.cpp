/*
 * Drives the life of game objects: it wakes and enables their components, runs the stages of each
 * frame, resumes sequences, fires delayed calls and swaps scenes. Objects made in a build wait in
 * a pending list until the outermost build ends, and destroyed ones wait in a queue until a flush.
 * Frame calls the stages in a fixed order, and they share one clock, one frame counter and lists
 * of raw component pointers. Those pointers must leave the lists before their objects are freed,
 * so removal goes through Flush. Loads requested at a busy moment are held and retried as each
 * activity ends.
 */
#include "platform/Scene.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/Audio.h"
#include "platform/Haptics.h"
#include "platform/Render.h"
#include "platform/SceneImpl.h"
#include "platform/Tween.h"
#include "platform/Ui.h"

namespace pf {

namespace {

// At 0.02 s per step a frame simulates at most 0.1 s. Frame throws away whole steps owed beyond
// that, so after a long stall physics falls behind the clock instead of burdening the following
// frames.
constexpr int kMaxPhysicsStepsPerFrame = 5;
// Slack when comparing accumulated float time with a wait, so that 42 frames of 1/60 s
// count as the 0.7 s they are.
constexpr double kTimeSlack = 1e-5;
// The same idea for the physics accumulator. A step taken on this slack can leave the accumulator
// slightly below zero, which is why Frame clamps it afterwards.
constexpr float kStepSlack = 1e-5f;
// Loads requested while a load runs (a bootstrap scene loading the next one from Awake)
// run right after it, up to this many in a row.
constexpr int kMaxChainedLoads = 8;

// The subtree is copied into a list before anyone acts on it, so callbacks may add or move
// children without disturbing a walk in progress.
void CollectPreOrder(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (Transform* ch : o.transform().children()) CollectPreOrder(ch->gameObject(), out);
}

// Children come before their parent, which gives Flush its order for OnDisable and OnDestroy.
void CollectPostOrder(GameObject& o, std::vector<GameObject*>& out) {
    for (Transform* ch : o.transform().children()) CollectPostOrder(ch->gameObject(), out);
    out.push_back(&o);
}

// Only x and y count: an element flattened on either axis covers no area on the screen, whatever
// its z scale.
bool ZeroScale(const Transform& t) {
    const Vec3 s = t.localScale();
    return std::abs(s.x) < 1e-6f || std::abs(s.y) < 1e-6f;
}

}  // namespace

// ================================================================ lifecycle

bool Scene::Impl::CanRun(const Component& c) {
    // The common gate for callbacks and for starting sequences or delayed calls. It does not look
    // at started_, so the update and physics passes test that themselves.
    return c.owner_ && c.awoken_ && !c.destroyed_ && c.enabled_ && !c.owner_->destroyed() &&
           c.owner_->activeInHierarchy();
}

void Scene::Impl::ForEachInSubtree(GameObject& root, const std::function<void(GameObject&)>& fn) {
    std::vector<GameObject*> objects;
    CollectPreOrder(root, objects);
    for (GameObject* o : objects) fn(*o);
}

// A weak reference, so an object that is gone before the build ends is simply skipped by EndBuild.
void Scene::Impl::MarkPending(GameObject& o) { pending.push_back(o.weak()); }

// Runs once per component, because both callers set awoken_ first. The lists hold raw pointers, so
// a list added here needs its matching line in RemoveFromLists.
void Scene::Impl::Register(Component& c) {
    live.push_back(&c);
    updaters.push_back(&c);
    lateUpdaters.push_back(&c);
    fixedUpdaters.push_back(&c);
    unstarted.push_back(&c);
    if (auto* cam = dynamic_cast<Camera*>(&c)) cameras.push_back(cam);
    if (auto* canvas = dynamic_cast<UiCanvas*>(&c)) canvases.push_back(canvas);
    if (auto* fx = dynamic_cast<ParticleEffect*>(&c)) particles.push_back(fx);
    if (auto* anim = dynamic_cast<Animator*>(&c)) animators.push_back(anim);
}

// Brings one component's lifecycle in line with its object's state: Awake the first time
// the object is active, then OnEnable / OnDisable on every change of "active and enabled".
// Flags change before the callback runs, so a callback that flips the state again (an
// OnEnable that deactivates its own object) is handled by the nested call.
void Scene::Impl::Sync(Component& c) {
    if (c.destroyed_) return;
    GameObject& o = *c.owner_;
    if (!c.awoken_) {
        if (tearingDown || o.destroyed() || !o.activeInHierarchy()) return;
        // Set before Register and Awake: if Awake changes the object's state and leads back here,
        // the nested call must not register or wake the component again.
        c.awoken_ = true;
        Register(c);
        c.Awake();
        if (c.destroyed_) return;
    }
    // Worked out after Awake, which may have disabled the component or deactivated its object. In
    // that case OnEnable is not called.
    const bool on = c.enabled_ && !o.destroyed() && o.activeInHierarchy();
    if (on) {
        if (!c.enabledCalled_) {
            c.enabledCalled_ = true;
            c.OnEnable();
        }
    } else {
        // Switching off ends the component's sequences and delayed calls for good; enabling it
        // again does not bring them back.
        StopOwned(c);
        if (c.enabledCalled_) {
            c.enabledCalled_ = false;
            c.OnDisable();
        }
    }
}

// A batch (a build, or an object subtree changing state) gets every Awake first, then the
// OnEnable calls, so OnEnable code can rely on the batch's singletons having registered.
void Scene::Impl::SyncComponents(const std::vector<Component*>& list) {
    ++dispatchDepth;
    // Same conditions as the Awake branch of Sync, but for the whole list first. A component whose
    // object becomes active only through a later Awake in the list is skipped here and gets its
    // Awake from Sync in the second loop.
    for (Component* c : list) {
        if (c->destroyed_ || c->awoken_ || tearingDown) continue;
        GameObject& o = *c->owner_;
        if (o.destroyed() || !o.activeInHierarchy()) continue;
        c->awoken_ = true;
        Register(*c);
        c->Awake();
    }
    for (Component* c : list) Sync(*c);
    --dispatchDepth;
    // A load requested by one of these callbacks gets its chance here, after the last component of
    // the list has been handled.
    MaybeRunLoads();
}

void Scene::Impl::SyncSubtree(GameObject& root) {
    std::vector<Component*> list;
    // Components are gathered before any callback runs, so an Awake that adds a component does not
    // change the container being walked.
    ForEachInSubtree(root, [&](GameObject& o) {
        for (auto& c : o.components_) list.push_back(c.get());
    });
    SyncComponents(list);
}

void Scene::Impl::EndBuild() {
    std::vector<std::weak_ptr<GameObject>> batch;
    // Swapped out first, so objects that the callbacks below create go into a fresh list and not
    // into the one being read.
    batch.swap(pending);
    std::vector<Component*> list;
    std::unordered_set<const GameObject*> seen;
    for (auto& w : batch) {
        auto o = w.lock();
        if (!o) continue;
        ForEachInSubtree(*o, [&](GameObject& g) {
            // A parent and a child made in the same build are both pending, and the child is also
            // found through its parent: P, C, then C again. The set drops the second visit, so
            // each component is listed once.
            if (!seen.insert(&g).second) return;
            for (auto& c : g.components_) list.push_back(c.get());
        });
    }
    SyncComponents(list);
}

// ================================================================ destruction

void Scene::Impl::MarkDestroyed(GameObject& o) {
    // An object that is already marked is covered by an earlier queue entry, its own or that of an
    // ancestor.
    if (o.pendingDestroy_) return;
    std::vector<GameObject*> objects;
    CollectPreOrder(o, objects);
    for (GameObject* g : objects) g->pendingDestroy_ = true;
    for (GameObject* g : objects)
        for (auto& c : g->components_) StopOwned(*c);
    // Only the top of the subtree is queued; Flush walks down from it again. Until then the
    // objects stay linked in the tree.
    destroyQueue.push_back(o.weak());
}

void Scene::Impl::RemoveFromLists() {
    auto gone = [](const Component* c) { return c->destroyed_; };
    std::erase_if(live, gone);
    std::erase_if(updaters, gone);
    std::erase_if(lateUpdaters, gone);
    std::erase_if(fixedUpdaters, gone);
    std::erase_if(unstarted, gone);
    std::erase_if(cameras, gone);
    std::erase_if(canvases, gone);
    std::erase_if(particles, gone);
    std::erase_if(animators, gone);
    // With the explicit camera cleared, mainCamera() falls back to the first registered camera
    // that can run.
    if (scene.mainCamera_ && gone(scene.mainCamera_)) scene.mainCamera_ = nullptr;
}

// Removes every object marked for destruction: OnDisable of the whole batch, then
// OnDestroy (children before their parents), then the objects go. Handlers may destroy
// more objects; those are removed in the next round of the same flush.
void Scene::Impl::Flush() {
    ++flushDepth;
    while (!destroyQueue.empty()) {
        std::vector<std::weak_ptr<GameObject>> batch;
        batch.swap(destroyQueue);
        std::vector<std::shared_ptr<GameObject>> doomed;  // held until the lists are clean
        std::vector<GameObject*> order;
        for (auto& w : batch) {
            auto o = w.lock();
            if (!o) continue;
            // The shared pointer keeps the object alive while its handlers run and while it is
            // unlinked below, even if its parent is in the same batch.
            doomed.push_back(o);
            // If a child was marked before its parent, both are queued and the child appears twice
            // in the order. The enabledCalled_ and destroyed_ flags make the second visit call
            // nothing.
            CollectPostOrder(*o, order);
        }
        for (GameObject* g : order) {
            // Walks by index and reads the size each time, because a handler may add components
            // and move the vector's storage.
            for (std::size_t i = 0; i < g->components_.size(); ++i) {
                Component& c = *g->components_[i];
                StopOwned(c);
                if (c.enabledCalled_) {
                    c.enabledCalled_ = false;
                    c.OnDisable();
                }
            }
        }
        for (GameObject* g : order) {
            for (std::size_t i = 0; i < g->components_.size(); ++i) {
                Component& c = *g->components_[i];
                if (c.awoken_ && !c.destroyed_) {
                    // Set before OnDestroy, so CanRun already fails inside the handler and it
                    // cannot start new sequences or delayed calls on this component.
                    c.destroyed_ = true;
                    c.OnDestroy();
                }
                StopOwned(c);
                // Also marks components that never had Awake; they get no OnDestroy.
                c.destroyed_ = true;
            }
        }
        // Must come before the objects are freed at the end of the round, or the frame passes
        // would hold dangling pointers.
        RemoveFromLists();
        for (auto& o : doomed) {
            Transform& t = o->transform_;
            if (Transform* p = t.parent_) {
                // A child is linked twice: children_ is the plain pointer used for walking and
                // ownedChildren_ is the ownership. Both have to go. A root has only its entry in
                // roots.
                std::erase(p->children_, &t);
                std::erase_if(p->owner_->ownedChildren_, [&](const auto& sp) { return sp.get() == o.get(); });
            } else {
                std::erase_if(roots, [&](const auto& sp) { return sp.get() == o.get(); });
            }
        }
        // `doomed` goes out of scope here and frees the objects.
    }
    --flushDepth;
}

// ================================================================ sequences

SequenceId Scene::Impl::Start(Component& owner, Sequence::Handle h) {
    // Takes over the handle in every case: a refused sequence is destroyed here without having
    // run, and the caller gets an empty id.
    if (!h) return {};
    if (tearingDown || !CanRun(owner)) {
        h.destroy();
        if (!tearingDown)
            scene.log().Line("StartSequence ignored: " + owner.gameObject().name() + " is not active and enabled");
        return {};
    }
    auto entry = std::make_unique<SequenceEntry>();
    entry->id = ++nextSequenceId;
    entry->owner = &owner;
    entry->handle = h;
    // The entry sits behind a unique_ptr, so this reference stays good when the body starts
    // further sequences and the vector grows.
    SequenceEntry& e = *entry;
    sequences.push_back(std::move(entry));
    ++owner.sequenceCount_;
    const SequenceId id{e.id};
    // Runs the body up to its first wait, or to its end, before Start returns to the caller.
    Resume(e);
    MaybeRunLoads();
    return id;
}

void Scene::Impl::Resume(SequenceEntry& e) {
    // While this is set, Kill only marks the entry, because a coroutine must not be destroyed
    // while it is executing.
    e.running = true;
    ++resumeDepth;
    e.handle.resume();
    --resumeDepth;
    e.running = false;
    if (e.killed || e.handle.done()) {
        // Kill has already lowered the count for a killed entry, so only a normal finish lowers it
        // here.
        if (!e.killed) --e.owner->sequenceCount_;
        e.handle.destroy();
        e.handle = nullptr;
        e.dead = true;
        return;
    }
    e.wait = e.handle.promise().wait;
    // Frame and step are noted so that a wait of zero seconds, begun in this frame, is not over
    // before the next one.
    e.waitFrame = scene.frameCount_;
    e.waitStep = scene.physicsSteps_;
    // The wait counts from the frame's clock: 0.7 s requested when now is 1.0 comes due at 1.7.
    e.resumeAt = now + static_cast<double>(e.wait.seconds);
}

void Scene::Impl::Kill(SequenceEntry& e) {
    if (e.dead || e.killed) return;
    // The count drops at once, even if the body is still running, so sequenceCount_ reflects
    // sequences that are neither finished nor stopped.
    --e.owner->sequenceCount_;
    if (e.running) {
        e.killed = true;  // destroyed once it reaches its next wait
        return;
    }
    e.handle.destroy();
    e.handle = nullptr;
    e.dead = true;
}

void Scene::Impl::StopSequences(Component& c) {
    // The count spares a search through the whole list, since StopOwned is called for many
    // components that have nothing running.
    if (c.sequenceCount_ <= 0) return;
    for (auto& e : sequences)
        if (e->owner == &c) Kill(*e);
}

void Scene::Impl::StopSequence(Component& c, std::uint64_t id) {
    // Both id and owner must match, so a component cannot stop a sequence that belongs to another.
    for (auto& e : sequences)
        if (e->id == id && e->owner == &c) Kill(*e);
}

void Scene::Impl::StopOwned(Component& c) {
    StopSequences(c);
    CancelInvokes(c);
}

void Scene::Impl::ResumeWaiting(SequenceWait::Kind kind) {
    // Sequences started during this pass lie beyond n and are first considered in the next one.
    // Indices are used because the vector may grow meanwhile.
    const std::size_t n = sequences.size();
    for (std::size_t i = 0; i < n; ++i) {
        SequenceEntry& e = *sequences[i];
        if (e.dead || e.killed || e.running) continue;
        bool due = false;
        switch (e.wait.kind) {
            case SequenceWait::Kind::None:
            case SequenceWait::Kind::Seconds:
                due = kind == SequenceWait::Kind::Seconds && scene.frameCount_ > e.waitFrame &&
                      now + kTimeSlack >= e.resumeAt;
                break;
            case SequenceWait::Kind::PhysicsStep:
                // A wait begun in FixedUpdate notes step k, and the counter is k + 1 when this is
                // tested, so it ends within the same step. A wait begun in a trigger handler notes
                // k + 1 already and lasts until the next step.
                due = kind == SequenceWait::Kind::PhysicsStep && scene.physicsSteps_ > e.waitStep;
                break;
            case SequenceWait::Kind::Tween:
                // Tweens are polled, so it makes no difference whether one finished or was
                // stopped: the sequence goes on as soon as the tween is inactive.
                due = kind == SequenceWait::Kind::Tween && !e.wait.tween.active();
                break;
        }
        if (due) Resume(e);
    }
}

// ================================================================ delayed calls

void Scene::Impl::AddInvoke(Component& owner, std::function<void()> action, float delay) {
    if (tearingDown || !action) return;
    if (!CanRun(owner)) {
        scene.log().Line("Invoke ignored: " + owner.gameObject().name() + " is not active and enabled");
        return;
    }
    // A delay of zero is due at the next RunInvokes: in the same frame when asked for in Update,
    // since delayed calls run after it.
    invokes.push_back({&owner, now + static_cast<double>(delay), std::move(action), false});
    ++owner.invokeCount_;
}

void Scene::Impl::CancelInvokes(Component& c) {
    if (c.invokeCount_ <= 0) return;
    for (auto& inv : invokes) {
        if (inv.owner == &c && !inv.dead) {
            // Only marked, not erased: RunInvokes may be holding indices into this vector. Compact
            // removes the entry later, while clearing the action releases what it captured now.
            inv.dead = true;
            inv.action = nullptr;
            --c.invokeCount_;
        }
    }
}

// Due calls run in order of their due time (ties: in the order they were made). Calls
// made by a running call wait for the next frame.
void Scene::Impl::RunInvokes() {
    std::vector<std::size_t> due;
    for (std::size_t i = 0; i < invokes.size(); ++i)
        if (!invokes[i].dead && now + kTimeSlack >= invokes[i].due) due.push_back(i);
    std::stable_sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) { return invokes[a].due < invokes[b].due; });
    for (std::size_t i : due) {
        InvokeEntry& inv = invokes[i];
        if (inv.dead) continue;  // cancelled by an earlier call
        inv.dead = true;
        --inv.owner->invokeCount_;
        // Moved out before the call, because the action may add delayed calls and reallocate the
        // vector, leaving inv dangling. Nothing touches inv after the action has run.
        std::function<void()> action = std::move(inv.action);
        inv.action = nullptr;
        // A call that comes due while its owner cannot run is dropped, not postponed.
        if (CanRun(*inv.owner)) action();
    }
}

void Scene::Impl::Compact() {
    // A component flagged idle leaves the list for good, since Register adds it only once. It runs
    // after the passes, where no index into these lists is in use.
    std::erase_if(updaters, [](const Component* c) { return c->idle_ & Component::kIdleUpdate; });
    std::erase_if(lateUpdaters, [](const Component* c) { return c->idle_ & Component::kIdleLateUpdate; });
    std::erase_if(fixedUpdaters, [](const Component* c) { return c->idle_ & Component::kIdleFixedUpdate; });
    // Skipped while a body is being resumed, because Resume still holds a reference to its entry.
    if (resumeDepth == 0) std::erase_if(sequences, [](const auto& e) { return e->dead; });
    std::erase_if(invokes, [](const InvokeEntry& inv) { return inv.dead; });
}

// ================================================================ frame stages

void Scene::Impl::UiStage() {
    const InputState& in = scene.input_;
    scene.pointerOverUi_ = false;
    // Climbs from the element that was hit to the nearest button, so an image inside a button
    // counts as the button. The search ends at the canvas.
    auto buttonOf = [](GameObject* o) -> UiButton* {
        for (; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
            if (auto* b = o->GetComponent<UiButton>()) return b;
            if (o->GetComponent<UiCanvas>()) break;
        }
        return nullptr;
    };
    // The press is handled before the release, so a tap that begins and ends within one frame
    // still clicks.
    if (in.pointerDown) {
        GameObject* hit = scene.UiHitTest(in.pointerPosition);
        scene.pointerOverUi_ = hit != nullptr;
        UiButton* b = buttonOf(hit);
        pressedButton = b ? Ref<UiButton>(b) : Ref<UiButton>();
    }
    if (in.pointerUp) {
        UiButton* pressed = pressedButton.get();
        pressedButton = Ref<UiButton>();
        // A click needs the release over the button that took the press; sliding off before
        // letting go cancels it. The reference also comes back null if the button has gone since.
        if (pressed && buttonOf(scene.UiHitTest(in.pointerPosition)) == pressed && pressed->isActiveAndEnabled()) {
            // One sound per press: the handler's own (a purchase, a refusal), else the click.
            const auto plays = scene.audio().playTotal();
            pressed->Click();
            if (scene.audio().playTotal() == plays && !scene.audio().clickSound().empty())
                scene.audio().Play(scene.audio().clickSound());
        }
    }
}

// One beginning overlap is one event with two sides, and both hear it: the character that
// switches a gate off and the moving gate that must stop are told of the same touch. So a
// pair is judged once, before either side's handlers run: a side that an earlier pair's
// handler switched off (a spent bullet, a collected pickup) takes part in no later pair of
// the step, while what this pair's own handlers switch off still hears this pair. A side
// whose collider is gone (a Ref that no longer resolves) is told nothing.
void Scene::Impl::DeliverTriggers(std::vector<ContactPair>& contacts) {
    for (ContactPair& pair : contacts) {
        Collider* a = pair.a.get();
        Collider* b = pair.b.get();
        if (!a || !b || !a->isActiveAndEnabled() || !b->isActiveAndEnabled()) continue;
        auto deliver = [](const Ref<Collider>& to, const Ref<Collider>& from) {
            Collider* self = to.get();
            if (!self) return;
            GameObject& o = self->gameObject();
            const std::size_t n = o.components_.size();
            // Components added by a handler do not hear this touch, and the second test covers a
            // list that has shrunk.
            for (std::size_t i = 0; i < n && i < o.components_.size(); ++i) {
                Collider* other = from.get();
                // Both sides are looked up again before each handler, since the previous one may
                // have removed either collider.
                if (!other || !to.get()) return;
                Component& c = *o.components_[i];
                if (c.awoken_ && !c.destroyed_) c.OnTriggerEnter(*other);
            }
        };
        deliver(pair.a, pair.b);
        deliver(pair.b, pair.a);
    }
}

void Scene::Impl::PhysicsStep() {
    const std::size_t n = fixedUpdaters.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component& c = *fixedUpdaters[i];
        // Start runs after physics in a frame, so a new component gets its first FixedUpdate in a
        // later frame than the one in which it starts.
        if (!(c.idle_ & Component::kIdleFixedUpdate) && c.started_ && CanRun(c)) c.FixedUpdate();
    }
    std::vector<ContactPair> contacts = scene.physics_->Step(Scene::kFixedDeltaTime);
    // Raised before the handlers and ResumeWaiting, which compares it with the step noted when the
    // wait began.
    ++scene.physicsSteps_;
    DeliverTriggers(contacts);
    ResumeWaiting(SequenceWait::Kind::PhysicsStep);
}

void Scene::Impl::StartStage() {
    const std::size_t n = unstarted.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component& c = *unstarted[i];
        // A component that cannot run yet stays in the list and is tried again every frame.
        if (!c.started_ && CanRun(c)) {
            // Set before the call, so an exception or a nested state change cannot lead to a
            // second Start.
            c.started_ = true;
            c.Start();
        }
    }
    std::erase_if(unstarted, [](const Component* c) { return c->started_; });
}

void Scene::Impl::UpdateStage(bool late) {
    std::vector<Component*>& list = late ? lateUpdaters : updaters;
    // Components registered during the pass are appended past n and wait for the next one.
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component& c = *list[i];
        if (c.idle_ & (late ? Component::kIdleLateUpdate : Component::kIdleUpdate)) continue;
        if (!c.started_ || !CanRun(c)) continue;
        if (late) c.LateUpdate();
        else c.Update();
    }
}

void Scene::Impl::EffectStage(float dt) {
    for (std::size_t i = 0, n = particles.size(); i < n; ++i) {
        ParticleEffect& fx = *particles[i];
        if (CanRun(fx)) fx.Simulate(dt);
    }
    for (std::size_t i = 0, n = animators.size(); i < n; ++i) {
        Animator& a = *animators[i];
        if (CanRun(a)) a.Advance(dt);
    }
}

// ================================================================ scene list

void Scene::Impl::MaybeRunLoads() {
    if (pendingLoad && !Busy()) RunPendingLoads();
}

void Scene::Impl::RunPendingLoads() {
    // A builder that calls LoadScene only leaves a request; the loop below picks it up once the
    // current load is complete.
    if (loading) return;
    loading = true;
    for (int i = 0; i < kMaxChainedLoads && pendingLoad; ++i) {
        const int index = *pendingLoad;
        // Cleared before the load, so whatever is set afterwards is a new request. If requests
        // remain after the last allowed round, they wait for the next MaybeRunLoads.
        pendingLoad.reset();
        RunLoad(index);
    }
    loading = false;
}

void Scene::Impl::RunLoad(int index) {
    // An unknown index is logged and the current scene stays as it is.
    auto it = builders.find(index);
    if (it == builders.end()) {
        scene.log().Line("LoadScene: no scene registered at index " + std::to_string(index));
        return;
    }
    for (GameObject* r : scene.roots())
        if (!r->keepOnLoad_) MarkDestroyed(*r);
    // The old scene is gone before the builder starts, so its OnDestroy handlers cannot clear
    // singletons that the new scene has just set. They also still see the old scene index.
    Flush();
    scene.activeScene_ = index;
    const SceneBuilder builder = it->second;  // a copy: the builder may register scenes
    scene.Build([&] { builder(scene); });
}

// ================================================================ Scene

Scene::Scene(Services services, std::uint64_t seed)
    : impl_(std::make_unique<Impl>(*this)),
      services_(services),
      log_(services.log ? services.log : &ownLog_),
      ownAudio_(services.audio ? nullptr : std::make_unique<Audio>()),
      ownHaptics_(services.haptics ? nullptr : std::make_unique<Haptics>()),
      audio_(services.audio ? services.audio : ownAudio_.get()),
      haptics_(services.haptics ? services.haptics : ownHaptics_.get()),
      physics_(std::make_unique<PhysicsWorld>()),
      tweens_(std::make_unique<TweenSystem>()),
      random_(seed) {
    tweens_->SetSightTest([this](const Vec3& point, float margin) { return OutOfSight(point, margin); });
}

// Every object goes as it would at the end of a frame (OnDisable, OnDestroy), so that
// singletons clear themselves and colliders leave the physics world, then whatever is left.
Scene::~Scene() {
    Impl& m = *impl_;
    m.inFrame = false;
    m.pendingLoad.reset();
    m.loading = true;  // no loads from here on
    m.tearingDown = true;
    // Handlers may create new roots while the old ones go, hence several rounds. The limit keeps
    // this loop finite, and roots.clear() frees what remains.
    for (int round = 0; round < 4 && !m.roots.empty(); ++round) {
        for (GameObject* r : roots()) m.MarkDestroyed(*r);
        m.Flush();
    }
    for (auto& e : m.sequences)
        if (e->handle) e->handle.destroy();
    m.sequences.clear();
    m.invokes.clear();
    m.roots.clear();
    tweens_->KillAll(false);
}

GameObject& Scene::CreateObject(const std::string& name, Transform* parent) {
    // A parent from another scene is refused and the object becomes a root here, because each
    // scene owns and flushes its own tree.
    if (parent && &parent->gameObject().scene() != this) {
        log().Line("CreateObject: parent of " + name + " belongs to another scene");
        parent = nullptr;
    }
    std::shared_ptr<GameObject> obj(new GameObject(this, name));
    GameObject& ref = *obj;
    ++impl_->objectCount;
    if (parent) {
        ref.transform_.parent_ = parent;
        parent->children_.push_back(&ref.transform_);
        parent->owner_->ownedChildren_.push_back(std::move(obj));
        // A child added to an object that is on its way out is marked as well, so it goes in the
        // same flush.
        if (parent->owner_->destroyed()) impl_->MarkDestroyed(ref);
    } else {
        impl_->roots.push_back(std::move(obj));
    }
    if (impl_->Deferring()) impl_->MarkPending(ref);
    return ref;
}

GameObject& Scene::Instantiate(const Prefab& prefab, Transform* parent) {
    GameObject* out = nullptr;
    // Within an outer build the returned tree has not had Awake yet; that follows when the
    // outermost build ends.
    Build([&] { out = &prefab(*this, parent); });
    return *out;
}

void Scene::Build(const std::function<void()>& fn) {
    ++impl_->buildDepth;
    try {
        fn();
    } catch (...) {
        // The depth is restored on an exception too, otherwise no later build would count as the
        // outermost one.
        --impl_->buildDepth;
        throw;
    }
    if (--impl_->buildDepth == 0) impl_->EndBuild();
}

void Scene::Destroy(GameObject& object) { impl_->MarkDestroyed(object); }

void Scene::DontDestroyOnLoad(GameObject& object) {
    // RunLoad looks at the flag on roots only, so it is set at the top and the whole tree around
    // the object is kept.
    GameObject* root = &object;
    while (root->transform().parent()) root = &root->transform().parent()->gameObject();
    root->keepOnLoad_ = true;
}

GameObject* Scene::Find(const std::string& name) const {
    for (const auto& r : impl_->roots)
        if (GameObject* found = r->FindChild(name)) return found;
    return nullptr;
}

std::vector<GameObject*> Scene::roots() const {
    std::vector<GameObject*> out;
    out.reserve(impl_->roots.size());
    for (const auto& r : impl_->roots) out.push_back(r.get());
    return out;
}

int Scene::objectCount() const { return impl_->objectCount; }

// The frame, in the order documented in Scene.h.
void Scene::Frame(float dt) {
    Impl& m = *impl_;
    m.inFrame = true;

    // 1. time
    m.now += static_cast<double>(dt);
    // The clock adds up in double and is only published as float, so small frame times are not
    // lost to rounding in a long run.
    time_ = static_cast<float>(m.now);
    deltaTime_ = dt;
    ++frameCount_;

    m.TrackSight();

    // 2. ui
    m.UiStage();

    // 3. physics: fixed steps owed by the elapsed time
    physicsAccumulator_ += dt;
    int steps = 0;
    // At 60 frames per second the accumulator reads 0.0167, then 0.0333: no step in the first
    // frame, one in the second with 0.0133 left. Over six frames that makes five steps, the last
    // of them relying on the slack.
    while (physicsAccumulator_ + kStepSlack >= kFixedDeltaTime && steps < kMaxPhysicsStepsPerFrame) {
        physicsAccumulator_ -= kFixedDeltaTime;
        ++steps;
        m.PhysicsStep();
    }
    // Example: dt of 0.25 s allows five steps, 0.1 s, and leaves 0.15. The remainder keeps about
    // 0.01, so seven owed steps are dropped but the phase within a step is kept.
    if (physicsAccumulator_ >= kFixedDeltaTime) physicsAccumulator_ = std::fmod(physicsAccumulator_, kFixedDeltaTime);
    if (physicsAccumulator_ < 0.0f) physicsAccumulator_ = 0.0f;

    // 4. start
    m.StartStage();
    // 5. update
    m.UpdateStage(false);
    // 6. seconds
    m.ResumeWaiting(SequenceWait::Kind::Seconds);
    // 7. tweens
    tweens_->Advance(dt);
    m.ResumeWaiting(SequenceWait::Kind::Tween);
    // 8. late
    m.UpdateStage(true);
    // 9. invoke
    m.RunInvokes();
    // 10. effects
    m.EffectStage(dt);
    // 11. flush, then a requested scene load
    m.Flush();
    m.Compact();
    // Cleared before the load check, so that a load requested during the frame can now run.
    m.inFrame = false;
    m.MaybeRunLoads();
}

void Scene::RegisterScene(int index, SceneBuilder builder) { impl_->builders[index] = std::move(builder); }

void Scene::LoadScene(int index) {
    // There is room for one request: asking for 1 and then 2 within a frame loads only 2.
    impl_->pendingLoad = index;
    impl_->MaybeRunLoads();
}

Camera* Scene::mainCamera() const {
    // A camera set explicitly is used even while disabled; only the fallback checks that the
    // camera can run.
    if (mainCamera_) return mainCamera_;
    for (Camera* c : impl_->cameras)
        if (Impl::CanRun(*c)) return c;
    return nullptr;
}

Ray Scene::ScreenPointToRay(const Vec2& pixel) const {
    if (const Camera* cam = mainCamera()) return cam->ScreenPointToRay(pixel, input_.screenWidth, input_.screenHeight);
    return Ray{Vec3(0.0f), Vec3(0.0f, 0.0f, 1.0f)};
}

void Scene::Impl::TrackSight() {
    const Camera* cam = scene.mainCamera();
    if (!cam) return;
    const Vec3 at = cam->transform().position();
    // The trail is a ring of eight positions. In frame 19 the slot is 3, which still holds the
    // position from frame 11 until it is overwritten at the end.
    const std::size_t slot = static_cast<std::size_t>(scene.frameCount_ % Scene::kSightCheckFrames);
    if (cam != sightCamera) {
        sightCamera = cam;
        sightTrail.assign(Scene::kSightCheckFrames, at);
        ++scene.sightEpoch_;
    } else if (glm::length(at - sightTrail[slot]) > Scene::kSightTravel) {
        ++scene.sightEpoch_;
        // The trail restarts from here, so one cut raises the epoch once and not again in each of
        // the next frames while old positions remain in the ring.
        sightTrail.assign(Scene::kSightCheckFrames, at);
        scene.tweens_->LookAgain();
    }
    sightTrail[slot] = at;
}

bool Scene::OutOfSight(const Vec3& point, float margin) const {
    const Camera* cam = mainCamera();
    if (!cam) return false;
    const Transform& t = cam->transform();
    const Vec3 d = point - t.position();
    // Measures to the near side of the sphere round the point: with a margin of 12 and fog ending
    // at 80, a point 93 m away is out of sight and one 91 m away is not.
    if (glm::length(d) - margin >= std::max(cam->fogEnd, cam->fogStart)) return true;
    // The dot product is the depth along the view. With a margin of 12, a depth of -13 is wholly
    // behind the camera, while at -11 part of the sphere may still reach in front.
    return glm::dot(d, t.forward()) < -margin;
}

namespace {

// Disabled buttons and images do not count, so a press passes through them to whatever lies
// beneath.
bool TakesPresses(const GameObject& o) {
    for (const auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (dynamic_cast<const UiButton*>(c.get())) return true;
        if (auto* img = dynamic_cast<const UiImage*>(c.get()); img && img->raycastTarget) return true;
    }
    return false;
}

// Topmost element of `o`'s subtree under the point: later children first, children before
// their parent (they draw over it). Inactive and zero-scaled subtrees are skipped, and so
// are nested canvases (they are tested on their own).
GameObject* HitInTree(GameObject& o, const Vec2& pixel, int w, int h, bool isCanvasRoot) {
    // Checking activeSelf is enough, because the walk starts at a canvas that is active in the
    // hierarchy and comes down through each parent.
    if (!o.activeSelf() || o.destroyed() || ZeroScale(o.transform())) return nullptr;
    if (!isCanvasRoot && o.GetComponent<UiCanvas>()) return nullptr;
    const auto& children = o.transform().children();
    // Children are tried before the object's own rectangle is looked at, so a child that sticks
    // out of its parent can still be hit.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (GameObject* hit = HitInTree((*it)->gameObject(), pixel, w, h, false)) return hit;
    if (!TakesPresses(o)) return nullptr;
    const UiRect* rect = o.GetComponent<UiRect>();
    if (!rect || !rect->enabled()) return nullptr;
    return rect->Rect(w, h).Contains(pixel) ? &o : nullptr;
}

}  // namespace

GameObject* Scene::UiHitTest(const Vec2& pixel) const {
    std::vector<UiCanvas*> order;
    for (UiCanvas* c : impl_->canvases)
        if (Impl::CanRun(*c)) order.push_back(c);
    // Sorted upwards and then read from the back, so the highest order is tested first. With
    // orders 0, 5 and 5, the later registered 5 comes first, then the other 5, then 0.
    std::stable_sort(order.begin(), order.end(), [](const UiCanvas* a, const UiCanvas* b) { return a->sortOrder < b->sortOrder; });
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (GameObject* hit = HitInTree((*it)->gameObject(), pixel, input_.screenWidth, input_.screenHeight, true))
            return hit;
    return nullptr;
}

}  // namespace pf
