/*
 * Forwards a component's requests to the scene of the object that owns it, which does the
 * scheduling and the lifecycle work. Apart from SetEnabled and isActiveAndEnabled, the forwarding
 * calls use the owner unchecked, so the component must already be attached to an object.
 */
#include "platform/Component.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/SceneImpl.h"

namespace pf {

Transform& Component::transform() const { return owner_->transform(); }

Scene& Component::scene() const { return owner_->scene(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Without an owner only the flag is stored.
    if (!owner_) return;
    Scene::Impl& impl = owner_->scene().impl();
    // While the scene is deferring, the owner is only marked pending; otherwise the change is
    // synced before this call returns.
    if (impl.Deferring()) impl.MarkPending(*owner_);
    else impl.Sync(*this);
}

bool Component::isActiveAndEnabled() const { return owner_ && enabled_ && owner_->activeInHierarchy(); }

SequenceId Component::StartSequence(Sequence sequence) {
    return owner_->scene().impl().Start(*this, sequence.Release());
}

void Component::StopSequence(SequenceId id) {
    // An empty id is ignored, so callers need not test it first.
    if (id) owner_->scene().impl().StopSequence(*this, id.value);
}

void Component::StopAllSequences() { owner_->scene().impl().StopSequences(*this); }

int Component::runningSequenceCount() const { return sequenceCount_; }

void Component::InvokeAction(std::function<void()> action, float delaySeconds) {
    owner_->scene().impl().AddInvoke(*this, std::move(action), delaySeconds);
}

void Component::CancelInvoke() { owner_->scene().impl().CancelInvokes(*this); }

bool Component::IsInvoking() const { return invokeCount_ > 0; }

float Component::deltaTime() const { return owner_->scene().deltaTime(); }

float Component::time() const { return owner_->scene().time(); }

const InputState& Component::input() const { return owner_->scene().input(); }

}  // namespace pf
