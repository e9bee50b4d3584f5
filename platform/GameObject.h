#pragma once
// Scene objects and their transforms.
//
// A GameObject has a name, one string tag, a layer (0..31, for ray masks), its own active
// flag, a transform and components. The scene owns every object; parents own their
// children. Game code holds plain pointers to objects and components that live as long as
// the game scene, and Ref<T> (Ref.h) for anything that can be destroyed under it.
//
// Activation follows the usual rules: an object is active in the hierarchy when it and all
// its ancestors are active. Components receive Awake the first time their object becomes
// active in the hierarchy, OnEnable/OnDisable on every change of "active and enabled".

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Math.h"

namespace pf {

class Component;
class GameObject;
class Scene;

class Transform {
public:
    GameObject& gameObject() const { return *owner_; }

    // Local placement, relative to the parent (or the world for a root object).
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return EulerFromQuat(localRotation_); }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(QuatFromEuler(e)); }
    void SetLocalScale(const Vec3& s);

    // World placement.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetEulerAngles(const Vec3& e) { SetRotation(QuatFromEuler(e)); }

    Vec3 forward() const;  // +z rotated by the world rotation
    Vec3 right() const;    // +x rotated
    Vec3 up() const;       // +y rotated

    Mat4 localToWorld() const;
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;

    // Hierarchy. SetParent with keepWorld keeps the world placement (position, rotation,
    // scale as far as a uniform-scale hierarchy allows); without it the local values stay.
    // A null parent makes the object a root of its scene.
    Transform* parent() const { return parent_; }
    void SetParent(Transform* newParent, bool keepWorld = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform& GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    bool IsChildOf(const Transform& ancestor) const;

    // Bumped on every write to this transform or any ancestor's; physics uses it to tell
    // code-moved bodies from simulated ones.
    std::uint64_t version() const;

private:
    friend class GameObject;
    friend class Scene;
    explicit Transform(GameObject* owner) : owner_(owner) {}
    void Touch();

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    std::uint64_t version_ = 1;
    // localToWorld() as of version worldVersion_ (0: never computed). A version never
    // returns to an earlier value, so an equal version means the same matrix.
    mutable Mat4 world_{1.0f};
    mutable std::uint64_t worldVersion_ = 0;
};

class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(const std::string& t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int l) { layer_ = l; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    bool destroyed() const { return pendingDestroy_; }

    // Adds a component. On an object that is already live and active (not inside a scene
    // build or an instantiation), Awake and OnEnable run at once; otherwise they run when
    // the build finishes or the object is first activated.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }

    // First component of type T (or derived from it) on this object, or null.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // Components of type T on this object and its descendants (inactive ones included).
    template <class T>
    std::vector<T*> GetComponentsInChildren() const {
        std::vector<T*> out;
        CollectInChildren<T>(out);
        return out;
    }
    template <class T>
    T* GetComponentInChildren() const {
        auto all = GetComponentsInChildren<T>();
        return all.empty() ? nullptr : all.front();
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Depth-first search of this object's subtree (itself included) by name.
    GameObject* FindChild(const std::string& name);

    std::weak_ptr<GameObject> weak() { return weak_from_this(); }

private:
    friend class Scene;
    friend class Transform;
    GameObject(Scene* scene, std::string name);
    void Attach(std::unique_ptr<Component> c);
    template <class T>
    void CollectInChildren(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Transform* ch : transform_.children_) ch->owner_->CollectInChildren<T>(out);
    }

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool pendingDestroy_ = false;
    bool keepOnLoad_ = false;  // DontDestroyOnLoad
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::shared_ptr<GameObject>> ownedChildren_;
};

}  // namespace pf
