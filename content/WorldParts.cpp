/*
 * Makes the parts world objects are put together from: child objects, meshes, colliders, models
 * and particle bursts. Reading is kept apart from building: ReadModel and BurstLook::Read check
 * the data and return plain values, which BuildModel and AddBurst then apply to objects. One
 * reading can therefore serve many objects. The functions keep no state between calls, and what
 * they create hangs on the object or parent passed in.
 */
#include "content/WorldParts.h"

#include <utility>

pf::GameObject& Child(pf::Scene& scene, const std::string& name, pf::Transform* parent, const pf::Vec3& localPos) {
    pf::GameObject& go = scene.CreateObject(name, parent);
    go.transform().SetLocalPosition(localPos);
    return go;
}

// Size and offset are set on the renderer and not on the transform, so they do not stretch or
// shift the object's children.
pf::MeshRenderer& AddMesh(pf::GameObject& go, pf::Mesh mesh, const pf::Vec3& size, pf::MaterialPtr material,
                          const pf::Vec3& offset) {
    auto& r = go.AddComponent<pf::MeshRenderer>();
    r.mesh = mesh;
    r.meshScale = size;
    r.meshOffset = offset;
    r.sharedMaterial = std::move(material);
    return r;
}

namespace {

// Sets what the three shapes have in common; the callers add the dimensions that belong to their
// shape.
pf::Collider& AddCollider(pf::GameObject& go, pf::ColliderShape shape, const pf::Vec3& center, Touch touch) {
    auto& c = go.AddComponent<pf::Collider>();
    c.shape = shape;
    c.center = center;
    c.isTrigger = touch == Touch::Trigger;
    return c;
}

}  // namespace

pf::Collider& AddBox(pf::GameObject& go, const pf::Vec3& size, const pf::Vec3& center, Touch touch) {
    pf::Collider& c = AddCollider(go, pf::ColliderShape::Box, center, touch);
    c.size = size;
    return c;
}

pf::Collider& AddSphere(pf::GameObject& go, float radius, const pf::Vec3& center, Touch touch) {
    pf::Collider& c = AddCollider(go, pf::ColliderShape::Sphere, center, touch);
    c.radius = radius;
    return c;
}

pf::Collider& AddCapsule(pf::GameObject& go, float radius, float height, const pf::Vec3& center, Touch touch) {
    pf::Collider& c = AddCollider(go, pf::ColliderShape::Capsule, center, touch);
    c.radius = radius;
    c.height = height;
    return c;
}

std::string NameOf(const DataReader& object, const std::string& kind) {
    return object.Has("name") ? object.String("name") : kind;
}

// The position is relative to ctx.parent, and "kind" serves as the name when the data gives none.
pf::GameObject& Placed(const DataReader& object, LevelBuildContext& ctx, const std::string& kind) {
    return Child(ctx.scene, NameOf(object, kind), ctx.parent, object.Vec3("position"));
}

// ---------------------------------------------------------------------------- models

std::vector<pf::MeshRenderer*> BuildModel(pf::Scene& scene, pf::GameObject& model, const Model& pieces) {
    // Holds one renderer per piece in the order of the pieces, so an index into the model is also
    // an index into this list.
    std::vector<pf::MeshRenderer*> renderers;
    for (const ModelPiece& piece : pieces) {
        pf::GameObject* go = &model;
        // A piece without a name is drawn on the model object itself. Its position and euler are
        // then ignored, and only its size and offset count.
        if (!piece.name.empty()) {
            go = &Child(scene, piece.name, &model.transform(), piece.position);
            go->transform().SetLocalEulerAngles(piece.euler);
        }
        // The material pointer is copied, so models built from the same pieces share their
        // materials: a change made to one through it shows on all of them.
        renderers.push_back(&AddMesh(*go, piece.mesh, piece.size, piece.material, piece.offset));
    }
    return renderers;
}

