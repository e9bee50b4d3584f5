// The armory table: the merge board with its nine slots, the nine cases (five level models
// each, lids, labels, effects), the opening platform and the board's effects and feedback.
//
// Layout, seen from the merge camera (which looks along +z and down at the table): slot 0
// is the far left slot, slot 8 the near right one; the opening platform lies to the right
// of the board (the merge screen's buttons cover the front of the table); the gun's stand
// stands behind the board. Every object that a ray
// must find sits on its own layer: the table top (drag), the slots (drop), the cases
// (pick-up), the platform (opening). Slots have no child objects of their own, since a slot
// counts as free exactly when it has no child.

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "armory/MergeItem.h"
#include "armory/MergeManager.h"
#include "content/ArmoryObjects.h"
#include "content/WorldParts.h"
#include "flow/PlayerProgress.h"
#include "platform/Feedback.h"
#include "platform/Physics.h"
#include "platform/Render.h"

namespace {

constexpr int kSlotCount = 9;
constexpr int kLevelCount = MergeItem::kTopLevel + 1;

struct CaseLevelLook {
    pf::Color color;
    pf::Vec3 size;  // body width, height, depth
};

pf::Color Darker(const pf::Color& c, float f) { return pf::Color(c.r * f, c.g * f, c.b * f, c.a); }

// One level model: the body (child 0), the lid hinged at the far edge (child 1) and a latch.
// The model is turned half round so that its own +z faces the camera: the lid's turn about
// its own x axis then lifts it at the front and swings it away from the player.
pf::GameObject& BuildLevelModel(pf::Scene& scene, pf::Transform& parent, int level, const CaseLevelLook& look,
                                float lidThickness, float labelHeight, const pf::Color& latchColor,
                                pf::GameObject*& label) {
    pf::GameObject& model = Child(scene, "Level" + std::to_string(level), &parent);
    model.transform().SetLocalEulerAngles(pf::Vec3(0.0f, 180.0f, 0.0f));
    const pf::Vec3 s = look.size;
    const std::vector<pf::MeshRenderer*> pieces = BuildModel(
        scene, model,
        {{.name = "Body",
          .size = s,
          .material = pf::MakeMaterial(look.color),
          .offset = pf::Vec3(0.0f, s.y * 0.5f, 0.0f)},
         {.name = "Lid",
          .position = pf::Vec3(0.0f, s.y, -s.z * 0.5f),
          .size = pf::Vec3(s.x * 1.04f, lidThickness, s.z * 1.04f),
          .material = pf::MakeMaterial(Darker(look.color, 0.82f)),
          .offset = pf::Vec3(0.0f, lidThickness * 0.5f, s.z * 0.5f)},
         {.name = "Latch",
          .position = pf::Vec3(0.0f, s.y * 0.82f, s.z * 0.5f + 0.02f),
          .size = pf::Vec3(0.2f, 0.16f, 0.05f),
          .material = pf::MakeMaterial(latchColor)}});

    // The level number lies on the lid and swings open with it.
    pf::GameObject& text =
        Child(scene, "LevelLabel", &pieces[1]->transform(), pf::Vec3(0.0f, lidThickness + 0.02f, s.z * 0.5f));
    auto& textLabel = text.AddComponent<pf::TextLabel>();
    textLabel.text = std::to_string(level + 1);
    textLabel.height = labelHeight;
    label = &text;
    return model;
}

}  // namespace

