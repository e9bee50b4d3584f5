// The numbered obstacles of runner level files: barrels, trapdoor bridges, hexagon
// platforms and safes. Each kind reads its look from data/tuning.json ("Barrel",
// "BridgeObstacle", "Platform", "SafeObstacle") and its count (and money or enemies) from
// the level object.
//
// Every obstacle's colliders are triggers on its root object, where its component is, so
// that bullets, the runner and a barrel's blast reach the component. The solid colliders sit
// on children, where no contact reaches the obstacle's component a second time: the
// platform's top (money rests on it), the bridge's two deck halves (tagged "Ground", money
// lands on them) and the tipped safe's body (switched on once it lies tipped over, with the
// Barrier that keeps the runner out of it).
//
// Meshes are unit primitives scaled to size (content/WorldParts.h); the hexagonal prism has
// corners on +x and -x and flat faces towards the runner.
// Each count label is white with a dark outline, above its obstacle.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/LevelKinds.h"
#include "content/RunnerPrefabs.h"
#include "content/WorldParts.h"
#include "gun/Barrel.h"
#include "gun/BridgeObstacle.h"
#include "gun/Platform.h"
#include "gun/SafeObstacle.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "runner/Barrier.h"
#include "runner/EnemyController.h"

namespace {

using pf::Vec3;

constexpr int kMaxCount = 100000;  // the widest count a level may give, either sign
constexpr int kMaxMoney = 12;      // money objects on a platform or in a safe

std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// A size or offset in tuning whose every component lies in [min, max].
Vec3 Sized(const DataReader& t, const std::string& key, float min, float max) {
    const Vec3 v = t.Vec3(key);
    for (int i = 0; i < 3; ++i)
        if (!(v[i] >= min && v[i] <= max)) t.Fail(key, "each component must lie in " + Number(min) + ".." + Number(max));
    return v;
}

// The count label: a "Canvas" object holding a "CountText" label, at `position`.
struct CountLabel {
    pf::GameObject& canvas;
    pf::TextLabel& text;
};
CountLabel AddCountLabel(pf::Scene& scene, pf::Transform& root, const DataReader& t, const Vec3& position) {
    pf::GameObject& canvas = Child(scene, "Canvas", &root, position);
    auto& label = Child(scene, "CountText", &canvas.transform()).AddComponent<pf::TextLabel>();
    label.color = t.Color("labelColor");
    label.outline = t.Color("labelOutline");
    label.height = t.Float("labelHeight", 0.05f, 5.0f);
    return {canvas, label};
}

// An obstacle's root, placed as the level says and tagged "Obstacle", with the trigger box
// that bullets hit (tuning colliderSize) standing on the ground, its middle `z` along the
// track from the root.
struct ObstacleRoot {
    pf::GameObject& root;
    pf::Collider& collider;
};
ObstacleRoot PlaceObstacle(const DataReader& object, LevelBuildContext& ctx, const std::string& kind,
                           const DataReader& t, float z) {
    pf::GameObject& root = Placed(object, ctx, kind);
    root.SetTag("Obstacle");
    const Vec3 size = Sized(t, "colliderSize", 0.05f, 50.0f);
    return {root, AddBox(root, size, Vec3(0.0f, size.y * 0.5f, z), Touch::Trigger)};
}

int CountOf(const DataReader& object) { return object.Int("count", -kMaxCount, kMaxCount); }
int MoneyOf(const DataReader& object) { return object.Int("money", 0, kMaxMoney); }

// `n` points spread evenly over a ring of `radius` in the x-z plane (one point: the centre).
std::vector<Vec3> Ring(int n, float radius) {
    std::vector<Vec3> out;
    if (n == 1) return {Vec3(0.0f)};
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(n);
        out.emplace_back(radius * std::sin(a), 0.0f, -radius * std::cos(a));
    }
    return out;
}

// ---------------------------------------------------------------------------- barrel

