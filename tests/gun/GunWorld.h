#pragma once
// A small armory built by hand in a real scene: the phase machine and the record, both
// screens with their level marks, three guns on their stands with five part models and
// labels per kind, the runner's gun holder, the bullet pool, the gun collection and one
// case lying open. Each gun fires through its own muzzle particle, so its playCount counts
// its volleys.

#include <array>
#include <string>
#include <vector>

#include "armory/GunManager.h"
#include "armory/GunPart.h"
#include "armory/MergeItem.h"
#include "armory/MergeManager.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "flow/PlayerProgress.h"
#include "flow/SaveLoad.h"
#include "gun/Bullet.h"
#include "gun/BulletPool.h"
#include "gun/Gun.h"
#include "gun/GunCanvas.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Scene.h"
#include "platform/Store.h"
#include "platform/Ui.h"
#include "runner/Money.h"
#include "runner/PlayerController.h"
#include "screens/TutorialManager.h"
#include "screens/Ui_Inventory.h"
#include "screens/Ui_Merge.h"

namespace gunworld {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kLevels = 5;

// Base stats of the three guns.
struct GunStats {
    float fireRate, firePower, fireRange, runnerYPos;
};
inline constexpr std::array<GunStats, 3> kStats{{{0.25f, 2.0f, 1.0f, 1.5f}, {0.2f, 3.0f, 1.2f, 1.6f}, {0.15f, 4.0f, 1.4f, 1.7f}}};
constexpr float kBulletSpeed = 20.0f;
constexpr int kDefaultCapacity = 4;
constexpr int kMaxCapacity = 64;

inline pf::StoreFileOps NoDiskWrites() {
    return {[](const std::string&, const std::string&) { return true; }, [](const std::string&) { return true; },
            [](const std::string&, const std::string&) { return true; }, [](const std::string&) { return true; }};
}

// The five part models of one kind, the part at index L being the part of level L + 1.
struct PartKind {
    std::vector<pf::GameObject*> models;
    std::vector<pf::GameObject*> labels;
    pf::GameObject* labelParent = nullptr;
};

class World {
public:
    explicit World(const PlayerProgress& record = FirstRunProgress())
        : store_("/tmp/armory-gun-tests/store.json", &log_, NoDiskWrites()), scene(pf::Services{&store_, nullptr, &log_}) {
        log_.SetEchoToStderr(false);
        store_.Set("PlayerSave", ProgressToJson(record));
        scene.Build([&] { BuildAll(); });
        Frames(2);  // everything started, the current gun included
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene.Frame(kFrame);
    }
    // Whole frames covering `seconds` of game time.
    void Wait(float seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5f)); }
    void Enter(GamePhase phase) { GameManager::I->ChangeGameState(phase); }

    PlayerProgress& record() { return SaveLoad::I->playerProgress; }
    // The record as last written to the store.
    PlayerProgress Stored() const {
        PlayerProgress p;
        ProgressFromJson(store_.Get("PlayerSave"), p);
        return p;
    }
    int volleys(int gunIndex) const { return guns[gunIndex]->gunMuzzleParticle->playCount(); }

    static int ActiveCount(const std::vector<pf::GameObject*>& objects) {
        int n = 0;
        for (auto* o : objects) n += o->activeSelf() ? 1 : 0;
        return n;
    }
    // Index of the one active object, -1 for none, -2 for several.
    static int ActiveIndex(const std::vector<pf::GameObject*>& objects) {
        int found = -1;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (!objects[i]->activeSelf()) continue;
            if (found != -1) return -2;
            found = static_cast<int>(i);
        }
        return found;
    }

    pf::Log log_;
    pf::KeyValueStore store_;
    pf::Scene scene;

    GameManager* game = nullptr;
    LevelManager* level = nullptr;
    Ui_Merge* merge = nullptr;
    Ui_Inventory* inventory = nullptr;
    TutorialManager* tutorial = nullptr;
    MergeManager* board = nullptr;
    MergeItem* openedCase = nullptr;
    PlayerController* player = nullptr;
    pf::Transform* holder = nullptr;
    std::array<pf::GameObject*, 3> stands{};
    std::array<Gun*, 3> guns{};
    // By gun, then sight, magazine, suppressor, grip.
    std::array<std::array<PartKind, 4>, 3> parts{};
    BulletPool* pool = nullptr;
    GunManager* manager = nullptr;

