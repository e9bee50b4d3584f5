// The runner's part of the game scene (the character, the camera rig, the ground under the
// start and the ground tool) and the runner kinds of level files (gates, enemies, friends,
// money, the bonus, ground, the finish line and the end trigger).
//
// Sizes and colours come from data/tuning.json; each kind reads its look when it builds.
// Objects, meshes and colliders are made with the blocks of content/WorldParts.h. The
// characters are figures of content/Figures.cpp.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "armory/GunManager.h"
#include "content/Figures.h"
#include "content/LevelKinds.h"
#include "content/RunnerObjects.h"
#include "content/RunnerPrefabs.h"
#include "content/WorldParts.h"
#include "flow/LevelManager.h"
#include "gun/BulletPool.h"
#include "platform/Feedback.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Tween.h"
#include "runner/CameraController.h"
#include "runner/EnemyController.h"
#include "runner/FriendController.h"
#include "runner/Gate.h"
#include "runner/GroundSpawner.h"
#include "runner/Money.h"
#include "runner/MovingGate.h"
#include "runner/PlayerAnimation.h"
#include "runner/PlayerController.h"
#include "runner/SingleGate.h"

namespace {

using pf::Vec3;

// Slow endless turn about y of a pickup's model.
void Spin(pf::Transform& model, float secondsPerTurn) {
    pf::tween::RotateLocal(model, Vec3(0.0f, 360.0f, 0.0f), secondsPerTurn, pf::RotateMode::FullTurn)
        .SetRelative()
        .SetEase(pf::Ease::Linear)
        .SetLoops(-1, pf::LoopType::Incremental);
}

// The enemy's hit volume: the one collider bullets and blasts meet, a trigger capsule on the
// enemy's root (where its EnemyController hears the contact) from its feet up to hitHeight,
// hitRadius round, so that it covers the body and the head whatever the figure is built of.
// The figure's meshes carry no colliders of their own.
pf::Collider& AddEnemyHitVolume(pf::GameObject& root, const DataReader& look) {
    const float radius = look.Float("hitRadius", 0.05f, 5.0f);
    const float height = look.Float("hitHeight", 0.1f, 10.0f);
    if (height < 2.0f * radius) look.Fail("hitHeight", "must be at least twice hitRadius (a capsule)");
    return AddCapsule(root, radius, height, Vec3(0.0f, height * 0.5f, 0.0f), Touch::Trigger);
}

// ---------------------------------------------------------------------------- money

struct MoneyLook {
    pf::Color bill, coin;
    Vec3 billSize;
    float coinDiameter, spinSeconds, hoverHeight, triggerRadius, solidRadius, mass, thrownMass, thrownDrag;

    static MoneyLook Read(const DataReader& tuning) {
        DataReader t = tuning.Object("Money");
        return {t.Color("billColor"),
                t.Color("coinColor"),
                t.Vec3("billSize"),
                t.Float("coinDiameter", 0.01f, 5.0f),
                t.Float("spinSeconds", 0.1f, 60.0f),
                t.Float("hoverHeight", 0.0f, 10.0f),
                t.Float("triggerRadius", 0.05f, 5.0f),
                t.Float("solidRadius", 0.05f, 5.0f),
                t.Float("mass", 0.01f, 1000.0f),
                t.Float("thrownMass", 0.01f, 1000.0f),
                t.Float("thrownDrag", 0.0f, 20.0f)};
    }
};

// A pickup: tag "Money", a Money component, a trigger sphere at `height` and the spinning
// bill model around it.
Money& BuildMoney(pf::Scene& scene, pf::GameObject& root, const MoneyLook& look, float height) {
    root.SetTag("Money");
    auto& money = root.AddComponent<Money>();
    money.collidersList.push_back(&AddSphere(root, look.triggerRadius, Vec3(0.0f, height, 0.0f), Touch::Trigger));

    auto& model = Child(scene, "Bill", &root.transform(), Vec3(0.0f, height, 0.0f));
    AddMesh(model, pf::Mesh::Box, look.billSize, pf::MakeMaterial(look.bill));
    auto& coin = Child(scene, "Coin", &model.transform(), Vec3(0.0f, 0.0f, -look.billSize.z));
    coin.transform().SetLocalEulerAngles(Vec3(90.0f, 0.0f, 0.0f));
    AddMesh(coin, pf::Mesh::Cylinder, Vec3(look.coinDiameter, look.billSize.z * 1.5f, look.coinDiameter),
            pf::MakeMaterial(look.coin));
    Spin(model.transform(), look.spinSeconds);
    return money;
}

// ---------------------------------------------------------------------------- ground

struct GroundLook {
    float pieceLength, width, thickness, edgeWidth, pitDepth;
    pf::Color toneA, toneB, edge, earth;