pf::GameObject& BuildBarrel(const DataReader& object, LevelBuildContext& ctx) {
    const DataReader t = ctx.tuning.Object("Barrel");
    pf::Scene& scene = ctx.scene;
    const float radius = t.Float("radius", 0.05f, 10.0f);
    const float height = t.Float("height", 0.05f, 10.0f);
    const float bandHeight = t.Float("bandHeight", 0.0f, 10.0f);
    const std::vector<float> bands = t.Floats("bands");

    auto [root, collider] = PlaceObstacle(object, ctx, "Barrel", t, 0.0f);
    auto& blast = AddSphere(root, t.Float("blastRadius", 0.1f, 50.0f), Vec3(0.0f, height * 0.5f, 0.0f), Touch::Trigger);
    blast.SetEnabled(false);

    auto& body = Child(scene, "Body", &root.transform(), Vec3(0.0f, height * 0.5f, 0.0f));
    auto& renderer = AddMesh(body, pf::Mesh::Cylinder, Vec3(2.0f * radius, height, 2.0f * radius),
                             pf::MakeMaterial(t.Color("bodyColor"), "Barrel"));
    std::vector<pf::MeshRenderer*> trims;
    auto bandMaterial = pf::MakeMaterial(t.Color("bandColor"), "BarrelBand");
    for (float at : bands) {
        if (!(at >= 0.0f && at <= 1.0f)) t.Fail("bands", "each band sits at a fraction 0..1 of the height");
        // A little wider than the body, so the band shows all round.
        trims.push_back(&AddMesh(body, pf::Mesh::Cylinder, Vec3(2.0f * radius * 1.04f, bandHeight, 2.0f * radius * 1.04f),
                                 bandMaterial, Vec3(0.0f, (at - 0.5f) * height, 0.0f)));
    }

    auto& fx = Child(scene, "ExplosionParticle", &root.transform(), Vec3(0.0f, height * 0.5f, 0.0f));
    auto [canvas, label] = AddCountLabel(scene, root.transform(), t, Vec3(0.0f, t.Float("labelY", 0.0f, 20.0f), 0.0f));

    auto& barrel = root.AddComponent<Barrel>();
    barrel.barrelCount = CountOf(object);
    barrel.countText = &label;
    barrel.renderer = &renderer;
    barrel.collider = &collider;
    barrel.explosionCollider = &blast;
    barrel.explosionParticle = &AddBurst(fx, t.Object("explosion"));
    barrel.canvas = &canvas;
    barrel.trimRenderers = trims;
    return root;
}

// ---------------------------------------------------------------------------- bridge

// One half of the deck, hinged at its own origin and reaching `length` along its +z: planks
// of alternating tones between two side beams. The halves swing about their hinges.
pf::Transform& BuildDeckHalf(pf::Scene& scene, pf::Transform& root, const char* name, const Vec3& hinge, float yaw,
                             const DataReader& t, float width, float length) {
    const float thickness = t.Float("thickness", 0.01f, 5.0f);
    const int planks = t.Int("planks", 1, 40);
    const float gap = t.Float("plankGap", 0.0f, 1.0f);
    const float beam = t.Float("beamWidth", 0.0f, 2.0f);
    pf::MaterialPtr tones[2] = {pf::MakeMaterial(t.Color("deckColor")), pf::MakeMaterial(t.Color("deckColor2"))};
    auto beamMaterial = pf::MakeMaterial(t.Color("beamColor"));

    auto& half = Child(scene, name, &root, hinge);
    half.transform().SetLocalEulerAngles(Vec3(0.0f, yaw, 0.0f));
    // Solid, so money thrown onto the closed bridge lies on it (and drops when it opens).
    half.SetTag("Ground");
    AddBox(half, Vec3(width, thickness, length), Vec3(0.0f, -thickness * 0.5f, length * 0.5f), Touch::Solid);
    const float pitch = length / static_cast<float>(planks);
    for (int i = 0; i < planks; ++i)
        AddMesh(half, pf::Mesh::Box, Vec3(width - 2.0f * beam, thickness, std::max(0.01f, pitch - gap)), tones[i % 2],
                Vec3(0.0f, -thickness * 0.5f, pitch * (static_cast<float>(i) + 0.5f)));
    if (beam > 0.0f)
        for (float side : {-1.0f, 1.0f})
            AddMesh(half, pf::Mesh::Box, Vec3(beam, thickness * 1.6f, length), beamMaterial,
                    Vec3(side * (width - beam) * 0.5f, -thickness * 0.5f, length * 0.5f));
    return half.transform();
}