private:
    pf::GameObject& Object(const std::string& name, pf::Transform* parent = nullptr, bool active = true) {
        pf::GameObject& o = scene.CreateObject(name, parent);
        o.SetActive(active);
        return o;
    }
    std::vector<pf::GameObject*> Row(const std::string& name, pf::Transform* parent, int n) {
        std::vector<pf::GameObject*> row;
        for (int i = 0; i < n; ++i) row.push_back(&Object(name + std::to_string(i), parent, false));
        return row;
    }
    pf::UiText* Text(const std::string& name, pf::Transform* parent) {
        return &Object(name, parent).AddComponent<pf::UiText>();
    }

    void BuildAll() {
        pf::GameObject& flow = Object("GameManager");
        game = &flow.AddComponent<GameManager>();
        flow.AddComponent<SaveLoad>();

        pf::GameObject& levels = Object("LevelManager");
        level = &levels.AddComponent<LevelManager>();
        level->runnerLevels.push_back([](pf::Scene& s, pf::Transform* parent) -> pf::GameObject& {
            return s.CreateObject("LevelCopy", parent);
        });

        BuildScreens();
        BuildTutorial();

        pf::GameObject& boardObject = Object("MergeManager");
        board = &boardObject.AddComponent<MergeManager>();
        pf::GameObject& caseObject = Object("OpenedCase");
        pf::GameObject& model = Object("Model0", &caseObject.transform());
        Object("Body", &model.transform());
        Object("Lid", &model.transform());
        openedCase = &caseObject.AddComponent<MergeItem>();
        openedCase->caseList = {&model};
        openedCase->boxLevelTextList = {&Object("Label0", &caseObject.transform())};
        board->currentMergeItem = openedCase;

        pf::GameObject& playerObject = Object("Player", nullptr, false);
        player = &playerObject.AddComponent<PlayerController>();
        holder = &Object("GunHolder", nullptr).transform();
        holder->SetPosition(pf::Vec3(0.0f, 0.0f, -50.0f));

        for (int i = 0; i < 3; ++i) BuildGun(i);
        BuildPool();

        pf::GameObject& managerObject = Object("GunManager");
        manager = &managerObject.AddComponent<GunManager>();
        manager->playerController = player;
        manager->gunsList = {guns[0], guns[1], guns[2]};
        manager->runnerPos = holder;
        pf::GameObject& caseSpot = Object("CaseOpenPosition");
        caseSpot.transform().SetPosition(pf::Vec3(2.0f, 1.0f, 10.0f));
        pf::GameObject& showSpot = Object("GunPartOpenPosition");
        showSpot.transform().SetPosition(pf::Vec3(0.0f, 3.0f, 8.0f));
        manager->caseOpenPosition = &caseSpot.transform();
        manager->gunPartOpenPosition = &showSpot.transform();
        manager->newPartCanvas = merge->newItemPanel;
    }

    void BuildScreens() {
        pf::GameObject& canvas = Object("Canvas");
        canvas.AddComponent<pf::UiCanvas>();
        pf::Transform* c = &canvas.transform();

        pf::GameObject& mergeObject = Object("Ui_Merge", c);
        merge = &mergeObject.AddComponent<Ui_Merge>();
        pf::Transform* m = &mergeObject.transform();
        merge->buyButtonCloseImage = &Object("BuyCaseCover", m);
        merge->buyGunCloseImage = &Object("BuyGunCover", m);
        merge->costText = Text("CostText", m);
        merge->buyGunCostText = Text("BuyGunCostText", m);
        merge->newItemPanel = &Object("NewItemPanel", m, false);
        merge->newPartFireRate = Text("NewPartFireRateText", &merge->newItemPanel->transform());
        merge->newPartFireRange = Text("NewPartFireRangeText", &merge->newItemPanel->transform());
        merge->closedObjects = {&Object("BattleButton", m)};
        merge->sightLevelUIObjects = Row("MergeSight", m, kLevels);
        merge->magazineLevelUIObjects = Row("MergeMagazine", m, kLevels);
        merge->supressorLevelUIObjects = Row("MergeSuppressor", m, kLevels);
        merge->gripLevelUIObjects = Row("MergeGrip", m, kLevels);
        merge->gunLevelText = Text("MergeGunLevelText", m);
        merge->inventoryButton = &Object("InventoryButton", m);
        merge->runFireRateText = Text("RunFireRateText", m);
        merge->runFireRangeText = Text("RunFireRangeText", m);
        merge->bulletSpeed = kBulletSpeed;

        pf::GameObject& inventoryObject = Object("Ui_Inventory", c);
        inventory = &inventoryObject.AddComponent<Ui_Inventory>();
        pf::Transform* v = &inventoryObject.transform();
        inventory->sightLevelUIObjects = Row("InventorySight", v, kLevels);
        inventory->magazineLevelUIObjects = Row("InventoryMagazine", v, kLevels);
        inventory->supressorLevelUIObjects = Row("InventorySuppressor", v, kLevels);
        inventory->gripLevelUIObjects = Row("InventoryGrip", v, kLevels);
        inventory->gunLevelText = Text("InventoryGunLevelText", v);
        inventory->mergeTable = &Object("MergeTable");
        inventory->caseOpenPlatform = &Object("OpenPlatform");
    }

    void BuildTutorial() {
        pf::GameObject& t = Object("TutorialManager");
        tutorial = &t.AddComponent<TutorialManager>();
        tutorial->tutorialObjects = Row("Pointer", &t.transform(), 5);
        tutorial->tutorialTextObjects = Row("Hint", &t.transform(), 4);
        tutorial->tutorialPanel = &Object("TutorialPanel", &t.transform(), false);
        tutorial->battleButtonBlock = &Object("BattleButtonBlock", &t.transform(), false);
        tutorial->battleButtonGrey = &Object("BattleButtonGrey", &t.transform(), false);
    }

    void BuildGun(int i) {
        const std::string n = std::to_string(i);
        // Stands start off; the gun collection switches on the current one at its start.
        pf::GameObject& stand = Object("Stand" + n, nullptr, false);
        stand.transform().SetPosition(pf::Vec3(0.0f, 1.0f, 10.0f));
        stands[i] = &stand;
        pf::GameObject& gunObject = Object("Gun" + n, &stand.transform());
        Gun& gun = gunObject.AddComponent<Gun>();
        guns[i] = &gun;
        gun.fireRate = kStats[i].fireRate;
        gun.firePower = kStats[i].firePower;
        gun.fireRange = kStats[i].fireRange;
        gun.runnerYPos = kStats[i].runnerYPos;
        gun.gunIndex = i;
        pf::Transform* g = &gunObject.transform();
        for (int k = 0; k < 3; ++k) {
            pf::GameObject& muzzle = Object("FirePoint" + std::to_string(k), g);
            muzzle.transform().SetLocalPosition(pf::Vec3(0.3f * static_cast<float>(k - 1), 0.0f, 1.0f));
            gun.firePoints.push_back(&muzzle.transform());
        }
        gun.firePoint = gun.firePoints[0];
        gun.gunMuzzleParticle = &Object("Muzzle", g).AddComponent<pf::ParticleEffect>();

        pf::GameObject& canvasObject = Object("GunCanvas", g);
        GunCanvas& canvas = canvasObject.AddComponent<GunCanvas>();
        canvas.levelCanvas = &canvasObject;
        gun.gunCanvas = &canvas;

        const char* kinds[4] = {"Sight", "Magazine", "Suppressor", "Grip"};
        for (int k = 0; k < 4; ++k) {
            PartKind& kind = parts[i][k];
            for (int level = 0; level < kLevels; ++level) {
                pf::GameObject& model = Object(kinds[k] + std::to_string(level + 1), g, false);
                GunPart& part = model.AddComponent<GunPart>();
                part.endPosition = pf::Vec3(0.1f * static_cast<float>(k), 0.2f, 0.05f * static_cast<float>(level));
                part.fireRate = 10 * (k + 1) + level;
                part.fireRange = 20 * (k + 1) + level;
                model.transform().SetLocalPosition(part.endPosition);
                kind.models.push_back(&model);
            }
            kind.labelParent = &Object(std::string(kinds[k]) + "Labels", &canvasObject.transform());
            kind.labels = Row(std::string(kinds[k]) + "Label", &kind.labelParent->transform(), kLevels);
        }
        gun.gunSightParts = parts[i][0].models;
        gun.gunMagazineParts = parts[i][1].models;
        gun.gunSupressorParts = parts[i][2].models;
        gun.gunGripParts = parts[i][3].models;
        canvas.sightTextParent = parts[i][0].labelParent;
        canvas.magazineTextParent = parts[i][1].labelParent;
        canvas.supressorTextParent = parts[i][2].labelParent;
        canvas.gripTextParent = parts[i][3].labelParent;
        canvas.gunSightText = parts[i][0].labels;
        canvas.gunMagazineText = parts[i][1].labels;
        canvas.gunSupressorText = parts[i][2].labels;
        canvas.gunGripText = parts[i][3].labels;
    }

    void BuildPool() {
        pf::GameObject& poolObject = Object("BulletPool");
        pool = &poolObject.AddComponent<BulletPool>();
        pool->defaultCapacity = kDefaultCapacity;
        pool->maxCapacity = kMaxCapacity;
        pool->bulletPrefab = [](pf::Scene& s, pf::Transform* parent) -> pf::GameObject& {
            pf::GameObject& o = s.CreateObject("Bullet", parent);
            o.SetTag("Bullet");
            auto& collider = o.AddComponent<pf::Collider>();
            collider.shape = pf::ColliderShape::Sphere;
            collider.radius = 0.1f;
            collider.isTrigger = true;
            auto& body = o.AddComponent<pf::Rigidbody>();
            body.useGravity = false;
            auto& bullet = o.AddComponent<Bullet>();
            bullet.speed = kBulletSpeed;
            bullet.rb = &body;
            return o;
        };
        pool->moneyPrefab = [](pf::Scene& s, pf::Transform* parent) -> pf::GameObject& {
            pf::GameObject& o = s.CreateObject("Money", parent);
            o.SetTag("Money");
            auto& solid = o.AddComponent<pf::Collider>();
            auto& trigger = o.AddComponent<pf::Collider>();
            trigger.isTrigger = true;
            o.AddComponent<pf::Rigidbody>().mass = 1.0f;
            o.AddComponent<Money>().collidersList = {&solid, &trigger};
            return o;
        };
    }
};

}  // namespace gunworld
