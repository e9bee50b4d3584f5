#pragma once
// The building blocks of every builder of world objects (content/*Objects.cpp, the figures):
// objects under a parent, meshes, colliders, models described as lists of pieces (written in
// code or given in data/tuning.json) and particle bursts read from their tuning objects.
//
// One argument order throughout: the object it goes on, what it is (mesh and size, shape),
// how it looks (material), then where within the object (offset, centre). Meshes are unit
// primitives scaled to size: a box, sphere, cylinder or hexagonal prism of size s spans s on
// each axis (a cylinder stands along y until turned); the unit capsule is 1 across and 2 tall.

#include <map>
#include <string>
#include <vector>

#include "content/DataReader.h"
#include "content/LevelKinds.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Scene.h"

// A new object under `parent` (nullptr: at the root of the scene) at a local position.
pf::GameObject& Child(pf::Scene& scene, const std::string& name, pf::Transform* parent,
                      const pf::Vec3& localPos = pf::Vec3(0.0f));

// A primitive mesh `size` large in `material`, its middle at `offset` in the object.
pf::MeshRenderer& AddMesh(pf::GameObject& go, pf::Mesh mesh, const pf::Vec3& size, pf::MaterialPtr material,
                          const pf::Vec3& offset = pf::Vec3(0.0f));

// Colliders, their middle at `center` in the object. A trigger reports contacts and stops
// nothing; a solid one stops bodies.
enum class Touch { Solid, Trigger };
pf::Collider& AddBox(pf::GameObject& go, const pf::Vec3& size, const pf::Vec3& center, Touch touch);
pf::Collider& AddSphere(pf::GameObject& go, float radius, const pf::Vec3& center, Touch touch);
// A capsule standing along y, `height` tall in all.
pf::Collider& AddCapsule(pf::GameObject& go, float radius, float height, const pf::Vec3& center, Touch touch);

// A level file's object: its name is the level's "name" when it gives one (scripts and
// other objects find it by that), else its kind; Placed makes it under the level copy at
// its "position".
std::string NameOf(const DataReader& object, const std::string& kind);
pf::GameObject& Placed(const DataReader& object, LevelBuildContext& ctx, const std::string& kind);

// ---------------------------------------------------------------------------- models

// One piece of a model: a primitive mesh `size` large in `material`, its middle at `offset`
// in its object. A named piece is an object of its own under the model's, at `position`
// and turned by `euler` (so that it can be moved, turned or found by name); an unnamed
// piece lies on the model's own object (its position and turn are unused).
struct ModelPiece {
    std::string name = {};
    pf::Vec3 position{0.0f};
    pf::Vec3 euler{0.0f};
    pf::Mesh mesh = pf::Mesh::Box;
    pf::Vec3 size{1.0f};
    pf::MaterialPtr material;
    pf::Vec3 offset{0.0f};
};
using Model = std::vector<ModelPiece>;

// Builds the pieces on and under `model`, in order, and returns their renderers in the same
// order (a renderer's gameObject() is its piece's object).
std::vector<pf::MeshRenderer*> BuildModel(pf::Scene& scene, pf::GameObject& model, const Model& pieces);

// The model described in `owner`'s "pieces": each {"mesh", "position", "size", "euler"
// (optional), "color"}, mesh one of Box, Cylinder, Sphere, Capsule and HexPrism. A colour is
// "#rrggbb", [r, g, b, a] or the name of one of `named` (a part model's "level"). The pieces
// are named Piece0, Piece1, ..., each with a material of its own. Throws DataError.
Model ReadModel(const DataReader& owner, const std::map<std::string, pf::Color>& named = {});

// ---------------------------------------------------------------------------- effects

// A particle burst's look: a tuning object {color, burstCount, lifetime, speed, spread,
// size, gravity}. An effect that takes the colour of what it shows (a merge shows the
// case's colour) gives it to Read and has no "color" of its own in tuning.
struct BurstLook {
    pf::Color color{1.0f};
    int burstCount = 0;
    float lifetime = 0.0f, speed = 0.0f, spread = 0.0f, size = 0.0f, gravity = 0.0f;

    static BurstLook Read(const DataReader& fx);
    static BurstLook Read(const DataReader& fx, const pf::Color& color);
};
pf::ParticleEffect& AddBurst(pf::GameObject& go, const BurstLook& look);
pf::ParticleEffect& AddBurst(pf::GameObject& go, const DataReader& fx);