pf::GameObject& BuildBridge(const DataReader& object, LevelBuildContext& ctx) {
    const DataReader t = ctx.tuning.Object("BridgeObstacle");
    pf::Scene& scene = ctx.scene;
    const float width = t.Float("width", 0.5f, 50.0f);
    const float length = t.Float("length", 0.5f, 50.0f);
    const float top = t.Float("deckTop", 0.0f, 5.0f);

    // The root is the middle of the deck, over the middle of the gap in the road it spans
    // (CheckRoadGaps); the halves are hinged at its near and far ends, the edges of the gap,
    // and meet in the middle, under the enemies. The trigger lies across the near end.
    auto [root, collider] = PlaceObstacle(object, ctx, "Bridge", t, -length * 0.5f);
    collider.center.z += collider.size.z * 0.5f;

    pf::Transform& left = BuildDeckHalf(scene, root.transform(), "BridgeLeft", Vec3(0.0f, top, -length * 0.5f), 0.0f, t,
                                        width, length * 0.5f);
    pf::Transform& right = BuildDeckHalf(scene, root.transform(), "BridgeRight", Vec3(0.0f, top, length * 0.5f), 180.0f,
                                         t, width, length * 0.5f);

    // The sign stands beside the near end and falls away from the runner.
    const float post = t.Float("postHeight", 0.1f, 10.0f);
    const Vec3 board = Sized(t, "boardSize", 0.01f, 10.0f);
    auto& sign = Child(scene, "Sign", &root.transform(), t.Vec3("signPosition"));
    AddMesh(sign, pf::Mesh::Box, Vec3(0.12f, post, 0.12f), pf::MakeMaterial(t.Color("beamColor")),
            Vec3(0.0f, post * 0.5f, 0.0f));
    AddMesh(sign, pf::Mesh::Box, board, pf::MakeMaterial(t.Color("boardColor")), Vec3(0.0f, post, -0.08f));
    AddMesh(sign, pf::Mesh::Box, Vec3(board.x * 0.12f, board.y * 0.6f, board.z), pf::MakeMaterial(t.Color("markColor")),
            Vec3(0.0f, post, -0.08f - board.z * 0.5f));

    auto [canvas, label] = AddCountLabel(scene, root.transform(), t, t.Vec3("labelPosition"));

    auto& bridge = root.AddComponent<BridgeObstacle>();
    bridge.bridgeRight = &right;
    bridge.bridgeLeft = &left;
    bridge.signObject = &sign.transform();
    bridge.canvas = &canvas;
    bridge.collider = &collider;
    bridge.countText = &label;
    bridge.count = CountOf(object);

    // The enemies are found by name once the whole level is built (they may come later in
    // the file).
    std::vector<std::string> enemyNames = object.Has("enemies") ? object.Strings("enemies") : std::vector<std::string>{};
    BridgeObstacle* made = &bridge;
    std::map<std::string, pf::GameObject*>* named = &ctx.named;
    const DataReader where = object;
    ctx.afterBuild.push_back([made, named, enemyNames, where] {
        for (const std::string& name : enemyNames) {
            auto it = named->find(name);
            EnemyController* enemy = it == named->end() ? nullptr : it->second->GetComponent<EnemyController>();
            if (!enemy) where.Fail("enemies", "'" + name + "' is not an Enemy of this level");
            made->enemies.push_back(enemy);
        }
    });
    return root;
}

void CheckBridge(const DataReader& object, const std::vector<std::string>& names) {
    CountOf(object);
    if (!object.Has("enemies")) return;
    std::set<std::string> seen;
    for (const std::string& name : object.Strings("enemies")) {
        if (std::find(names.begin(), names.end(), name) == names.end())
            object.Fail("enemies", "no object of this level is named '" + name + "'");
        if (!seen.insert(name).second) object.Fail("enemies", "'" + name + "' is listed twice");
    }
}

// ---------------------------------------------------------------------------- platform

