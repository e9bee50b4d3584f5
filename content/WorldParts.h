#pragma once
// Small building blocks shared by the scene builders that make world objects.

#include <string>

#include "content/DataReader.h"
#include "platform/Render.h"
#include "platform/Scene.h"

// A new object under `parent` at a local position.
inline pf::GameObject& Child(pf::Scene& scene, const std::string& name, pf::Transform* parent,
                             const pf::Vec3& localPos = pf::Vec3(0.0f)) {
    pf::GameObject& go = scene.CreateObject(name, parent);
    go.transform().SetLocalPosition(localPos);
    return go;
}

// A primitive mesh of `scale` (a unit primitive times it) with a shared material.
inline pf::MeshRenderer& AddMesh(pf::GameObject& go, pf::Mesh mesh, const pf::Vec3& scale, pf::MaterialPtr material,
                                 const pf::Vec3& offset = pf::Vec3(0.0f)) {
    auto& r = go.AddComponent<pf::MeshRenderer>();
    r.mesh = mesh;
    r.meshScale = scale;
    r.meshOffset = offset;
    r.sharedMaterial = std::move(material);
    return r;
}

// A burst effect from a tuning object {color, burstCount, lifetime, speed, spread, size, gravity}.
inline pf::ParticleEffect& AddBurst(pf::GameObject& go, const DataReader& fx) {
    auto& p = go.AddComponent<pf::ParticleEffect>();
    p.color = fx.Color("color");
    p.burstCount = fx.Int("burstCount", 0, 500);
    p.lifetime = fx.Float("lifetime", 0.01f, 10.0f);
    p.speed = fx.Float("speed", 0.0f, 100.0f);
    p.spread = fx.Float("spread", 0.0f, 1.0f);
    p.size = fx.Float("size", 0.01f, 5.0f);
    p.gravity = fx.Float("gravity", -100.0f, 100.0f);
    return p;
}
