// The gun's part of the game scene: the three guns on their stands behind the armory board
// (each with its muzzle points, five part models per kind and its level labels), the bullet
// pool with the bullet template, the gun collection and the two spots a new part passes.
//
// Every size, colour and stat comes from data/tuning.json ("Gun", "GunPart", "Bullet",
// "BulletPool", "GunManager"). The guns' and parts' models are the pieces listed there
// (ReadModel, content/WorldParts.h). Guns are modelled at the size the runner carries them;
// a stand shows its gun larger (standScale).

#include <array>
#include <string>
#include <vector>

#include "armory/GunManager.h"
#include "armory/GunPart.h"
#include "content/GunObjects.h"
#include "content/RunnerPrefabs.h"
#include "content/WorldParts.h"
#include "flow/PlayerProgress.h"
#include "gun/Bullet.h"
#include "gun/BulletPool.h"
#include "gun/Gun.h"
#include "gun/GunCanvas.h"
#include "platform/Physics.h"
#include "platform/Render.h"

namespace {

using pf::Vec3;

constexpr int kPartLevels = 5;
constexpr std::array<const char*, 4> kKinds{"sight", "magazine", "suppressor", "grip"};
constexpr std::array<const char*, 4> kKindNames{"Sight", "Magazine", "Suppressor", "Grip"};

struct LabelLook {
    float unit;  // the gun's model scale
    float height;
    std::string text;
    pf::Color outline;
    DataReader colors;
    DataReader offsets;
};

// One kind's five part models, children of the gun at the kind's place on it.
std::vector<pf::GameObject*> BuildParts(pf::Scene& scene, pf::Transform& gun, int kind, const Vec3& place,
                                        float unit, const DataReader& partTuning) {
    const DataReader kindTuning = partTuning.Object("kinds").Object(kKinds[kind]);
    const std::vector<DataReader> levels = partTuning.Objects("levels");
    const std::vector<DataReader> gains = kindTuning.Objects("gains");
    if (levels.size() != kPartLevels) partTuning.Fail("levels", "needs one entry per part level (5)");
    if (gains.size() != kPartLevels) kindTuning.Fail("gains", "needs one entry per part level (5)");
    const float growth = partTuning.Float("growth", 0.0f, 1.0f);

    std::vector<pf::GameObject*> models;
    for (int level = 0; level < kPartLevels; ++level) {
        pf::GameObject& model = Child(scene, kKindNames[kind] + std::to_string(level + 1), &gun, place);
        model.transform().SetLocalScale(Vec3(unit * (1.0f + growth * static_cast<float>(level))));
        BuildModel(scene, model, ReadModel(kindTuning, {{"level", levels[level].Color("color")}}));
        GunPart& part = model.AddComponent<GunPart>();
        part.endPosition = place;
        part.fireRate = gains[level].Int("fireRate", 0, 1000);
        part.fireRange = gains[level].Int("fireRange", 0, 1000);
        part.partLevel = level + 1;
        model.SetActive(false);
        models.push_back(&model);
    }
    return models;
}

// One kind's label group: five labels, one per level, beside where the kind's part sits.
pf::GameObject& BuildLabels(pf::Scene& scene, pf::Transform& canvas, int kind, const Vec3& place,
                            const LabelLook& look, std::vector<pf::GameObject*>& labels) {
    pf::GameObject& group =
        Child(scene, std::string(kKindNames[kind]) + "Labels", &canvas,
              place + look.unit * look.offsets.Vec3(kKinds[kind]));
    const pf::Color color = look.colors.Color(kKinds[kind]);
    for (int level = 1; level <= kPartLevels; ++level) {
        pf::GameObject& label = Child(scene, std::string(kKindNames[kind]) + "Label" + std::to_string(level),
                                      &group.transform(), Vec3(0.0f));
        auto& text = label.AddComponent<pf::TextLabel>();
        text.text = look.text + std::to_string(level);
        text.color = color;
        text.outline = look.outline;
        text.height = look.unit * look.height;
        label.SetActive(false);
        labels.push_back(&label);
    }
    group.SetActive(false);
    return group;
}

Gun& BuildGun(pf::Scene& scene, pf::Transform& stand, const DataReader& g, const DataReader& gunTuning,
              const DataReader& partTuning, int index) {
    pf::GameObject& gunObject = scene.CreateObject(g.String("name"), &stand);
    Gun& gun = gunObject.AddComponent<Gun>();
    gun.fireRate = g.Float("fireRate", 0.0f, 10.0f);
    gun.firePower = g.Float("firePower", 0.0f, 1000.0f);
    gun.fireRange = g.Float("fireRange", 0.0f, 10.0f);
    gun.isTriple = g.Bool("isTriple");
    gun.gunIndex = index;
    gun.runnerYPos = g.Float("runnerYPos", -5.0f, 5.0f);
    pf::Transform& t = gunObject.transform();

    // Models, muzzle and part places are given at unit scale and drawn `unit` times as large.
    const float unit = gunTuning.Float("modelScale", 0.1f, 10.0f);
    pf::GameObject& model = Child(scene, "Model", &t, Vec3(0.0f));
    model.transform().SetLocalScale(Vec3(unit));
    BuildModel(scene, model, ReadModel(g));

    // Muzzle points: the middle one, then the left and the right one of a triple volley,
    // turned slightly outwards.
    const Vec3 muzzle = unit * g.Vec3("muzzle");
    const DataReader triple = gunTuning.Object("triple");
    const float side = unit * triple.Float("sideOffset", 0.0f, 2.0f);
    const float yaw = triple.Float("yaw", 0.0f, 45.0f);
    const std::array<float, 3> sides{0.0f, -1.0f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        pf::GameObject& point = Child(scene, "FirePoint" + std::to_string(i), &t, muzzle + Vec3(side * sides[i], 0, 0));
        point.transform().SetLocalEulerAngles(Vec3(0.0f, yaw * sides[i], 0.0f));
        gun.firePoints.push_back(&point.transform());
    }
    gun.firePoint = gun.firePoints[0];

    const DataReader flash = gunTuning.Object("muzzleFlash");
    pf::GameObject& flashObject = Child(scene, "MuzzleFlash", &t, muzzle);
    auto& particle = AddBurst(flashObject, flash);
    particle.direction = Vec3(0.0f, 0.0f, 1.0f);
    gun.gunMuzzleParticle = &particle;

    const DataReader places = g.Object("partPositions");
    std::array<std::vector<pf::GameObject*>*, 4> lists{&gun.gunSightParts, &gun.gunMagazineParts,
                                                       &gun.gunSupressorParts, &gun.gunGripParts};
    for (int k = 0; k < 4; ++k) *lists[k] = BuildParts(scene, t, k, unit * places.Vec3(kKinds[k]), unit, partTuning);

    const DataReader labels = gunTuning.Object("labels");
    const LabelLook look{unit, labels.Float("height", 0.01f, 5.0f), labels.String("text"), labels.Color("outline"),
                         labels.Object("colors"), labels.Object("offsets")};
    pf::GameObject& canvasObject = Child(scene, "GunCanvas", &t, Vec3(0.0f));
    GunCanvas& canvas = canvasObject.AddComponent<GunCanvas>();
    pf::GameObject& shown = Child(scene, "LevelLabels", &canvasObject.transform(), Vec3(0.0f));
    canvas.levelCanvas = &shown;
    std::array<pf::GameObject**, 4> parents{&canvas.sightTextParent, &canvas.magazineTextParent,
                                            &canvas.supressorTextParent, &canvas.gripTextParent};
    std::array<std::vector<pf::GameObject*>*, 4> texts{&canvas.gunSightText, &canvas.gunMagazineText,
                                                       &canvas.gunSupressorText, &canvas.gunGripText};
    for (int k = 0; k < 4; ++k)
        *parents[k] = &BuildLabels(scene, shown.transform(), k, unit * places.Vec3(kKinds[k]), look, *texts[k]);
    gun.gunCanvas = &canvas;
    return gun;
}

pf::Prefab MakeBulletPrefab(const DataReader& tuning) {
    const DataReader t = tuning.Object("Bullet");
    const float speed = t.Float("speed", 0.1f, 500.0f);
    const float radius = t.Float("radius", 0.01f, 5.0f);
    const float mass = t.Float("mass", 0.001f, 100.0f);
    const Vec3 size = t.Vec3("size");
    pf::MaterialPtr material = pf::MakeMaterial(t.Color("color"), "Bullet");
    material->unlit = true;
    return [=](pf::Scene& scene, pf::Transform* parent) -> pf::GameObject& {
        pf::GameObject& root = scene.CreateObject("Bullet", parent);
        root.SetTag("Bullet");
        AddSphere(root, radius, Vec3(0.0f), Touch::Trigger);
        auto& body = root.AddComponent<pf::Rigidbody>();
        body.mass = mass;
        body.useGravity = false;
        body.freezeRotation = true;
        AddMesh(root, pf::Mesh::Box, size, material).castShadow = false;
        auto& bullet = root.AddComponent<Bullet>();
        bullet.speed = speed;
        bullet.rb = &body;
        return root;
    };
}

}  // namespace