pf::GameObject& BuildPlatform(const DataReader& object, LevelBuildContext& ctx) {
    const DataReader t = ctx.tuning.Object("Platform");
    pf::Scene& scene = ctx.scene;
    const float diameter = t.Float("diameter", 0.2f, 50.0f);  // across the corners
    const float height = t.Float("height", 0.05f, 20.0f);
    const float across = diameter * 0.8660254f;  // across the flats
    const int pieceCount = t.Int("pieces", 1, 24);
    const float pieceRadius = t.Float("pieceRadius", 0.01f, 5.0f);
    const float moneyRing = t.Float("moneyRing", 0.0f, 1.0f);
    const float solidRadius = ctx.tuning.Object("Money").Float("solidRadius", 0.05f, 5.0f);

    pf::GameObject& root = Placed(object, ctx, "Platform");
    root.SetTag("Platform");
    const float triggerHeight = t.Float("triggerHeight", 0.05f, 50.0f);
    auto& trigger =
        AddBox(root, Vec3(across, triggerHeight, across), Vec3(0.0f, triggerHeight * 0.5f, 0.0f), Touch::Trigger);
    pf::GameObject& topObject = Child(scene, "Top", &root.transform());
    auto& top = AddBox(topObject, Vec3(across, height, across), Vec3(0.0f, height * 0.5f, 0.0f), Touch::Solid);

    auto& hexagon = Child(scene, "Hexagon", &root.transform(), Vec3(0.0f, height * 0.5f, 0.0f));
    auto& hexMesh = AddMesh(hexagon, pf::Mesh::HexPrism, Vec3(diameter, height, diameter),
                            pf::MakeMaterial(t.Color("color"), "Platform"));

    // The shattered hexagon: wedges around the middle, each with a body and a small solid
    // sphere to land with. Inactive until the platform is demolished.
    auto& exploded = Child(scene, "ExplodedHexagon", &root.transform(), Vec3(0.0f, height * 0.5f, 0.0f));
    std::vector<pf::Rigidbody*> pieces;
    auto pieceMaterial = pf::MakeMaterial(t.Color("pieceColor"), "PlatformPiece");
    const float step = 360.0f / static_cast<float>(pieceCount);
    for (int i = 0; i < pieceCount; ++i) {
        const float yaw = step * static_cast<float>(i);
        const float a = glm::radians(yaw);
        auto& piece = Child(scene, "Piece", &exploded.transform(),
                            Vec3(std::sin(a), 0.0f, std::cos(a)) * (across * 0.25f));
        piece.transform().SetLocalEulerAngles(Vec3(0.0f, yaw, 0.0f));
        AddMesh(piece, pf::Mesh::Box, Vec3(diameter * 0.5f * 0.92f, height * 0.92f, across * 0.5f * 0.92f), pieceMaterial);
        auto& body = piece.AddComponent<pf::Rigidbody>();
        body.mass = t.Float("pieceMass", 0.01f, 100.0f);
        AddSphere(piece, pieceRadius, Vec3(0.0f), Touch::Solid);
        pieces.push_back(&body);
    }
    exploded.SetActive(false);

    // The money lies on the top, resting on its solid sphere.
    pf::Prefab moneyPrefab = MakeLooseMoneyPrefab(ctx.tuning);
    std::vector<pf::Rigidbody*> money;
    for (const Vec3& at : Ring(MoneyOf(object), diameter * 0.5f * moneyRing)) {
        pf::GameObject& m = scene.Instantiate(moneyPrefab, &root.transform());
        m.transform().SetLocalPosition(at + Vec3(0.0f, height + solidRadius, 0.0f));
        money.push_back(m.GetComponent<pf::Rigidbody>());
    }

    auto& crackObject = Child(scene, "CrackParticle", &root.transform(), Vec3(0.0f, height, -across * 0.5f));
    auto& hitObject = Child(scene, "DemolishParticle", &root.transform(), Vec3(0.0f, height * 0.5f, 0.0f));
    auto [canvas, label] = AddCountLabel(scene, root.transform(), t, Vec3(0.0f, t.Float("labelY", 0.0f, 20.0f), 0.0f));

    auto& platform = root.AddComponent<Platform>();
    platform.platformCount = CountOf(object);
    platform.platformCountText = &label;
    platform.hexagon = &hexagon.transform();
    platform.hexagonMeshRenderer = &hexMesh;
    platform.explodedHexagon = &exploded;
    platform.explodedHexagonRigidbodies = pieces;
    platform.platformCanvas = &canvas;
    platform.colliders = {&trigger, &top};
    platform.crackParticle = &AddBurst(crackObject, t.Object("crack"));
    platform.demolishParticle = &AddBurst(hitObject, t.Object("demolish"));
    platform.moneyList = money;
    return root;
}