    static GroundLook Read(const DataReader& tuning) {
        DataReader t = tuning.Object("GroundSpawner");
        GroundLook g{t.Float("pieceLength", 0.5f, 1000.0f), t.Float("width", 1.0f, 100.0f),
                     t.Float("thickness", 0.05f, 10.0f),    t.Float("edgeWidth", 0.0f, 10.0f),
                     t.Float("pitDepth", 0.1f, 100.0f),     t.Color("toneA"),
                     t.Color("toneB"),                      t.Color("edgeColor"),
                     t.Color("earthColor")};
        if (g.pitDepth <= g.thickness) t.Fail("pitDepth", "must reach below the deck's thickness");
        return g;
    }
};

// One deck piece `length` long, centred on its origin along z, top face at y = 0, with
// lighter edges.
pf::GameObject& BuildGroundPiece(pf::Scene& scene, pf::Transform* parent, const GroundLook& look, bool secondTone,
                                 float length) {
    auto& piece = Child(scene, "GroundPiece", parent);
    piece.SetTag("Ground");
    auto& c =
        AddBox(piece, Vec3(look.width, look.thickness, length), Vec3(0.0f, -look.thickness * 0.5f, 0.0f), Touch::Solid);
    AddMesh(piece, pf::Mesh::Box, c.size, pf::MakeMaterial(secondTone ? look.toneB : look.toneA), c.center);
    if (look.edgeWidth > 0.0f) {
        auto edge = pf::MakeMaterial(look.edge);
        for (float side : {-1.0f, 1.0f}) {
            auto& strip = Child(scene, "Edge", &piece.transform(),
                                Vec3(side * (look.width - look.edgeWidth) * 0.5f, 0.005f, 0.0f));
            strip.SetTag("Ground");
            AddMesh(strip, pf::Mesh::Box, Vec3(look.edgeWidth, 0.02f, length), edge);
        }
    }
    return piece;
}
pf::GameObject& BuildGroundPiece(pf::Scene& scene, pf::Transform* parent, const GroundLook& look, bool secondTone) {
    return BuildGroundPiece(scene, parent, look, secondTone, look.pieceLength);
}

// A trigger across the track, triggerHeight tall and `depth` deep, on a root placed as the
// level says and tagged as its kind: the finish line and the end of the level.
pf::GameObject& PlaceTrackTrigger(const DataReader& object, LevelBuildContext& ctx, const std::string& kind,
                                  float depth) {
    const float width = GroundLook::Read(ctx.tuning).width;
    const float height = ctx.tuning.Object("GroundSpawner").Float("triggerHeight", 0.5f, 50.0f);
    pf::GameObject& root = Placed(object, ctx, kind);
    root.SetTag(kind);
    AddBox(root, Vec3(width, height, depth), Vec3(0.0f, height * 0.5f, 0.0f), Touch::Trigger);
    return root;
}

// The road stands on an embankment that fills the trench under it (see BuildGround) from
// the deck down to the trench floor; where the road stops, at a gap or at its end, the
// embankment's face is the wall of the pit. Added to `go`, from `from` to `to` along its z.
void AddEmbankment(pf::GameObject& go, const GroundLook& look, pf::MaterialPtr earth, float from, float to) {
    const float depth = look.pitDepth - look.thickness;
    auto& c = AddBox(go, Vec3(look.width, depth, to - from),
                     Vec3(0.0f, -look.thickness - depth * 0.5f, (from + to) * 0.5f), Touch::Solid);
    AddMesh(go, pf::Mesh::Box, c.size, std::move(earth), c.center);
}

// ---------------------------------------------------------------------------- gates

struct GateLook {
    std::vector<std::string> typeTextList;
    std::string defaultTypeText;
    pf::Color green, red, post, text;
    float width, height, depth, colliderDepth, postWidth, typeTextY, typeTextHeight, valueTextY, valueTextHeight;

