#pragma once
// The base of every game component.
//
// Lifecycle (see Scene.h for where each call sits in the frame):
//   Awake        once, the first time the object is active in the hierarchy
//   OnEnable     each time the component becomes active and enabled (after Awake)
//   Start        once, before the component's first Update (in the first frame stage after
//                it became active and enabled)
//   Update / LateUpdate / FixedUpdate   while active and enabled, once Start has run
//   OnTriggerEnter   a collider began to overlap one of this object's colliders (at least
//                one of the two being a trigger); called after the physics step, for every
//                component of the object that has had Awake (enabled or not)
//   OnDisable    when it stops being active and enabled (also before destruction)
//   OnDestroy    once, when its object is removed at the end of the frame
// A component on an object that has never been active receives nothing.
//
// Sequences and delayed calls started by a component belong to it: disabling, deactivating
// or destroying it stops them all. Starting one on a component that is not active and
// enabled (or has not had Awake yet) does nothing.

#include <functional>
#include <string>

#include "platform/Sequence.h"

namespace pf {

class Collider;
class GameObject;
class Scene;
class Transform;
struct InputState;

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Scene& scene() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Timed sequences (Sequence.h). The sequence runs at once up to its first wait.
    SequenceId StartSequence(Sequence sequence);
    void StopSequence(SequenceId id);
    void StopAllSequences();
    int runningSequenceCount() const;

    // Delayed calls. Invoke(&UiManager::StopInvoke, 1.0f) calls the method on this component
    // after one second of game time; CancelInvoke drops every pending call of this component.
    template <class T>
    void Invoke(void (T::*method)(), float delaySeconds) {
        T* self = static_cast<T*>(this);
        InvokeAction([self, method] { (self->*method)(); }, delaySeconds);
    }
    void InvokeAction(std::function<void()> action, float delaySeconds);
    void CancelInvoke();
    bool IsInvoking() const;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The defaults tell the scene that this kind of component has nothing to do in that
    // pass, so it is left out of it from then on (an override never calls them).
    virtual void Update() { idle_ |= kIdleUpdate; }
    virtual void LateUpdate() { idle_ |= kIdleLateUpdate; }
    virtual void FixedUpdate() { idle_ |= kIdleFixedUpdate; }
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Frame facts, forwarded from the scene.
    float deltaTime() const;
    float time() const;
    const InputState& input() const;

private:
    friend class GameObject;
    friend class Scene;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable delivered and not yet matched by OnDisable
    bool destroyed_ = false;
    int sequenceCount_ = 0;  // running sequences owned by this component
    int invokeCount_ = 0;    // pending delayed calls
    static constexpr unsigned kIdleUpdate = 1, kIdleLateUpdate = 2, kIdleFixedUpdate = 4;
    unsigned idle_ = 0;      // passes whose callback is the empty default
};

}  // namespace pf