// ---------------------------------------------------------------------------- safe

pf::GameObject& BuildSafe(const DataReader& object, LevelBuildContext& ctx) {
    const DataReader t = ctx.tuning.Object("SafeObstacle");
    pf::Scene& scene = ctx.scene;
    const Vec3 size = Sized(t, "size", 0.1f, 20.0f);
    const float inset = t.Float("doorInset", 0.0f, 5.0f);
    const float doorThickness = t.Float("doorThickness", 0.01f, 2.0f);
    const float dial = t.Float("dialRadius", 0.01f, 5.0f);

    // The root is the back edge of the safe's foot, so that tipping over lays it on its back.
    auto [root, collider] = PlaceObstacle(object, ctx, "Safe", t, -size.z * 0.5f);

    auto& body = Child(scene, "Body", &root.transform(), Vec3(0.0f, size.y * 0.5f, -size.z * 0.5f));
    AddMesh(body, pf::Mesh::Box, size, pf::MakeMaterial(t.Color("bodyColor"), "Safe"));
    // Solid once the safe lies tipped over: the runner steps round it.
    auto& solid = AddBox(body, size, Vec3(0.0f), Touch::Solid);
    solid.SetEnabled(false);
    auto& barrier = body.AddComponent<Barrier>();
    barrier.solid = &solid;
    barrier.lead = t.Float("stepRoundDistance", 0.0f, 50.0f);
    // Feet under the corners.
    auto feet = pf::MakeMaterial(t.Color("trimColor"));
    for (float x : {-1.0f, 1.0f})
        for (float z : {-1.0f, 1.0f})
            AddMesh(body, pf::Mesh::Box, Vec3(0.2f), feet, Vec3(x * (size.x * 0.5f - 0.15f), -size.y * 0.5f, z * (size.z * 0.5f - 0.15f)));

    // The door, hinged on its left edge on the front face; it swings out towards the runner.
    const float doorWidth = std::max(0.05f, size.x - 2.0f * inset);
    const float doorHeight = std::max(0.05f, size.y - 2.0f * inset);
    auto& door = Child(scene, "Door", &root.transform(), Vec3(-doorWidth * 0.5f, size.y * 0.5f, -size.z - doorThickness * 0.5f));
    AddMesh(door, pf::Mesh::Box, Vec3(doorWidth, doorHeight, doorThickness), pf::MakeMaterial(t.Color("doorColor")),
            Vec3(doorWidth * 0.5f, 0.0f, 0.0f));
    auto& plate = Child(scene, "DialPlate", &door.transform(), Vec3(doorWidth * 0.5f, 0.0f, -doorThickness * 0.5f));
    plate.transform().SetLocalEulerAngles(Vec3(90.0f, 0.0f, 0.0f));
    AddMesh(plate, pf::Mesh::Cylinder, Vec3(dial * 3.0f, 0.03f, dial * 3.0f), feet);
    AddMesh(door, pf::Mesh::Box, Vec3(0.08f, doorHeight * 0.35f, 0.1f), pf::MakeMaterial(t.Color("dialColor")),
            Vec3(doorWidth * 0.85f, 0.0f, -doorThickness * 0.5f - 0.05f));

    // The dial, on the door: a gold knob with a mark. A knob looks right however it stands,
    // so a turn still running when the safe tips over cannot leave it askew.
    auto& dialObject = Child(scene, "Dial", &door.transform(), Vec3(doorWidth * 0.5f, 0.0f, -doorThickness * 0.5f));
    AddMesh(dialObject, pf::Mesh::Sphere, Vec3(2.0f * dial), pf::MakeMaterial(t.Color("dialColor"), "SafeDial"));
    AddMesh(dialObject, pf::Mesh::Box, Vec3(dial * 0.25f, dial * 0.7f, dial * 0.3f), pf::MakeMaterial(t.Color("markColor")),
            Vec3(0.0f, dial * 0.55f, -dial * 0.8f));

    // The money waits inside, inactive.
    pf::Prefab moneyPrefab = MakeLooseMoneyPrefab(ctx.tuning);
    std::vector<pf::Rigidbody*> money;
    const float spacing = t.Float("moneySpacing", 0.0f, 5.0f);
    const int moneyCount = MoneyOf(object);
    for (int i = 0; i < moneyCount; ++i) {
        pf::GameObject& m = scene.Instantiate(moneyPrefab, &root.transform());
        const float x = (static_cast<float>(i) - static_cast<float>(moneyCount - 1) * 0.5f) * spacing;
        m.transform().SetLocalPosition(Vec3(x, size.y * 0.35f, -size.z * 0.5f));
        m.SetActive(false);
        money.push_back(m.GetComponent<pf::Rigidbody>());
    }

    auto& fx = Child(scene, "HitEffectParticle", &root.transform(), Vec3(0.0f, size.y * 0.5f, -size.z - doorThickness));
    auto [canvas, label] = AddCountLabel(scene, root.transform(), t,
                                         Vec3(0.0f, t.Float("labelY", 0.0f, 20.0f), -size.z * 0.5f));

    auto& safe = root.AddComponent<SafeObstacle>();
    safe.circlePart = &dialObject.transform();
    safe.countText = &label;
    safe.count = CountOf(object);
    safe.canvas = &canvas;
    safe.collider = &collider;
    safe.hitEffectParticle = &AddBurst(fx, t.Object("hit"));
    safe.caseMoneyList = money;
    safe.gate = &door;
    safe.tippedSolid = &solid;
    return root;
}