    static GateLook Read(const DataReader& tuning) {
        DataReader t = tuning.Object("Gate");
        GateLook g;
        g.typeTextList = t.Strings("typeTextList");
        if (g.typeTextList.size() < 3) t.Fail("typeTextList", "needs a label for each of the types 0, 1 and 2");
        g.defaultTypeText = t.String("defaultTypeText");
        const float alpha = t.Float("panelAlpha", 0.0f, 1.0f);
        g.green = t.Color("greenColor");
        g.green.a = alpha;
        g.red = t.Color("redColor");
        g.red.a = alpha;
        g.post = t.Color("postColor");
        g.text = t.Color("textColor");
        g.width = t.Float("width", 0.1f, 20.0f);
        g.height = t.Float("height", 0.1f, 20.0f);
        g.depth = t.Float("depth", 0.01f, 5.0f);
        g.colliderDepth = t.Float("colliderDepth", 0.01f, 5.0f);
        g.postWidth = t.Float("postWidth", 0.0f, 5.0f);
        g.typeTextY = t.Float("typeTextY", 0.0f, 20.0f);
        g.typeTextHeight = t.Float("typeTextHeight", 0.05f, 5.0f);
        g.valueTextY = t.Float("valueTextY", 0.0f, 20.0f);
        g.valueTextHeight = t.Float("valueTextHeight", 0.05f, 5.0f);
        return g;
    }
};

// A standing gate: tag "Gate", a Gate record, a trigger across the panel, the translucent
// panel between two posts, the type label on top and the value below.
Gate& BuildGate(const DataReader& object, LevelBuildContext& ctx, const std::string& kind) {
    const GateLook look = GateLook::Read(ctx.tuning);
    pf::Scene& scene = ctx.scene;
    pf::GameObject& root = Placed(object, ctx, kind);
    root.SetTag("Gate");

    AddBox(root, Vec3(look.width, look.height, look.colliderDepth), Vec3(0.0f, look.height * 0.5f, 0.0f),
           Touch::Trigger);

    auto& panel = Child(scene, "Panel", &root.transform(), Vec3(0.0f, look.height * 0.5f, 0.0f));
    auto& panelMesh = AddMesh(panel, pf::Mesh::Box, Vec3(look.width, look.height, look.depth), nullptr);
    panelMesh.castShadow = false;
    if (look.postWidth > 0.0f) {
        auto postMaterial = pf::MakeMaterial(look.post);
        for (float side : {-1.0f, 1.0f}) {
            auto& post = Child(scene, "Post", &root.transform(),
                               Vec3(side * (look.width + look.postWidth) * 0.5f, look.height * 0.5f, 0.0f));
            AddMesh(post, pf::Mesh::Box, Vec3(look.postWidth, look.height + look.postWidth, look.postWidth * 1.5f),
                    postMaterial);
        }
    }
    auto label = [&](const char* name, float y, float height) -> pf::TextLabel& {
        auto& go = Child(scene, name, &root.transform(), Vec3(0.0f, y, -look.depth));
        auto& t = go.AddComponent<pf::TextLabel>();
        t.color = look.text;
        t.height = height;
        return t;
    };
    pf::TextLabel& typeText = label("TypeText", look.typeTextY, look.typeTextHeight);
    typeText.text = look.defaultTypeText;
    pf::TextLabel& valueText = label("ValueText", look.valueTextY, look.valueTextHeight);

    auto& gate = root.AddComponent<Gate>();
    gate.gateValue = object.Float("value");
    gate.redMaterial = pf::MakeMaterial(look.red, "GateRed");
    gate.greenMaterial = pf::MakeMaterial(look.green, "GateGreen");
    gate.valueText = &valueText;
    gate.typeText = &typeText;
    gate.renderer = &panelMesh;
    gate.gateType = object.Int("type");
    gate.typeTextList = look.typeTextList;
    panelMesh.sharedMaterial = gate.gateValue > 0.0f ? gate.greenMaterial : gate.redMaterial;
    return gate;
}

void CheckGateFields(const DataReader& object) {
    object.Int("type");
    object.Float("value", -10000.0f, 10000.0f);
}

void CheckSlideFields(const DataReader& object) {
    CheckGateFields(object);
    object.Float("minValue", -10.0f, 10.0f);
    object.Float("maxValue", -10.0f, 10.0f);
    object.Float("time", 0.05f, 60.0f);
}

// ---------------------------------------------------------------------------- the scene's runner objects

struct Character {
    PlayerController& player;
    pf::Transform& gunHolder;
};

Character BuildPlayer(pf::Scene& scene, const DataReader& tuning) {
    DataReader t = tuning.Object("PlayerController");

    pf::GameObject& player = scene.CreateObject("Player");
    player.SetTag("Player");
    auto& body = player.AddComponent<pf::Rigidbody>();
    body.useGravity = false;
    body.freezeRotation = true;
    body.mass = t.Float("mass", 0.01f, 1000.0f);
    const float radius = t.Float("colliderRadius", 0.05f, 5.0f);
    const float height = t.Float("colliderHeight", 0.1f, 10.0f);
    AddCapsule(player, radius, height, Vec3(0.0f, height * 0.5f, 0.0f), Touch::Trigger);

    const float h = tuning.Object("figures").Object("runner").Float("height", 0.3f, 5.0f);
    // The figure holds the gun where the gun holder is: the one place both take it from.
    const Vec3 holdPoint = t.Vec3("gunHolderPosition");
    auto& anim = player.AddComponent<pf::Animator>();
    BuildFigure(scene, player, anim, tuning, "runner",
                {t.Color("bodyColor"), tuning.Object("figures").Object("runner").Color("headColor")}, &holdPoint);
    auto& animation = player.AddComponent<PlayerAnimation>();
    animation.anmtr = &anim;

    auto& holderParent = Child(scene, "GunHolderParent", &player.transform(), holdPoint);
    auto& holder = Child(scene, "GunHolder", &holderParent.transform());

    auto& green = Child(scene, "GreenGateParticle", &player.transform(), Vec3(0.0f, h * 0.7f, 0.6f));
    auto& red = Child(scene, "RedGateParticle", &player.transform(), Vec3(0.0f, h * 0.7f, 0.6f));
    auto& dollar = Child(scene, "DollarCollectParticle", nullptr);
    auto& light = Child(scene, "LightHapticFeedback", &player.transform());
    auto& medium = Child(scene, "MediumHapticFeedback", &player.transform());
    auto& finger = Child(scene, "Finger", &player.transform());
    finger.SetActive(false);

    auto& pc = player.AddComponent<PlayerController>();
    pc.speed = t.Float("speed", 0.0f, 100.0f);
    pc.sensitivity = t.Float("sensitivity", 0.0f, 1000.0f);
    pc.gunHolderParent = &holderParent.transform();
    pc.gunHolder = &holder.transform();
    pc.rb = &body;
    pc.dollarCollectParticle = &AddBurst(dollar, t.Object("collectParticle"));
    pc.greenGateParticle = &AddBurst(green, t.Object("greenGateParticle"));
    pc.redGateParticle = &AddBurst(red, t.Object("redGateParticle"));
    pc.LightHapticFeedback = &light.AddComponent<pf::HapticFeedback>();
    pc.LightHapticFeedback->pattern = "light";
    pc.MediumHapticFeedback = &medium.AddComponent<pf::HapticFeedback>();
    pc.MediumHapticFeedback->pattern = "medium";
    pc.finger = &finger;
    animation.player = &pc;
    return {pc, holder.transform()};
}

struct CameraRig {
    CameraController& rig;
    pf::Transform& mergeAnchor;
};

CameraRig BuildCameraRig(pf::Scene& scene, const DataReader& tuning, const PlayerController& player) {
    DataReader t = tuning.Object("CameraController");

    pf::GameObject& rig = scene.CreateObject("CameraRig");
    auto& gamePos = Child(scene, "GamePos", &rig.transform(), t.Vec3("runAnchorPosition"));
    gamePos.transform().SetLocalEulerAngles(t.Vec3("runAnchorEuler"));
    auto& mergePos = scene.CreateObject("MergePos");
    mergePos.transform().SetPosition(t.Vec3("mergeAnchorPosition"));
    mergePos.transform().SetEulerAngles(t.Vec3("mergeAnchorEuler"));

    // The camera starts on the merge anchor: the title screen shows the armory behind it.
    auto& cameraObj = Child(scene, "MainCamera", &mergePos.transform());
    auto& camera = cameraObj.AddComponent<pf::Camera>();
    camera.fieldOfView = t.Float("fieldOfView", 10.0f, 120.0f);
    scene.SetMainCamera(&camera);

    auto& cc = rig.AddComponent<CameraController>();
    cc.gamePos = &gamePos.transform();
    cc.mergePos = &mergePos.transform();
    cc.player = &player.transform();
    cc.lerpValue = t.Float("lerpValue");
    cc.camera = &cameraObj.transform();
    return {cc, mergePos.transform()};
}

// The land around the track: green ground level with the deck's underside, cut along the
// track by a trench as wide as the deck and pitDepth deep. The road of each level (and the
// deck behind the start) stands in the trench on its embankment, so a gap left in a road
// is a real pit: what drops into it, as enemies do from an opening bridge, lands on the
// trench floor, pitDepth below the deck.
void BuildGround(pf::Scene& scene, const DataReader& tuning) {
    DataReader t = tuning.Object("GroundSpawner");
    const GroundLook look = GroundLook::Read(tuning);

    pf::GameObject& root = scene.CreateObject("Ground");
    root.SetTag("Ground");

    const float size = t.Float("backdropSize", 10.0f, 5000.0f);
    const float depth = t.Float("backdropDepth", 0.01f, 100.0f);
    if (size <= look.width) t.Fail("backdropSize", "must be wider than the track");
    auto grass = pf::MakeMaterial(t.Color("backdropColor"));
    auto earth = pf::MakeMaterial(look.earth);
    // Either side of the trench: a grass layer over earth, down to the trench floor.
    const float sideWidth = (size - look.width) * 0.5f;
    for (float side : {-1.0f, 1.0f}) {
        auto& land = Child(scene, side < 0.0f ? "BackdropLeft" : "BackdropRight", &root.transform(),
                           Vec3(side * (look.width + sideWidth) * 0.5f, -look.thickness, 0.0f));
        land.SetTag("Ground");
        const float landDepth = look.pitDepth - look.thickness + depth;
        AddBox(land, Vec3(sideWidth, landDepth, size), Vec3(0.0f, -landDepth * 0.5f, 0.0f), Touch::Solid);
        AddMesh(land, pf::Mesh::Box, Vec3(sideWidth, depth, size), grass, Vec3(0.0f, -depth * 0.5f, 0.0f));
        AddMesh(land, pf::Mesh::Box, Vec3(sideWidth, landDepth - depth, size), earth,
                Vec3(0.0f, -depth - (landDepth - depth) * 0.5f, 0.0f));
    }
    auto& floor = Child(scene, "TrenchFloor", &root.transform(), Vec3(0.0f, -look.pitDepth, 0.0f));
    floor.SetTag("Ground");
    auto& fc = AddBox(floor, Vec3(look.width, depth, size), Vec3(0.0f, -depth * 0.5f, 0.0f), Touch::Solid);
    AddMesh(floor, pf::Mesh::Box, fc.size, pf::MakeMaterial(t.Color("pitFloorColor")), fc.center);

    // The deck behind the start line, where the character stands between runs.
    const int pieces = t.Int("startDeckPieces", 0, 100);
    for (int i = 0; i < pieces; ++i) {
        auto& piece = BuildGroundPiece(scene, &root.transform(), look, i % 2 == 1);
        piece.transform().SetLocalPosition(Vec3(0.0f, 0.0f, -look.pieceLength * (static_cast<float>(i) + 0.5f)));
    }
    if (pieces > 0) AddEmbankment(root, look, earth, -look.pieceLength * static_cast<float>(pieces), 0.0f);

    auto& spawnerObj = scene.CreateObject("GroundSpawner");
    auto& spawner = spawnerObj.AddComponent<GroundSpawner>();
    spawner.groundPartPrefab = MakeGroundPiecePrefab(tuning);
    spawner.parent = &root.transform();
    spawner.groundCount = t.Int("groundCount", 0, 1000);
    spawner.zPos = t.Float("zPos");
    spawner.zPosChangeValue = t.Float("zPosChangeValue");
}

}  // namespace