BulletPool& BuildBulletPool(pf::Scene& scene, const DataReader& tuning, const LevelKindTable* kinds) {
    // Bullets live at the root of the scene and belong to the pool while idle.
    pf::GameObject& poolObject = scene.CreateObject("BulletPool");
    BulletPool& pool = poolObject.AddComponent<BulletPool>();
    const DataReader poolTuning = tuning.Object("BulletPool");
    pool.bulletPrefab = MakeBulletPrefab(tuning);
    pool.defaultCapacity = poolTuning.Int("defaultCapacity", 0, 10000);
    pool.maxCapacity = poolTuning.Int("maxCapacity", 1, 10000);
    pool.moneyPrefab = [thrown = MakeThrownMoneyPrefab(tuning), kinds](pf::Scene& s,
                                                                      pf::Transform* parent) -> pf::GameObject& {
        pf::GameObject& money = thrown(s, parent);
        MarkBuiltAs(money, kinds, "Money");
        return money;
    };
    return pool;
}

GunParts BuildGuns(pf::Scene& scene, const DataReader& tuning, const LevelKindTable* kinds) {
    const DataReader gunTuning = tuning.Object("Gun");
    const DataReader partTuning = tuning.Object("GunPart");
    const DataReader m = tuning.Object("GunManager");
    const Vec3 boardCentre = tuning.Object("MergeManager").Vec3("boardCentre");

    // The place in the armory: a display post, and one stand per gun above it. Only the
    // current gun's stand is ever on. All start off and the gun collection switches the
    // saved gun's on at its own start, so a gun starts (and copies the part counter) only
    // after the collection has loaded the counter from the record.
    pf::GameObject& place = scene.CreateObject("GunStand");
    place.transform().SetPosition(boardCentre + m.Vec3("standOffset"));
    const DataReader pedestal = m.Object("pedestal");
    const float radius = pedestal.Float("radius", 0.0f, 10.0f);
    const float height = pedestal.Float("height", 0.0f, 10.0f);
    const float postRadius = pedestal.Float("postRadius", 0.0f, 10.0f);
    const float postHeight = pedestal.Float("postHeight", 0.0f, 20.0f);
    const float topHeight = pedestal.Float("topHeight", 0.0f, 1.0f);
    const float topRadius = pedestal.Float("topRadius", 0.0f, 10.0f);
    const pf::Color postColor = pedestal.Color("color");
    auto disc = [](float r, float h) { return Vec3(2.0f * r, h, 2.0f * r); };
    BuildModel(scene, place,
               {{.name = "PedestalBase",
                 .position = Vec3(0.0f, height * 0.5f, 0.0f),
                 .mesh = pf::Mesh::Cylinder,
                 .size = disc(radius, height),
                 .material = pf::MakeMaterial(postColor)},
                {.name = "PedestalPost",
                 .position = Vec3(0.0f, height + postHeight * 0.5f, 0.0f),
                 .mesh = pf::Mesh::Cylinder,
                 .size = disc(postRadius, postHeight),
                 .material = pf::MakeMaterial(postColor)},
                {.name = "PedestalTop",
                 .position = Vec3(0.0f, height + postHeight, 0.0f),
                 .mesh = pf::Mesh::Cylinder,
                 .size = disc(topRadius, topHeight),
                 .material = pf::MakeMaterial(pedestal.Color("topColor"))}});

    const std::vector<DataReader> guns = gunTuning.Objects("guns");
    if (static_cast<int>(guns.size()) != kGunCount) gunTuning.Fail("guns", "needs exactly three guns");
    const float standLift = m.Float("standLift", 0.0f, 10.0f);
    const Vec3 standEuler = m.Vec3("standEuler");
    const float standScale = m.Float("standScale", 0.1f, 10.0f);
    std::vector<Gun*> built;
    for (int i = 0; i < kGunCount; ++i) {
        pf::GameObject& stand =
            Child(scene, "Stand" + std::to_string(i), &place.transform(), Vec3(0.0f, standLift, 0.0f));
        stand.transform().SetLocalEulerAngles(standEuler);
        stand.transform().SetLocalScale(Vec3(standScale));
        built.push_back(&BuildGun(scene, stand.transform(), guns[i], gunTuning, partTuning, i));
        stand.SetActive(false);
    }

    BulletPool& pool = BuildBulletPool(scene, tuning, kinds);

    pf::GameObject& managerObject = scene.CreateObject("GunManager");
    GunManager& manager = managerObject.AddComponent<GunManager>();
    manager.gunsList = built;
    pf::GameObject& display = scene.CreateObject("GunPartOpenPosition");
    display.transform().SetPosition(boardCentre + m.Vec3("displayOffset"));
    manager.gunPartOpenPosition = &display.transform();
    // Placed over the opening platform once the armory stands (see caseOpenOffset).
    manager.caseOpenPosition = &scene.CreateObject("CaseOpenPosition").transform();
    return {built, manager, pool, place, m.Vec3("caseOpenOffset")};
}