void CheckMoneyObstacle(const DataReader& object) {
    CountOf(object);
    MoneyOf(object);
}

}  // namespace

void CheckRoadGaps(const DataReader& level, const DataReader& tuning) {
    const DataReader look = tuning.Object("BridgeObstacle");
    const float halfLength = 0.5f * look.Float("length", 0.5f, 50.0f);
    const float halfWidth = 0.5f * look.Float("width", 0.5f, 50.0f);
    constexpr float kSlack = 0.01f;  // how far a bridge may stand off the middle of its gap

    // Each object named as CheckLevel names it: its kind, and its name when it has one.
    std::vector<DataReader> objects;
    for (const DataReader& o : level.Objects("objects")) {
        const std::string kind = o.String("kind");
        objects.emplace_back(o.json(), o.where() + " (" + kind + (o.Has("name") ? " '" + o.String("name") + "'" : "") + ")");
    }
    struct Gap {
        const DataReader* ground;
        float x, z;
        int bridges;
    };
    std::vector<Gap> gaps;
    std::map<std::string, Vec3> enemies;
    for (const DataReader& o : objects) {
        const std::string kind = o.String("kind");
        if (kind == "Ground" && o.Has("gaps"))
            for (float z : o.Floats("gaps")) gaps.push_back({&o, o.Vec3("position").x, z, 0});
        if (kind == "Enemy" && o.Has("name")) enemies[o.String("name")] = o.Vec3("position");
    }
    for (const DataReader& o : objects) {
        if (o.String("kind") != "Bridge") continue;
        const Vec3 at = o.Vec3("position");
        auto gap = std::find_if(gaps.begin(), gaps.end(), [&](const Gap& g) {
            return std::fabs(g.x - at.x) <= kSlack && std::fabs(g.z - at.z) <= kSlack;
        });
        if (gap == gaps.end())
            o.Fail("position", "a bridge spans a gap in the road, and no Ground lists a gap at z " + Number(at.z) +
                                   " under x " + Number(at.x) + " (a Ground's \"gaps\" give the middle of each)");
        if (++gap->bridges > 1) o.Fail("position", "another bridge already spans the gap at z " + Number(at.z));
        if (!o.Has("enemies")) continue;
        for (const std::string& name : o.Strings("enemies")) {
            auto e = enemies.find(name);
            if (e == enemies.end()) continue;  // not an enemy: refused when the level is built
            if (std::fabs(e->second.z - at.z) >= halfLength || std::fabs(e->second.x - at.x) >= halfWidth)
                o.Fail("enemies", "'" + name + "' does not stand on the deck, over the gap, so it would not fall into it");
        }
    }
    for (const Gap& g : gaps)
        if (g.bridges == 0)
            g.ground->Fail("gaps", "no Bridge spans the gap at z " + Number(g.z) + ", so the runner would cross it on air");
}