// ---------------------------------------------------------------------------- templates

namespace {

pf::Prefab MoneyBodyPrefab(const MoneyLook& look, float mass, float drag) {
    return [look, mass, drag](pf::Scene& scene, pf::Transform* parent) -> pf::GameObject& {
        pf::GameObject& root = scene.CreateObject("Money", parent);
        auto& body = root.AddComponent<pf::Rigidbody>();
        body.mass = mass;
        body.drag = drag;
        body.freezeRotation = true;
        auto& solid = AddSphere(root, look.solidRadius, Vec3(0.0f), Touch::Solid);
        Money& money = BuildMoney(scene, root, look, 0.0f);
        money.collidersList.insert(money.collidersList.begin(), &solid);
        return root;
    };
}

}  // namespace

pf::Prefab MakeThrownMoneyPrefab(const DataReader& tuning) {
    const MoneyLook look = MoneyLook::Read(tuning);
    return MoneyBodyPrefab(look, look.thrownMass, look.thrownDrag);
}

pf::Prefab MakeLooseMoneyPrefab(const DataReader& tuning) {
    const MoneyLook look = MoneyLook::Read(tuning);
    return MoneyBodyPrefab(look, look.mass, 0.0f);
}

pf::Prefab MakeGroundPiecePrefab(const DataReader& tuning) {
    const GroundLook look = GroundLook::Read(tuning);
    auto laid = std::make_shared<int>(0);  // alternates the tones along a row
    return [look, laid](pf::Scene& scene, pf::Transform* parent) -> pf::GameObject& {
        return BuildGroundPiece(scene, parent, look, (*laid)++ % 2 == 1);
    };
}

