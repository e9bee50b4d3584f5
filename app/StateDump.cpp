/*
 * Builds a JSON snapshot of the game from the manager singletons, named scene objects and the
 * services the scene holds. DumpState fills one object section by section, with small helpers for
 * UI elements, object counts and the level's lists. Managers may be absent, so their pointers are
 * tested first and a section then holds null, zeros or empty lists, or is left out. Order matters
 * where a later step adds to an earlier section, as with the player's pose and the event counts.
 */
#include "app/StateDump.h"

#include "armory/GunManager.h"
#include "armory/MergeItem.h"
#include "armory/MergeManager.h"
#include "content/LevelKinds.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "flow/SaveLoad.h"
#include "flow/Settings.h"
#include "gun/BulletPool.h"
#include "gun/Gun.h"
#include "platform/Audio.h"
#include "platform/Haptics.h"
#include "platform/Render.h"
#include "platform/Sdk.h"
#include "platform/Skeleton.h"
#include "platform/Store.h"
#include "platform/Ui.h"
#include "runner/PlayerController.h"
#include "screens/Ui_Game.h"
#include "screens/Ui_Inventory.h"

using nlohmann::json;

// These must match the scene objects' names exactly, since DumpState looks each one up with Find
// and uses the same string as its key under "ui". The list is built on the first call and the
// reference stays good afterwards.
const std::vector<std::string>& AutomationUiNames() {
    static const std::vector<std::string> names = {
        "GoldText", "PlusGoldText", "LevelText", "BuyCaseButton", "BuyGunButton", "InventoryButton", "BattleButton",
        "CostText", "BuyGunCostText", "BuyCaseCover", "BuyGunCover", "NewItemPanel", "EquipPartButton",
        "NewPartFireRateText", "NewPartFireRangeText", "MergeGunLevelText", "NextGunButton", "PreviousGunButton",
        "EquipGunButton", "InventoryGunLevelText", "IncomeUpgradeButton", "FireRateUpgradeButton", "IncomeCostText",
        "RateCostText", "IncomeCover", "RateCover", "LevelRewardText", "NextLevelButton", "RestartButton",
        "TutorialPanel", "BattleButtonBlock", "BattleButtonGrey", "TutorialPointer0", "TutorialPointer1",
        "TutorialPointer2", "TutorialPointer3", "TutorialPointer4", "TutorialText0", "TutorialText1", "TutorialText2",
        "TutorialText3", "Ui_Menu", "Ui_Merge", "Ui_Inventory", "Ui_Game", "Ui_EndGame",
        "SaveNotice", "MuteButton", "HapticsButton", "PauseCard", "RunFireRateText", "RunFireRangeText"};
    return names;
}

namespace {

json Vec(const pf::Vec3& v) { return json::array({v.x, v.y, v.z}); }

// Visible: active in the hierarchy and no zero scale on the way up.
bool Visible(pf::GameObject& o) {
    if (!o.activeInHierarchy()) return false;
    for (pf::Transform* t = &o.transform(); t; t = t->parent()) {
        pf::Vec3 s = t->localScale();
        // Scale multiplies down the hierarchy, so one zero axis on a parent flattens everything
        // below it even while all the objects are active. The test is for exactly zero: a scale of
        // 0.001 still counts as visible.
        if (s.x == 0.0f || s.y == 0.0f || s.z == 0.0f) return false;
    }
    return true;
}

json UiElement(pf::GameObject& o) {
    // "active" is the object's own switch and "visible" takes in its parents, so an element on a
    // closed screen can show active true and visible false.
    json e = {{"active", o.activeSelf()}, {"visible", Visible(o)}};
    // The element's own text wins, then a UiText found through its children, then a TextLabel, so
    // a button reports its caption. With none of these the "text" key is left out.
    if (auto* t = o.GetComponent<pf::UiText>()) e["text"] = t->text;
    else if (auto* t2 = o.GetComponentInChildren<pf::UiText>()) e["text"] = t2->text;
    else if (auto* l = o.GetComponentInChildren<pf::TextLabel>()) e["text"] = l->text;
    if (auto* b = o.GetComponent<pf::UiButton>()) e["interactable"] = b->interactable;
    return e;
}

int CountObjects(pf::Transform& t) {
    // A destroyed object counts as 0 but its children are still visited. A root with three
    // childless children, one of them destroyed, gives 1 + 2 = 3.
    int n = t.gameObject().destroyed() ? 0 : 1;
    for (pf::Transform* c : t.children()) n += CountObjects(*c);
    return n;
}

}  // namespace

