/*
 * Keeps the object tree's placement, ownership and activation in step. World values are worked out
 * on demand by walking up the parents; the world matrix alone is cached and is checked against a
 * version built from write stamps. Reparenting moves the owning pointer together with the plain
 * child pointer. A new parent, a flipped active flag or an added component can change what is
 * active, so each ends in a sync, or in a pending mark while the scene is deferring.
 */
#include "platform/GameObject.h"

#include <algorithm>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/Component.h"
#include "platform/Scene.h"
#include "platform/SceneImpl.h"

namespace pf {

namespace {

// One counter for every transform: a write stamps the transform with a fresh value, and a
// transform's version is the newest stamp on its way up to the root, so it changes whenever
// it or an ancestor is written and never returns to an earlier value.
std::uint64_t g_transformStamp = 1;

// Divides per component, but a divisor within 1e-12 of zero leaves the numerator as it is: (6, 5,
// 1) by (2, 0, 1) gives (3, 5, 1), with no infinity or NaN.
Vec3 SafeDivide(const Vec3& a, const Vec3& b) {
    Vec3 out;
    for (int i = 0; i < 3; ++i) out[i] = std::abs(b[i]) > 1e-12f ? a[i] / b[i] : a[i];
    return out;
}

}  // namespace

// ---------------------------------------------------------------- Transform

void Transform::Touch() { version_ = ++g_transformStamp; }

// With stamp 5 here and 9 on the parent the result is 9; the next write to either takes a stamp
// above 9.
std::uint64_t Transform::version() const {
    std::uint64_t v = version_;
    for (const Transform* p = parent_; p; p = p->parent_) v = std::max(v, p->version_);
    return v;
}

void Transform::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    Touch();
}

void Transform::SetLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    Touch();
}

void Transform::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    Touch();
}

Mat4 Transform::localToWorld() const {
    // Even a cache hit walks to the root, since writes to an ancestor do not notify its
    // descendants.
    const std::uint64_t v = version();
    if (v == worldVersion_) return world_;
    Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.0f), localScale_);
    world_ = parent_ ? parent_->localToWorld() * local : local;
    worldVersion_ = v;
    return world_;
}

Vec3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
    return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

// A plain product per component that ignores rotation, so it is exact only while no rotated object
// sits under a non-uniform scale.
Vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(const Vec3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quat& q) {
    // World rotation is parent * local, so the parent's inverse goes on the left.
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

Vec3 Transform::forward() const { return rotation() * Vec3(0.0f, 0.0f, 1.0f); }
Vec3 Transform::right() const { return rotation() * Vec3(1.0f, 0.0f, 0.0f); }
Vec3 Transform::up() const { return rotation() * Vec3(0.0f, 1.0f, 0.0f); }

Vec3 Transform::TransformPoint(const Vec3& local) const {
    return Vec3(localToWorld() * Vec4(local, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    // Undo the chain step by step (no matrix inverse, so a zero scale does not poison it).
    Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    // Translation, rotation and scale come off in the reverse of the order localToWorld applies
    // them. With position (1, 0, 0), no rotation and scale 2, a parent-space (5, 0, 0) becomes (2,
    // 0, 0).
    p = glm::inverse(localRotation_) * (p - localPosition_);
    return SafeDivide(p, localScale_);
}

Transform& Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) throw std::out_of_range("Transform::GetChild: no child " + std::to_string(index));
    return *children_[static_cast<std::size_t>(index)];
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    GameObject& self = *owner_;
    Scene& scene = self.scene();
    // IsChildOf counts the transform itself, so this refuses self-parenting as well as cycles.
    if (newParent && (newParent->IsChildOf(*this) || &newParent->gameObject().scene() != &scene)) {
        scene.log().Line("SetParent refused: " + self.name() + " cannot go under " + newParent->gameObject().name());
        return;
    }
    // Read before the links change, because these walk the current parents.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();

    // Move the owning pointer from the old holder to the new one.
    Scene::Impl& impl = scene.impl();
    // Holds the object alive between leaving one list and entering the other.
    std::shared_ptr<GameObject> holder;
    auto take = [&](std::vector<std::shared_ptr<GameObject>>& list) {
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &self; });
        if (it != list.end()) {
            holder = std::move(*it);
            list.erase(it);
        }
    };
    if (parent_) {
        take(parent_->owner_->ownedChildren_);
        std::erase(parent_->children_, this);
    } else {
        take(impl.roots);
    }
    if (!holder) return;  // not held by anyone: a removed object
    parent_ = newParent;
    if (newParent) {
        newParent->owner_->ownedChildren_.push_back(std::move(holder));
        newParent->children_.push_back(this);
    } else {
        impl.roots.push_back(std::move(holder));
    }

    if (keepWorld) {
        if (newParent) {
            localPosition_ = newParent->InverseTransformPoint(worldPos);
            localRotation_ = glm::normalize(glm::inverse(newParent->rotation()) * worldRot);
            // Where the parent's scale is zero, the world scale is kept as the local one.
            localScale_ = SafeDivide(worldScale, newParent->lossyScale());
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    // Needed even when the local values stay the same. Moving from a parent to a grandparent that
    // holds the newest stamp would otherwise leave the version equal and the old matrix in use.
    Touch();

    // An object put under a destroyed parent shares its fate.
    if (newParent && newParent->owner_->destroyed()) impl.MarkDestroyed(self);
    if (impl.Deferring()) impl.MarkPending(self);
    else impl.SyncSubtree(self);
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)), transform_(this) {}

// Children go first (declared last), then this object's components.
GameObject::~GameObject() { --scene_->impl().objectCount; }

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent_)
        if (!t->owner_->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Scene::Impl& impl = scene_->impl();
    if (impl.Deferring()) impl.MarkPending(*this);
    else impl.SyncSubtree(*this);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    // The owner is set and the component stored before the sync, which can run Awake and OnEnable
    // at once.
    ref.owner_ = this;
    components_.push_back(std::move(c));
    Scene::Impl& impl = scene_->impl();
    if (impl.Deferring()) impl.MarkPending(*this);
    else impl.Sync(ref);
}

GameObject* GameObject::FindChild(const std::string& name) {
    // A destroyed object hides its whole subtree from the search.
    if (pendingDestroy_) return nullptr;
    if (name_ == name) return this;
    for (Transform* ch : transform_.children_)
        if (GameObject* found = ch->owner_->FindChild(name)) return found;
    return nullptr;
}

}  // namespace pf