// ---------------------------------------------------------------------------- scene part

RunnerParts BuildRunner(pf::Scene& scene, const DataReader& tuning) {
    CheckFigures(tuning);  // the enemies' and friends' figures are built with the levels
    const Character character = BuildPlayer(scene, tuning);
    const CameraRig camera = BuildCameraRig(scene, tuning, character.player);
    BuildGround(scene, tuning);
    return {character.player, character.gunHolder, camera.rig, camera.mergeAnchor};
}

// ---------------------------------------------------------------------------- level kinds

namespace {

nlohmann::json PositionOf(const pf::GameObject& o) {
    const Vec3 p = o.transform().position();
    return nlohmann::json::array({p.x, p.y, p.z});
}

// Every kind of gate: in the dump its x, whether it still stands and whether a moving gate
// moves (null for the others); on the track the stat it changes and by how much.
nlohmann::json GateEntry(const pf::GameObject& o) {
    const auto* mover = o.GetComponent<MovingGate>();
    return {{"x", o.transform().position().x},
            {"active", o.activeSelf()},
            {"canMove", mover ? nlohmann::json(mover->canMove) : nlohmann::json(nullptr)}};
}

TrackFacts GateFacts(const pf::GameObject& o) {
    const Gate& gate = *o.GetComponent<Gate>();
    TrackFacts f;
    f.role = TrackFacts::Role::Gate;
    f.live = o.CompareTag("Gate");
    f.stat = gate.gateType;
    f.value = gate.gateValue;
    return f;
}

}  // namespace