void DumpLevelObjects(const pf::GameObject* level, json& d) {
    json lists = {{"obstacles", json::object()}, {"enemies", json::object()}, {"gates", json::object()}, {"friends", json::object()}};
    if (level) {
        std::vector<BuiltEntry> built;
        GatherBuilt(*level, false, built);
        for (const BuiltEntry& e : built) {
            const LevelKind& kind = *e.as->kind;
            // Kinds that name no list or have no dump function do not appear in the lists, though
            // their objects still count in the level's "objects" total.
            if (!kind.dumpList || !kind.dump) continue;
            json& into = lists[kind.dumpList];
            std::string key = e.object->name();
            // The suffix is searched from 2 for each object against the keys already in that list,
            // so numbers follow the order GatherBuilt returns and start afresh in each list. An
            // object whose real name is already taken by a suffixed key is renamed in the same
            // way.
            for (int n = 2; into.contains(key); ++n) key = e.object->name() + "#" + std::to_string(n);
            into[key] = kind.dump(*e.object);
        }
    }
    for (auto it = lists.begin(); it != lists.end(); ++it) d[it.key()] = std::move(it.value());
}

json DumpState(pf::Scene& scene) {
    json d;
    d["frame"] = scene.frameCount();
    d["time"] = scene.time();
    d["phase"] = GameManager::I ? GamePhaseName(GameManager::I->currentGamePhase) : "Loading";
    // The saved form is text, so it is parsed back to nest as real values. That is what lets a
    // path step into it, as in "record.gunLevelsList.0.x".
    d["record"] = SaveLoad::I ? json::parse(ProgressToJson(SaveLoad::I->playerProgress)) : json(nullptr);
    d["goldCollectedThisLevel"] = GameManager::I ? GameManager::I->goldCollectedThisLevel : 0;
    d["income"] = LevelManager::I ? LevelManager::I->income : 0;

    json ui = json::object();
    // A name not found in the scene gets no key at all, so a missing element differs from one that
    // is present but hidden.
    for (const auto& name : AutomationUiNames())
        if (pf::GameObject* o = scene.Find(name)) ui[name] = UiElement(*o);
    d["ui"] = ui;

    if (LevelManager::I && LevelManager::I->playerController) {
        PlayerController& p = *LevelManager::I->playerController;
        d["player"] = {{"position", Vec(p.transform().position())},
                       {"speed", p.speed},
                       {"isFinish", p.isFinish},
                       {"isGate", p.isGate}};
    } else {
        d["player"] = nullptr;
    }

    Gun* gun = GunManager::I ? GunManager::I->currentGun : nullptr;
    if (gun) {
        // "levels" is addressed by position: 0 sight, 1 magazine, 2 suppressor, 3 grip. Changing
        // the order would change what existing paths read.
        d["gun"] = {{"index", gun->gunIndex},
                    {"fireRate", gun->fireRate},
                    {"firePower", gun->firePower},
                    {"fireRange", gun->fireRange},
                    {"currentFireRate", gun->currentFireRate},
                    {"currentFirePower", gun->currentFirePower},
                    {"currentFireRange", gun->currentFireRange},
                    {"isTriple", gun->isTriple},
                    {"levels", json::array({gun->sightLevel, gun->magzineLevel, gun->supressorLevel, gun->gripLevel})}};
    } else {
        d["gun"] = nullptr;
    }

    json board = json::array();
    if (MergeManager::I) {
        const auto& slots = MergeManager::I->gridsList;
        for (MergeItem* item : MergeManager::I->mergeItemList) {
            json c = {{"active", item->gameObject().activeSelf()}, {"level", item->mergeIndex}, {"slot", nullptr}};
            pf::Transform* parent = item->transform().parent();
            // The slot is the index of the grid entry that is the item's parent, compared by
            // pointer. An item parented to gridsList[3] reports 3, and one parented elsewhere
            // keeps null. Inactive items are listed too.
            for (std::size_t i = 0; i < slots.size(); ++i)
                if (slots[i] == parent) c["slot"] = static_cast<int>(i);
            board.push_back(c);
        }
    }
    d["board"] = board;

    d["bullets"] = BulletPool::I ? json{{"active", BulletPool::I->activeCount()}, {"idle", BulletPool::I->idleCount()}}
                                 : json{{"active", 0}, {"idle", 0}};

    json level = {{"template", nullptr}, {"objects", 0}};
    // The level pointer can still be set after its object is destroyed, so that is tested as well.
    // In that case the template is null, the count is 0 and the object lists are empty.
    if (LevelManager::I && LevelManager::I->currentLevel && !LevelManager::I->currentLevel->destroyed()) {
        level["template"] = LevelManager::I->currentLevel->name();
        level["objects"] = CountObjects(LevelManager::I->currentLevel->transform());
        DumpLevelObjects(LevelManager::I->currentLevel, d);
    } else {
        DumpLevelObjects(nullptr, d);
    }
    d["level"] = level;

    // The inventory's showcase and buttons, and the run's progress bar and runner pose.
    if (Ui_Inventory* inv = Ui_Inventory::I) {
        auto live = [](const pf::UiButton* b) { return b && b->interactable; };
        // "shown" is derived from the index: a negative one means no gun is on show, and
        // "equipped" then carries that negative number.
        d["inventory"] = {{"shown", inv->equippedGunIndex() >= 0},
                          {"equipped", inv->equippedGunIndex()},
                          {"showcase", inv->shownGun() ? json(inv->shownGun()->gunIndex) : json(nullptr)},
                          {"name", inv->gunNameText ? inv->gunNameText->text : ""},
                          {"place", inv->gunPlaceText ? inv->gunPlaceText->text : ""},
                          {"previous", live(inv->previousGunButton)},
                          {"next", live(inv->nextGunButton)},
                          {"equip", live(inv->equipGunButton)}};
    }
    if (pf::GameObject* screen = scene.Find("Ui_Game"))
        if (auto* game = screen->GetComponent<Ui_Game>()) d["runProgress"] = game->progress();
    // The same condition as the player section above, so d["player"] is already an object here and
    // the pose joins its other fields.
    if (LevelManager::I && LevelManager::I->playerController)
        if (auto* skeleton = LevelManager::I->playerController->gameObject().GetComponent<pf::Skeleton>())
            d["player"]["pose"] = skeleton->stateName();

    d["objects"] = scene.objectCount();

    // How the saves and the publisher's event lines have gone this run.
    if (const pf::KeyValueStore* store = scene.store()) {
        const pf::StoreHealth& h = store->health();
        d["store"] = {{"saves", h.saves},         {"written", h.written},   {"pending", h.pending},
                      {"errors", h.errors},       {"failing", h.failing},   {"lastError", h.lastError},
                      {"reason", h.reason},       {"diskWaits", h.diskWaits}};
    } else {
        d["store"] = nullptr;
    }
    // Only this kind of sdk reports health. With another kind, or none, "events" starts as an
    // empty object and still receives the haptics and sounds below.
    if (const auto* sdk = dynamic_cast<const pf::JsonLinesSdk*>(scene.sdk())) {
        const pf::JsonLinesSdk::Health& h = sdk->health();
        d["events"] = {{"written", h.written}, {"lost", h.lost}, {"failing", h.failing}, {"lastError", h.lastError}};
    } else {
        d["events"] = json::object();
    }
    // The switches, and what reached the player's ears and hands: sounds asked for by name
    // (muted or not), vibrations sent by pattern and those the haptics switch held back.
    d["settings"] = Settings::I ? json{{"muted", Settings::I->muted}, {"haptics", Settings::I->haptics}} : json(nullptr);
    // These two start at 0 so they can be compared before anything has vibrated; the loop
    // overwrites them or adds other patterns. Sounds have no such defaults, so a name appears only
    // once plays() lists it.
    json haptics = {{"light", 0}, {"medium", 0}};
    for (const auto& [pattern, n] : scene.haptics().sent()) haptics[pattern] = n;
    haptics["suppressed"] = scene.haptics().suppressed();
    json sounds = json::object();
    for (const auto& [name, n] : scene.audio().plays()) sounds[name] = n;
    // This has to follow the sdk branch, which assigns "events" as a whole and would wipe out
    // anything added earlier.
    d["events"]["haptics"] = haptics;
    d["events"]["sounds"] = sounds;
    d["audio"] = {{"muted", scene.audio().muted()}, {"voices", scene.audio().activeVoices()}};
    return d;
}