ArmoryParts BuildArmory(pf::Scene& scene, const DataReader& tuning) {
    const DataReader board = tuning.Object("MergeManager");
    const DataReader cases = tuning.Object("MergeItem");

    const int tableLayer = board.Int("tableLayer", 0, 31);
    const int slotLayer = board.Int("slotLayer", 0, 31);
    const int caseLayer = board.Int("caseLayer", 0, 31);
    const int platformLayer = board.Int("platformLayer", 0, 31);
    // Each ray must see its own kind of object only.
    const std::pair<const char*, int> layers[] = {
        {"tableLayer", tableLayer}, {"slotLayer", slotLayer}, {"caseLayer", caseLayer}, {"platformLayer", platformLayer}};
    for (std::size_t a = 0; a < std::size(layers); ++a)
        for (std::size_t b = a + 1; b < std::size(layers); ++b)
            if (layers[a].second == layers[b].second)
                board.Fail(layers[b].first, std::string("must differ from ") + layers[a].first);
    const pf::Vec3 centre = board.Vec3("boardCentre");
    const pf::Vec3 boardOffset = board.Vec3("boardOffset");
    const float spacing = board.Float("slotSpacing", 0.5f, 10.0f);
    const pf::Vec3 slotSize = board.Vec3("slotSize");

    std::vector<CaseLevelLook> looks;
    for (const DataReader& level : cases.Objects("levels")) looks.push_back({level.Color("color"), level.Vec3("size")});
    if (looks.size() != kLevelCount) cases.Fail("levels", "needs one entry per case level (" + std::to_string(kLevelCount) + ")");

    pf::GameObject& root = scene.CreateObject("MergeManager");
    root.transform().SetPosition(centre);
    MergeManager& manager = root.AddComponent<MergeManager>();
    manager.dragMask = pf::LayerBit(tableLayer);
    manager.mergeMask = pf::LayerBit(caseLayer);
    manager.gridMask = pf::LayerBit(slotLayer);
    manager.openMask = pf::LayerBit(platformLayer);

    // The armory's floor, floorDepth below the table top.
    const float floorDepth = board.Float("floorDepth", 0.0f, 20.0f);
    pf::GameObject& floor = Child(scene, "ArmoryFloor", &root.transform(), pf::Vec3(0.0f, -floorDepth, 0.0f));
    const pf::Vec3 floorSize = board.Vec3("floorSize");
    AddMesh(floor, pf::Mesh::Box, floorSize, pf::MakeMaterial(board.Color("floorColor")),
            pf::Vec3(0.0f, -floorSize.y * 0.5f, 0.0f))
        .castShadow = false;

    // The table with the board on it; the inventory hides it as a whole, so the slots and
    // the cases are its children while the board itself (and its running opening) is not.
    const pf::Vec3 tableSize = board.Vec3("tableSize");
    pf::GameObject& table = scene.CreateObject("MergeTable", &root.transform());
    table.SetLayer(tableLayer);
    const pf::Vec3 tableCentre = board.Vec3("tableOffset") + pf::Vec3(0.0f, -tableSize.y * 0.5f, 0.0f);
    AddBox(table, tableSize, tableCentre, Touch::Solid);
    AddMesh(table, pf::Mesh::Box, tableSize, pf::MakeMaterial(board.Color("tableColor")), tableCentre);
    pf::GameObject& rim = scene.CreateObject("TableRim", &table.transform());
    AddMesh(rim, pf::Mesh::Box, pf::Vec3(tableSize.x + 0.2f, 0.25f, tableSize.z + 0.2f),
            pf::MakeMaterial(board.Color("tableRimColor")),
            tableCentre + pf::Vec3(0.0f, -tableSize.y * 0.5f + 0.125f, 0.0f));

    // Slots, far row first, left to right as the camera sees them.
    const pf::Color slotColor = board.Color("slotColor");
    for (int i = 0; i < kSlotCount; ++i) {
        const int row = i / 3;
        const int column = i % 3;
        pf::GameObject& slot = scene.CreateObject("Slot" + std::to_string(i), &table.transform());
        slot.SetTag("Grid");
        slot.SetLayer(slotLayer);
        // The slot's origin is the middle of its pad, so that a ray aimed at the slot itself
        // meets the pad inside and not on its skin.
        slot.transform().SetLocalPosition(boardOffset +
                                          pf::Vec3((column - 1) * spacing, slotSize.y * 0.5f, (1 - row) * spacing));
        AddBox(slot, slotSize, pf::Vec3(0.0f), Touch::Solid);
        AddMesh(slot, pf::Mesh::Box, slotSize, pf::MakeMaterial(slotColor)).castShadow = false;
        manager.gridsList.push_back(&slot.transform());
    }

    // The opening platform, its origin in its middle; an opened case rests just above that.
    const float platformRadius = board.Float("platformRadius", 0.2f, 5.0f);
    const float platformHeight = board.Float("platformHeight", 0.01f, 2.0f);
    pf::GameObject& platform = scene.CreateObject("OpenPlatform", &root.transform());
    platform.SetLayer(platformLayer);
    platform.transform().SetLocalPosition(board.Vec3("platformOffset"));
    const pf::Vec3 platformSize(platformRadius * 2.0f, platformHeight, platformRadius * 2.0f);
    AddBox(platform, platformSize, pf::Vec3(0.0f), Touch::Solid);
    AddMesh(platform, pf::Mesh::HexPrism, platformSize, pf::MakeMaterial(board.Color("platformColor")));

    manager.caseOpenParticle =
        &AddBurst(Child(scene, "CaseOpenParticle", &root.transform()), board.Object("buyEffect"));
    pf::GameObject& light = scene.CreateObject("LightHapticFeedback", &root.transform());
    manager.LightHapticFeedback = &light.AddComponent<pf::HapticFeedback>();
    manager.LightHapticFeedback->pattern = "light";
    pf::GameObject& mergeFeel = scene.CreateObject("MergeFeedback", &root.transform());
    auto& mergeFeedback = mergeFeel.AddComponent<pf::HapticFeedback>();
    mergeFeedback.pattern = "medium";

    // Spare cases wait, inactive, under the holder.
    pf::GameObject& holder = scene.CreateObject("CaseHolder", &table.transform());
    manager.mergeItemHolder = &holder.transform();
    const pf::Vec3 colliderSize = cases.Vec3("colliderSize");
    const float lidThickness = cases.Float("lidThickness", 0.01f, 1.0f);
    const float labelHeight = cases.Float("labelHeight", 0.05f, 2.0f);
    const BurstLook openEffect = BurstLook::Read(cases.Object("openEffect"));
    const DataReader mergeEffect = cases.Object("mergeEffect");
    std::vector<BurstLook> mergeEffects;
    for (const CaseLevelLook& look : looks) mergeEffects.push_back(BurstLook::Read(mergeEffect, look.color));
    const pf::Color latchColor = cases.Color("latchColor");
    for (int i = 0; i < kCaseCount; ++i) {
        pf::GameObject& object = scene.CreateObject("Case" + std::to_string(i), &holder.transform());
        object.SetTag("MergeObject");
        object.SetLayer(caseLayer);
        AddBox(object, colliderSize, pf::Vec3(0.0f, colliderSize.y * 0.5f, 0.0f), Touch::Solid);
        MergeItem& item = object.AddComponent<MergeItem>();
        item.indexOfThis = i;
        item.MergeFeedback = &mergeFeedback;
        for (int level = 0; level < kLevelCount; ++level) {
            pf::GameObject* label = nullptr;
            pf::GameObject& model = BuildLevelModel(scene, object.transform(), level, looks[level], lidThickness,
                                                    labelHeight, latchColor, label);
            item.caseList.push_back(&model);
            item.boxLevelTextList.push_back(label);
        }
        for (int level = 0; level < kLevelCount; ++level) {
            pf::GameObject& effect = Child(scene, "MergeEffect" + std::to_string(level), &object.transform());
            item.mergeItemParticles.push_back(&AddBurst(effect, mergeEffects[level]));
        }
        item.openingParticle = &AddBurst(Child(scene, "OpeningEffect", &object.transform()), openEffect);
        item.openingParticle->transform().SetLocalPosition(pf::Vec3(0.0f, looks.back().size.y, 0.0f));
        object.SetActive(false);
        manager.mergeItemList.push_back(&item);
    }
    return {manager, table, platform};
}