void AddRunnerKinds(LevelKindTable& table) {
    auto none = [](const DataReader&, const std::vector<std::string>&) {};

    table["Gate"] = {
        [](const DataReader& o, const std::vector<std::string>&) { CheckGateFields(o); },
        [](const DataReader& o, LevelBuildContext& ctx) -> pf::GameObject& {
            return BuildGate(o, ctx, "Gate").gameObject();
        },
        "gates", GateEntry, GateFacts};

    // A sliding gate that also carries a Gate record with the same type and value, so the
    // character applies it like any standing gate.
    table["SingleGate"] = {
        [](const DataReader& o, const std::vector<std::string>&) { CheckSlideFields(o); },
        [](const DataReader& o, LevelBuildContext& ctx) -> pf::GameObject& {
            Gate& gate = BuildGate(o, ctx, "SingleGate");
            auto& single = gate.gameObject().AddComponent<SingleGate>();
            single.gateValue = gate.gateValue;
            single.redMaterial = gate.redMaterial;
            single.greenMaterial = gate.greenMaterial;
            single.valueText = gate.valueText;
            single.typeText = gate.typeText;
            single.renderer = gate.renderer;
            single.gateType = gate.gateType;
            single.typeTextList = gate.typeTextList;
            single.gateParent = &ctx.parent->gameObject();
            single.time = o.Float("time");
            single.maxValue = o.Float("maxValue");
            single.minValue = o.Float("minValue");
            return gate.gameObject();
        },
        "gates", GateEntry, GateFacts};

    table["MovingGate"] = {
        [](const DataReader& o, const std::vector<std::string>&) { CheckSlideFields(o); },
        [](const DataReader& o, LevelBuildContext& ctx) -> pf::GameObject& {
            Gate& gate = BuildGate(o, ctx, "MovingGate");
            auto& mover = gate.gameObject().AddComponent<MovingGate>();
            mover.minValue = o.Float("minValue");
            mover.maxValue = o.Float("maxValue");
            mover.time = o.Float("time");
            return gate.gameObject();
        },
        "gates", GateEntry, GateFacts};

    table["Enemy"] = {
        [](const DataReader& o, const std::vector<std::string>&) { o.Bool("canMove", false); },
        [](const DataReader& o, LevelBuildContext& ctx) -> pf::GameObject& {
            DataReader t = ctx.tuning.Object("EnemyController");
            pf::GameObject& root = Placed(o, ctx, "Enemy");
            root.SetTag("Enemy");
            auto& anim = root.AddComponent<pf::Animator>();
            pf::Collider& coll = AddEnemyHitVolume(root, t);
            const BuiltFigure figure =
                BuildFigure(ctx.scene, root, anim, ctx.tuning, "enemy", {t.Color("bodyColor"), t.Color("headColor")});
            auto& fx = Child(ctx.scene, "DeathParticle", &root.transform(), Vec3(0.0f, coll.height * 0.5f, 0.0f));

            auto& enemy = root.AddComponent<EnemyController>();
            enemy.anmtr = &anim;
            enemy.deathParticle = &AddBurst(fx, t.Object("deathParticle"));
            enemy.coll = &coll;
            enemy.liveMaterial = figure.body->sharedMaterial;
            enemy.deathMaterial = pf::MakeMaterial(t.Color("deathColor"), "EnemyDead");
            enemy.renderer = figure.body;
            enemy.canMove = o.Bool("canMove", false);
            return root;
        },
        "enemies",
        [](const pf::GameObject& o) -> nlohmann::json {
            return {{"dead", o.GetComponent<EnemyController>()->isDead}, {"position", PositionOf(o)}};
        },
        [](const pf::GameObject& o) {
            TrackFacts f;
            f.role = TrackFacts::Role::Enemy;
            f.live = !o.GetComponent<EnemyController>()->isDead;
            return f;
        }};

    table["Friend"] = {none, [](const DataReader& o, LevelBuildContext& ctx) -> pf::GameObject& {
                           DataReader t = ctx.tuning.Object("FriendController");
                           pf::GameObject& root = Placed(o, ctx, "Friend");
                           auto& anim = root.AddComponent<pf::Animator>();
                           BuildFigure(ctx.scene, root, anim, ctx.tuning, "friend",
                                       {t.Color("bodyColor"), t.Color("headColor")});
                           root.AddComponent<FriendController>()._anmtr = &anim;
                           return root;
                       },
                       "friends", [](const pf::GameObject& o) -> nlohmann::json {
                           const pf::Animator* anim = o.GetComponent<FriendController>()->_anmtr;
                           return {{"running", anim != nullptr && anim->GetBool("isRun")}, {"position", PositionOf(o)}};
                       }};

    // A pickup placed on the track hovers without a body; it is never on the ground.
    table["Money"] = {none, [](const DataReader& o, LevelBuildContext& ctx) -> pf::GameObject& {
                          const MoneyLook look = MoneyLook::Read(ctx.tuning);
                          pf::GameObject& root = Placed(o, ctx, "Money");
                          BuildMoney(ctx.scene, root, look, look.hoverHeight);
                          return root;
                      },
                      nullptr, nullptr, [](const pf::GameObject& o) {
                          const auto& colliders = o.GetComponent<Money>()->collidersList;
                          TrackFacts f;
                          f.role = TrackFacts::Role::Pickup;
                          f.live = o.CompareTag("Money") && std::any_of(colliders.begin(), colliders.end(),
                                                                        [](const pf::Collider* c) { return c && c->enabled(); });
                          return f;
                      }};

    table["Bonus"] = {none, [](const DataReader& o, LevelBuildContext& ctx) -> pf::GameObject& {
                          DataReader t = ctx.tuning.Object("Money");
                          const MoneyLook look = MoneyLook::Read(ctx.tuning);
                          const float size = t.Float("bonusSize", 0.1f, 5.0f);
                          pf::GameObject& root = Placed(o, ctx, "Bonus");
                          root.SetTag("Bonus");
                          auto& trigger = AddSphere(root, size * 0.7f, Vec3(0.0f, look.hoverHeight + size * 0.5f, 0.0f),
                                                    Touch::Trigger);
                          auto& model = Child(ctx.scene, "Orb", &root.transform(), trigger.center);
                          AddMesh(model, pf::Mesh::Box, Vec3(size), pf::MakeMaterial(t.Color("bonusColor")));
                          Spin(model.transform(), look.spinSeconds);
                          auto& labelObj = Child(ctx.scene, "BonusText", &root.transform(),
                                                 trigger.center + Vec3(0.0f, size, 0.0f));
                          auto& label = labelObj.AddComponent<pf::TextLabel>();
                          label.text = t.String("bonusText");
                          label.height = size * 0.5f;
                          return root;
                      },
                      nullptr, nullptr, [](const pf::GameObject& o) {
                          TrackFacts f;
                          f.role = TrackFacts::Role::Bonus;
                          f.live = o.CompareTag("Bonus");
                          return f;
                      }};

    // A straight road from the position along +z, `length` long (in whole pieces of
    // alternating tones), on its embankment. "gaps" lists the level z of the middle of each
    // gap in it: a stretch as long as a bridge's deck (tuning BridgeObstacle.length) where
    // no road is laid, a pit down to the trench floor that a Bridge must span
    // (CheckRoadGaps).
    table["Ground"] = {
        [](const DataReader& o, const std::vector<std::string>&) {
            o.Float("length", 1.0f, 10000.0f);
            if (!o.Has("gaps")) return;
            const std::vector<float> gaps = o.Floats("gaps");
            for (std::size_t i = 1; i < gaps.size(); ++i)
                if (!(gaps[i] > gaps[i - 1])) o.Fail("gaps", "must be listed from the start of the road on, each once");
        },
        [](const DataReader& o, LevelBuildContext& ctx) -> pf::GameObject& {
            const GroundLook look = GroundLook::Read(ctx.tuning);
            pf::GameObject& root = Placed(o, ctx, "Ground");
            root.SetTag("Ground");
            const int pieces = static_cast<int>(std::ceil(o.Float("length") / look.pieceLength));
            const float end = look.pieceLength * static_cast<float>(pieces);
            // The gaps, along the road from its start.
            const float gapLength = ctx.tuning.Object("BridgeObstacle").Float("length", 0.5f, 50.0f);
            std::vector<std::pair<float, float>> gaps;
            for (float middle : o.Has("gaps") ? o.Floats("gaps") : std::vector<float>{}) {
                const float from = middle - root.transform().localPosition().z - gapLength * 0.5f;
                if (from < 0.0f || from + gapLength > end)
                    o.Fail("gaps", "a gap at z " + std::to_string(middle) + " does not lie within the road");
                if (!gaps.empty() && from < gaps.back().second)
                    o.Fail("gaps", "the gap at z " + std::to_string(middle) + " overlaps the one before");
                gaps.emplace_back(from, from + gapLength);
            }
            // The deck, piece by piece, without what lies in a gap.
            for (int i = 0; i < pieces; ++i) {
                std::vector<std::pair<float, float>> parts{{look.pieceLength * static_cast<float>(i),
                                                            look.pieceLength * static_cast<float>(i + 1)}};
                for (const auto& [from, to] : gaps) {
                    std::vector<std::pair<float, float>> kept;
                    for (const auto& [a, b] : parts) {
                        if (from > a) kept.emplace_back(a, std::min(b, from));
                        if (to < b) kept.emplace_back(std::max(a, to), b);
                    }
                    parts = std::move(kept);
                }
                for (const auto& [a, b] : parts) {
                    if (b - a < 1e-3f) continue;
                    auto& piece = BuildGroundPiece(ctx.scene, &root.transform(), look, i % 2 == 1, b - a);
                    piece.transform().SetLocalPosition(Vec3(0.0f, 0.0f, (a + b) * 0.5f));
                }
            }
            // The embankment under each stretch of road between the gaps.
            auto earth = pf::MakeMaterial(look.earth);
            float from = 0.0f;
            for (const auto& gap : gaps) {
                if (gap.first > from) AddEmbankment(root, look, earth, from, gap.first);
                from = gap.second;
            }
            if (end > from) AddEmbankment(root, look, earth, from, end);
            return root;
        }};

    // The finish line: a chequered strip across the track and a trigger tagged "Finish".
    table["Finish"] = {none, [](const DataReader& o, LevelBuildContext& ctx) -> pf::GameObject& {
                           pf::GameObject& root = PlaceTrackTrigger(o, ctx, "Finish", 0.5f);
                           DataReader t = ctx.tuning.Object("GroundSpawner");
                           const GroundLook look = GroundLook::Read(ctx.tuning);
                           const int squares = t.Int("finishSquares", 1, 64);
                           const float side = look.width / static_cast<float>(squares);
                           pf::MaterialPtr tone[2] = {pf::MakeMaterial(t.Color("finishColorA")),
                                                      pf::MakeMaterial(t.Color("finishColorB"))};
                           for (int row = 0; row < 2; ++row)
                               for (int i = 0; i < squares; ++i) {
                                   const float x = -look.width * 0.5f + side * (static_cast<float>(i) + 0.5f);
                                   const float z = side * (static_cast<float>(row) - 0.5f);
                                   auto& sq = Child(ctx.scene, "Square", &root.transform(), Vec3(x, 0.01f, z));
                                   AddMesh(sq, pf::Mesh::Box, Vec3(side, 0.02f, side), tone[(i + row) % 2]);
                               }
                           return root;
                       }};

    table["End"] = {none, [](const DataReader& o, LevelBuildContext& ctx) -> pf::GameObject& {
                        return PlaceTrackTrigger(o, ctx, "End", 1.0f);
                    }};
}