namespace {

// Names must match exactly, including case. No return follows the last line, so this depends on
// Fail never coming back.
pf::Mesh MeshNamed(const DataReader& piece) {
    const std::string name = piece.String("mesh");
    if (name == "Box") return pf::Mesh::Box;
    if (name == "Cylinder") return pf::Mesh::Cylinder;
    if (name == "Sphere") return pf::Mesh::Sphere;
    if (name == "Capsule") return pf::Mesh::Capsule;
    if (name == "HexPrism") return pf::Mesh::HexPrism;
    piece.Fail("mesh", "unknown mesh '" + name + "' (Box, Cylinder, Sphere, Capsule or HexPrism)");
}

pf::Color PieceColor(const DataReader& piece, const std::map<std::string, pf::Color>& named) {
    // A missing colour becomes a null value, which is no string and so drops through to the plain
    // read at the end. The reference keeps the temporary alive.
    const nlohmann::json& given = piece.Has("color") ? piece.json()["color"] : nlohmann::json();
    // rfind from position 0 tests only the first character: "#ff8800" skips the lookup and is read
    // as a colour, while "body" has to be a key of "named".
    if (given.is_string() && given.get<std::string>().rfind('#', 0) != 0) {
        const std::string name = given.get<std::string>();
        auto it = named.find(name);
        if (it != named.end()) return it->second;
        std::string known;
        for (const auto& [key, color] : named) known += (known.empty() ? "" : ", ") + ("\"" + key + "\"");
        piece.Fail("color", "\"" + name + "\" names no colour of this model" +
                                (known.empty() ? std::string(" (it takes \"#rrggbb\" or [r, g, b, a])")
                                               : " (only " + known + ")"));
    }
    return piece.Color("color");
}

}  // namespace

Model ReadModel(const DataReader& owner, const std::map<std::string, pf::Color>& named) {
    Model model;
    for (const DataReader& piece : owner.Objects("pieces")) {
        // The size is taken before the push, so the names run Piece0, Piece1 and so on. They are
        // never empty, which makes BuildModel give each piece a child of its own with its position
        // and rotation.
        model.push_back({.name = "Piece" + std::to_string(model.size()),
                         .position = piece.Vec3("position"),
                         .euler = piece.Vec3("euler", pf::Vec3(0.0f)),
                         .mesh = MeshNamed(piece),
                         .size = piece.Vec3("size"),
                         .material = pf::MakeMaterial(PieceColor(piece, named))});
    }
    return model;
}

// ---------------------------------------------------------------------------- effects

namespace {

// A burst's numbers beside its count: the key in tuning, its range, and where it goes.
struct BurstNumber {
    const char* key;
    float min, max;
    // The two member pointers tie one key to its field in both structs, so reading and applying
    // can share a row.
    float BurstLook::*look;
    float pf::ParticleEffect::*effect;
};
// ReadNumbers and AddBurst both walk this table, so a new row is read, range-checked and applied
// with no other change to either function.
constexpr BurstNumber kBurstNumbers[] = {
    {"lifetime", 0.01f, 10.0f, &BurstLook::lifetime, &pf::ParticleEffect::lifetime},
    {"speed", 0.0f, 100.0f, &BurstLook::speed, &pf::ParticleEffect::speed},
    {"spread", 0.0f, 1.0f, &BurstLook::spread, &pf::ParticleEffect::spread},
    {"size", 0.01f, 5.0f, &BurstLook::size, &pf::ParticleEffect::size},
    {"gravity", -100.0f, 100.0f, &BurstLook::gravity, &pf::ParticleEffect::gravity}};

BurstLook ReadNumbers(const DataReader& fx, const pf::Color& color) {
    // The braces fill the colour and the count by position, so those must stay the first two
    // members of BurstLook; the loop fills the rest.
    BurstLook look{color, fx.Int("burstCount", 0, 500)};
    for (const BurstNumber& n : kBurstNumbers) look.*n.look = fx.Float(n.key, n.min, n.max);
    return look;
}

}  // namespace

BurstLook BurstLook::Read(const DataReader& fx) { return ReadNumbers(fx, fx.Color("color")); }

// For effects coloured by the caller. A colour in the data is refused, as it would otherwise be
// overridden without a word.
BurstLook BurstLook::Read(const DataReader& fx, const pf::Color& color) {
    if (fx.Has("color")) fx.Fail("color", "this effect takes the colour of what it shows; give it none");
    return ReadNumbers(fx, color);
}

// Copies each value into the component, so the look may be a temporary or be used again for other
// objects.
pf::ParticleEffect& AddBurst(pf::GameObject& go, const BurstLook& look) {
    auto& p = go.AddComponent<pf::ParticleEffect>();
    p.color = look.color;
    p.burstCount = look.burstCount;
    for (const BurstNumber& n : kBurstNumbers) p.*n.effect = look.*n.look;
    return p;
}

// The data is read in full before the component is added, so a bad value leaves the object without
// a half-filled effect.
pf::ParticleEffect& AddBurst(pf::GameObject& go, const DataReader& fx) { return AddBurst(go, BurstLook::Read(fx)); }