namespace {

// An obstacle in the dump: its kind, its count, whether it has given way (its count label
// is gone) and its tag.
nlohmann::json ObstacleEntry(const char* kind, int count, const pf::GameObject* label, const pf::GameObject& o) {
    return {{"kind", kind}, {"count", count}, {"open", label != nullptr && !label->activeSelf()}, {"tag", o.tag()}};
}

TrackFacts ObstacleFacts(bool live, int count, std::size_t money) {
    TrackFacts f;
    f.role = TrackFacts::Role::Obstacle;
    f.live = live;
    f.count = count;
    f.money = static_cast<int>(money);
    return f;
}

bool AnyEnabled(const std::vector<pf::Collider*>& colliders) {
    return std::any_of(colliders.begin(), colliders.end(), [](const pf::Collider* c) { return c && c->enabled(); });
}

// The money lying on a platform or waiting in a safe is money like the money a level places.
void MarkMoney(const std::vector<pf::Rigidbody*>& money, const LevelBuildContext& ctx) {
    for (pf::Rigidbody* m : money) MarkBuiltAs(m->gameObject(), ctx.kinds, "Money");
}

}  // namespace

void AddObstacleKinds(LevelKindTable& table) {
    table["Barrel"] = {[](const DataReader& o, const std::vector<std::string>&) { CountOf(o); },
                       [](const DataReader& o, LevelBuildContext& ctx) -> pf::GameObject& { return BuildBarrel(o, ctx); },
                       "obstacles",
                       [](const pf::GameObject& o) {
                           const Barrel& b = *o.GetComponent<Barrel>();
                           return ObstacleEntry("Barrel", b.barrelCount, b.canvas, o);
                       },
                       [](const pf::GameObject& o) {
                           const Barrel& b = *o.GetComponent<Barrel>();
                           TrackFacts f = ObstacleFacts(b.collider && b.collider->enabled(), b.barrelCount, 0);
                           f.blastRadius = b.explosionCollider ? b.explosionCollider->radius : 0.0f;
                           return f;
                       }};
    table["Bridge"] = {CheckBridge,
                       [](const DataReader& o, LevelBuildContext& ctx) -> pf::GameObject& { return BuildBridge(o, ctx); },
                       "obstacles", [](const pf::GameObject& o) {
                           const BridgeObstacle& b = *o.GetComponent<BridgeObstacle>();
                           return ObstacleEntry("Bridge", b.count, b.canvas, o);
                       }};
    table["Platform"] = {[](const DataReader& o, const std::vector<std::string>&) { CheckMoneyObstacle(o); },
                         [](const DataReader& o, LevelBuildContext& ctx) -> pf::GameObject& {
                             pf::GameObject& made = BuildPlatform(o, ctx);
                             MarkMoney(made.GetComponent<Platform>()->moneyList, ctx);
                             return made;
                         },
                         "obstacles",
                         [](const pf::GameObject& o) {
                             const Platform& p = *o.GetComponent<Platform>();
                             return ObstacleEntry("Platform", p.platformCount, p.platformCanvas, o);
                         },
                         [](const pf::GameObject& o) {
                             const Platform& p = *o.GetComponent<Platform>();
                             TrackFacts f = ObstacleFacts(AnyEnabled(p.colliders), p.platformCount, p.moneyList.size());
                             f.blocks = true;
                             return f;
                         },
                         true};
    table["Safe"] = {[](const DataReader& o, const std::vector<std::string>&) { CheckMoneyObstacle(o); },
                     [](const DataReader& o, LevelBuildContext& ctx) -> pf::GameObject& {
                         pf::GameObject& made = BuildSafe(o, ctx);
                         MarkMoney(made.GetComponent<SafeObstacle>()->caseMoneyList, ctx);
                         return made;
                     },
                     "obstacles",
                     [](const pf::GameObject& o) {
                         const SafeObstacle& s = *o.GetComponent<SafeObstacle>();
                         return ObstacleEntry("Safe", s.count, s.canvas, o);
                     },
                     [](const pf::GameObject& o) {
                         const SafeObstacle& s = *o.GetComponent<SafeObstacle>();
                         return ObstacleFacts(o.CompareTag("Obstacle") && s.count > 0, s.count, s.caseMoneyList.size());
                     },
                     true};
}
