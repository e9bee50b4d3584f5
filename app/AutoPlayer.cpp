#include "app/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <typeinfo>

#include "armory/GunManager.h"
#include "armory/MergeItem.h"
#include "armory/MergeManager.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "flow/SaveLoad.h"
#include "gun/Barrel.h"
#include "gun/Bullet.h"
#include "gun/Gun.h"
#include "gun/Platform.h"
#include "gun/SafeObstacle.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Ui.h"
#include "runner/EnemyController.h"
#include "runner/Gate.h"
#include "runner/Money.h"
#include "runner/PlayerController.h"
#include "screens/TutorialManager.h"
#include "screens/Ui_EndGame.h"

namespace {

constexpr int kRunFrameLimit = 60 * 600;  // ten minutes of game time
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kGateLockSeconds = 1.5f;  // the character ignores further gates this long
constexpr float kLookAhead = 42.0f;       // metres of track the steering weighs
constexpr int kTutorialBuy = 0, kTutorialOpen = 1, kTutorialMerge = 3, kTutorialEquip = 4;

int Gold() { return SaveLoad::I->playerProgress.gold; }
// The level as its label shows it (the stored number plus one), in 64 bits so that a stored
// level at the 32-bit limit does not wrap.
std::int64_t ShownLevel() { return static_cast<std::int64_t>(SaveLoad::I->playerProgress.curentLevel) + 1; }

// Half the width along x that the object's enabled colliders cover, or 0.
float HalfWidth(const pf::GameObject& o) {
    float half = 0.0f;
    const float scale = std::fabs(o.transform().lossyScale().x);
    for (const auto& c : o.components())
        if (auto* col = dynamic_cast<pf::Collider*>(c.get()); col && col->enabled()) {
            const float h = col->shape == pf::ColliderShape::Box ? col->size.x * 0.5f : col->radius;
            half = std::max(half, h * scale);
        }
    return half;
}

// Half the depth along z of the object's enabled box colliders (spheres: the radius).
float HalfDepth(const pf::GameObject& o) {
    float half = 0.0f;
    for (const auto& c : o.components())
        if (auto* col = dynamic_cast<pf::Collider*>(c.get()); col && col->enabled())
            half = std::max(half, col->shape == pf::ColliderShape::Box ? col->size.z * 0.5f : col->radius);
    return half;
}

bool AnyEnabled(const std::vector<pf::Collider*>& colliders) {
    return std::any_of(colliders.begin(), colliders.end(), [](pf::Collider* c) { return c && c->enabled(); });
}

int PartLevel(const Gun& gun, int kind) {
    switch (kind) {
        case 0: return gun.sightLevel;
        case 1: return gun.magzineLevel;
        case 2: return gun.supressorLevel;
        default: return gun.gripLevel;
    }
}

int LowestPart(const Gun& gun) {
    return std::min({gun.sightLevel, gun.magzineLevel, gun.supressorLevel, gun.gripLevel});
}

}  // namespace

// ---------------------------------------------------------------------------- input

void AutoPlayer::Frame(bool down, bool held, bool up, const pf::Vec2& position) {
    pf::InputState in;
    in.screenWidth = host_.screenWidth();
    in.screenHeight = host_.screenHeight();
    in.pointerDown = down;
    in.pointerHeld = held;
    in.pointerUp = up;
    in.pointerPosition = position;
    host_.RunFrame(in);
    ++frames_;
}

void AutoPlayer::Frames(int n) {
    for (int i = 0; i < n; ++i) Frame(false, false, false, {0.0f, 0.0f});
}

bool AutoPlayer::Visible(const std::string& uiName) {
    pf::GameObject* o = host_.scene().Find(uiName);
    if (!o) return false;
    auto* r = o->GetComponent<pf::UiRect>();
    return r && r->Visible();
}

bool AutoPlayer::Click(const std::string& uiName) {
    pf::GameObject* o = host_.scene().Find(uiName);
    if (!o) return false;
    auto* r = o->GetComponent<pf::UiRect>();
    if (!r || !r->Visible()) return false;
    pf::Vec2 c = r->Rect(host_.screenWidth(), host_.screenHeight()).center();
    Frame(true, true, false, c);
    Frame(false, false, true, c);
    return true;
}

pf::Vec2 AutoPlayer::ToScreen(const pf::Vec3& world) const {
    pf::Camera* cam = host_.scene().mainCamera();
    if (!cam) return {0.0f, 0.0f};
    pf::Vec3 s = cam->WorldToScreenPoint(world, host_.screenWidth(), host_.screenHeight());
    return {s.x, s.y};
}

void AutoPlayer::Drag(const pf::Vec3& fromWorld, const pf::Vec3& toWorld, int frames) {
    pf::Vec2 a = ToScreen(fromWorld), b = ToScreen(toWorld);
    Frame(true, true, false, a);
    for (int i = 1; i <= frames; ++i) Frame(false, true, false, a + (b - a) * (static_cast<float>(i) / frames));
    Frame(false, false, true, b);
}

// ---------------------------------------------------------------------------- start

bool AutoPlayer::WaitForGame(std::string& error) {
    for (int i = 0; i < 600 && !(GameManager::I && SaveLoad::I && MergeManager::I && GunManager::I); ++i) Frames(1);
    if (!GameManager::I || !SaveLoad::I || !MergeManager::I || !GunManager::I) {
        error = "the game scene did not start";
        return false;
    }
    Frames(2);
    if (GameManager::I->currentGamePhase == GamePhase::Menu) {
        pf::Vec2 c{host_.screenWidth() * 0.5f, host_.screenHeight() * 0.5f};
        Frame(true, true, false, c);
        Frame(false, false, true, c);
        Frames(30);
    }
    if (GameManager::I->currentGamePhase == GamePhase::Menu) {
        error = "the title screen did not give way to the armory";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------- armory

std::vector<MergeItem*> AutoPlayer::CasesInSlots() const {
    std::vector<MergeItem*> placed;
    for (MergeItem* item : MergeManager::I->mergeItemList) {
        pf::Transform* parent = item->transform().parent();
        if (item->gameObject().activeSelf() && parent && parent->gameObject().CompareTag("Grid")) placed.push_back(item);
    }
    return placed;
}

bool AutoPlayer::CaseLyingOpen() const {
    for (MergeItem* item : MergeManager::I->mergeItemList) {
        pf::Transform* parent = item->transform().parent();
        if (item->gameObject().activeSelf() && !(parent && parent->gameObject().CompareTag("Grid")) &&
            MergeManager::I->dragObject != &item->transform())
            return true;
    }
    return false;
}

int AutoPlayer::PartLevelGained(const MergeItem& item) const {
    const Gun* gun = GunManager::I->currentGun;
    if (!gun || item.mergeIndex < LowestPart(*gun)) return std::numeric_limits<int>::min();
    return item.mergeIndex + 1 - PartLevel(*gun, gun->gunPartCount % 4);
}

bool AutoPlayer::OpenCase(MergeItem& item) {
    pf::GameObject* platform = host_.scene().Find("OpenPlatform");
    if (!platform) return false;
    Drag(item.transform().position(), platform->transform().position());
    // The part is chosen half a second after the release and announced half a second later.
    for (int i = 0; i < 150 && !Visible("NewItemPanel"); ++i) Frames(1);
    if (!Visible("NewItemPanel")) return false;
    Frames(10);
    Click("EquipPartButton");
    Frames(40);
    return true;
}

bool AutoPlayer::MergeSomePair(bool anyLevel) {
    std::vector<MergeItem*> placed = CasesInSlots();
    std::sort(placed.begin(), placed.end(),
              [](const MergeItem* a, const MergeItem* b) { return a->mergeIndex < b->mergeIndex; });
    for (std::size_t i = 0; i + 1 < placed.size(); ++i) {
        MergeItem* a = placed[i];
        MergeItem* b = placed[i + 1];
        if (a->mergeIndex != b->mergeIndex || a->mergeIndex >= MergeItem::kTopLevel) continue;
        // A pair is worth merging while its merged case can still raise some part.
        const Gun* gun = GunManager::I->currentGun;
        if (!anyLevel && gun && LowestPart(*gun) >= 5) continue;
        Drag(a->transform().position(), b->transform().position());
        Frames(20);
        return true;
    }
    return false;
}

bool AutoPlayer::FollowTutorial() {
    TutorialManager* tm = TutorialManager::I;
    if (!tm || !tm->gameObject().activeInHierarchy()) return false;
    auto on = [tm](int i) {
        return static_cast<std::size_t>(i) < tm->tutorialObjects.size() && tm->tutorialObjects[i]->activeSelf();
    };
    const bool canBuy = Gold() >= MergeManager::I->mergeItemCost && CasesInSlots().size() < MergeManager::I->gridsList.size();
    if (on(kTutorialEquip) && Visible("NewItemPanel")) {
        Click("EquipPartButton");
        Frames(40);
        return true;
    }
    if (on(kTutorialBuy)) {
        Click("BuyCaseButton");
        Frames(10);
        return true;
    }
    if (on(kTutorialOpen)) {
        std::vector<MergeItem*> placed = CasesInSlots();
        auto it = std::max_element(placed.begin(), placed.end(), [this](MergeItem* a, MergeItem* b) {
            return PartLevelGained(*a) < PartLevelGained(*b);
        });
        if (it != placed.end() && PartLevelGained(**it) != std::numeric_limits<int>::min()) return OpenCase(**it);
        if (canBuy) {
            Click("BuyCaseButton");
            Frames(10);
            return true;
        }
        return false;
    }
    if (on(kTutorialMerge)) {
        if (MergeSomePair(true)) return true;
        // Two cases of different levels: a third one of level 0 makes a pair.
        if (canBuy) {
            Click("BuyCaseButton");
            Frames(10);
            return true;
        }
    }
    return false;
}

// Makes the best owned gun current through the inventory screen (buying a gun makes it
// current already; this matters when a save starts on a lower one).
void AutoPlayer::EquipBestGun() {
    GunManager& gm = *GunManager::I;
    if (!gm.activeGunList) return;
    int best = gm.gunIndex;
    for (int i = gm.gunIndex + 1; i < static_cast<int>(gm.activeGunList->size()); ++i)
        if ((*gm.activeGunList)[static_cast<std::size_t>(i)]) best = i;
    if (best == gm.gunIndex || !Click("InventoryButton")) return;
    Frames(10);
    for (int i = 0; i < 4 && gm.gunIndex < best; ++i) {
        Click("NextGunButton");
        Frames(5);
    }
    LeaveInventory();
}

// EQUIP when it is on (the shown gun differs from the one the player came with), else BACK.
void AutoPlayer::LeaveInventory() {
    pf::GameObject* equip = host_.scene().Find("EquipGunButton");
    auto* button = equip ? equip->GetComponent<pf::UiButton>() : nullptr;
    Click(button && button->interactable ? "EquipGunButton" : "InventoryBackButton");
    Frames(10);
}

bool AutoPlayer::ArmoryStep(int& caseBudget) {
    Frames(2);
    if (Visible("NewItemPanel")) {
        Click("EquipPartButton");
        Frames(40);
        return true;
    }
    if (CaseLyingOpen()) {
        for (int i = 0; i < 150 && CaseLyingOpen() && !Visible("NewItemPanel"); ++i) Frames(1);
        return Visible("NewItemPanel");
    }
    if (FollowTutorial()) return true;

    GunManager& gm = *GunManager::I;
    MergeManager& board = *MergeManager::I;
    const Gun* gun = gm.currentGun;
    const std::size_t next = static_cast<std::size_t>(gm.gunIndex + 1);
    if (gm.activeGunList && next < gm.activeGunList->size() && !(*gm.activeGunList)[next] &&
        Gold() >= gm.buyGunCost && Visible("BuyGunButton")) {
        Click("BuyGunButton");
        Frames(10);
        return true;
    }

    if (MergeSomePair(false)) return true;

    std::vector<MergeItem*> placed = CasesInSlots();
    const bool boardFull = placed.size() >= board.gridsList.size();
    MergeItem* best = nullptr;
    for (MergeItem* item : placed)
        if (!best || PartLevelGained(*item) > PartLevelGained(*best)) best = item;
    // An even swap still moves the part counter on, which unsticks a full board.
    if (best && (PartLevelGained(*best) > 0 || (boardFull && PartLevelGained(*best) == 0))) return OpenCase(*best);

    const bool gunDone = gun && LowestPart(*gun) >= 5;
    if (!boardFull && !gunDone && Gold() >= board.mergeItemCost && caseBudget >= board.mergeItemCost) {
        caseBudget -= board.mergeItemCost;
        const int before = Gold();
        Click("BuyCaseButton");
        Frames(10);
        return Gold() != before;
    }
    return false;
}

bool AutoPlayer::Armory(std::string& error) {
    EquipBestGun();
    // Half the gold goes on cases; the rest waits for the next gun and the upgrades.
    int caseBudget = std::max(Gold() / 2, std::min(Gold(), MergeManager::I->mergeItemCost));
    for (int step = 0; step < 60; ++step)
        if (!ArmoryStep(caseBudget)) break;
    for (int tries = 0; tries < 4; ++tries) {
        if (Visible("NewItemPanel")) {
            Click("EquipPartButton");
            Frames(40);
        }
        Click("BattleButton");
        Frames(5);
        if (GameManager::I->currentGamePhase == GamePhase::Game) return true;
        // Something holds the Battle button (a tutorial that wants its step first).
        for (int s = 0; s < 10 && FollowTutorial(); ++s) {
        }
    }
    error = "could not start the run of level " + std::to_string(ShownLevel());
    return false;
}

// ---------------------------------------------------------------------------- run

// Comparing type_info objects compares their names; the answer for each class is kept by
// the address of its type_info, which is one per class in the program.
AutoPlayer::Kind AutoPlayer::KindOf(const std::type_info& type) {
    for (const auto& [known, kind] : kinds_)
        if (known == &type) return kind;
    Kind kind = Kind::Other;
    if (type == typeid(Gate)) kind = Kind::Gate;
    else if (type == typeid(Money)) kind = Kind::Money;
    else if (type == typeid(Platform)) kind = Kind::Platform;
    else if (type == typeid(SafeObstacle)) kind = Kind::Safe;
    else if (type == typeid(Barrel)) kind = Kind::Barrel;
    else if (type == typeid(EnemyController)) kind = Kind::Enemy;
    kinds_.emplace_back(&type, kind);
    return kind;
}

// The x the runner steers for. Every live object in the next stretch of track weighs on
// the lanes it would touch (gates, money, the bonus, platforms) or that its bullets would
// reach (numbered obstacles it can bring down before it gets there), nearer objects more.
float AutoPlayer::SteeringTarget() {
    PlayerController* p = LevelManager::I ? LevelManager::I->playerController : nullptr;
    pf::GameObject* level = LevelManager::I ? LevelManager::I->currentLevel : nullptr;
    if (!p || !level || !p->gun) return lastTarget_;
    const Gun& gun = *p->gun;
    const pf::Vec3 me = p->transform().position();
    const float runnerHalf = HalfWidth(p->gameObject());
    const float forward = std::max(1.0f, std::fabs(p->speed));
    const float sideways = 0.02f * p->sensitivity * 60.0f;  // the finger's steering pace, x per second
    const int damage = static_cast<int>(std::nearbyint(gun.currentFirePower));
    const float interval = std::max(gun.currentFireRate, kFrame);
    const float bulletSpeed = bulletSpeed_ > 0.0f ? bulletSpeed_ : 30.0f;
    const float range = std::max(0.0f, gun.currentFireRange) * bulletSpeed;
    const float onTarget = gun.isTriple ? 2.0f : 1.0f;  // bullets of a volley that reach one target
    const float laneExtra = gun.isTriple ? 0.5f : 0.0f; // the outer barrels spread the volley

    // Whether bullets from here bring a count of `count` down before the runner is at the
    // object `dz` ahead (depth `halfDepth`).
    auto destroyable = [&](int count, float dz, float halfDepth) {
        if (count <= 0) return true;
        if (damage <= 0) return false;
        const float contact = std::max(0.0f, dz - halfDepth - runnerHalf);
        const float inRange = std::max(0.0f, std::min(contact, range - halfDepth));
        const float shots = std::floor(inRange / forward / interval) * onTarget;
        return shots >= std::ceil(static_cast<float>(count) / static_cast<float>(damage)) + 1.0f;
    };

    // Kept between frames, so that weighing allocates nothing once warm.
    std::vector<Weight>& weights = weights_;
    std::vector<const Platform*>& platforms = platforms_;
    std::vector<const Barrel*>& barrels = barrels_;
    std::vector<pf::Vec3>& enemies = enemies_;
    weights.clear();
    platforms.clear();
    barrels.clear();
    enemies.clear();

    // The walk visits the level copy depth first. Objects are told apart by the exact class
    // of their components (no subclass of these exists), and the position, which costs the
    // most, is read only for the objects that the weighing looks at.
    stack_.clear();
    stack_.push_back(&level->transform());
    const bool rootActive = level->activeInHierarchy();
    while (!stack_.empty()) {
        pf::Transform* t = stack_.back();
        stack_.pop_back();
        pf::GameObject& o = t->gameObject();
        // Children are pushed only from active objects, so below the root being active in
        // the hierarchy is being active oneself.
        if (!(t == &level->transform() ? rootActive : o.activeSelf()) || o.destroyed()) continue;
        for (pf::Transform* c : t->children()) stack_.push_back(c);
        Gate* g = nullptr;
        Money* m = nullptr;
        Platform* pl = nullptr;
        SafeObstacle* s = nullptr;
        Barrel* b = nullptr;
        EnemyController* e = nullptr;
        for (const auto& comp : o.components()) {
            pf::Component* c = comp.get();
            switch (KindOf(typeid(*c))) {
                case Kind::Gate: if (!g) g = static_cast<Gate*>(c); break;
                case Kind::Money: if (!m) m = static_cast<Money*>(c); break;
                case Kind::Platform: if (!pl) pl = static_cast<Platform*>(c); break;
                case Kind::Safe: if (!s) s = static_cast<SafeObstacle*>(c); break;
                case Kind::Barrel: if (!b) b = static_cast<Barrel*>(c); break;
                case Kind::Enemy: if (!e) e = static_cast<EnemyController*>(c); break;
                case Kind::Other: break;
            }
        }
        const bool bonus = o.CompareTag("Bonus");
        if (!g && !m && !pl && !s && !b && !e && !bonus) continue;
        const pf::Vec3 pos = t->position();
        const float dz = pos.z - me.z;
        if (dz < -3.0f || dz > kLookAhead) continue;

        if (g && o.CompareTag("Gate") && dz > -0.5f) {
            const bool locked = p->isGate && dz / forward < kGateLockSeconds - (frames_ - gateLockFrame_) * kFrame;
            float w = 0.0f;
            if (g->gateType >= 0 && g->gateType <= 2 && !locked) {
                if (g->gateValue > 0.0f) w = g->gateType == 2 ? 20.0f : 12.0f;
                else w = g->gateType == 2 ? -30.0f : g->gateType == 1 ? -16.0f : -12.0f;
            }
            if (w != 0.0f) weights.push_back({pos.x, dz, HalfWidth(o), w, 0.0f});
        } else if (m && o.CompareTag("Money")) {
            if (AnyEnabled(m->collidersList) && dz > -0.3f) weights.push_back({pos.x, dz, HalfWidth(o), 3.0f, 0.0f});
        } else if (bonus && dz > -0.3f) {
            weights.push_back({pos.x, dz, HalfWidth(o), gun.isTriple ? 1.0f : 14.0f, 0.0f});
        } else if (pl) {
            if (AnyEnabled(pl->colliders)) platforms.push_back(pl);
        } else if (s) {
            if (o.CompareTag("Obstacle") && s->count > 0 && dz > 0.0f) {
                const float half = HalfWidth(o);
                if (destroyable(s->count, dz, HalfDepth(o)))
                    weights.push_back({pos.x, dz, half, 0.0f, 3.0f * static_cast<float>(s->caseMoneyList.size()) + 2.0f});
            }
        } else if (b) {
            if (b->collider && b->collider->enabled() && dz > 0.0f) barrels.push_back(b);
        } else if (e) {
            if (!e->isDead) enemies.push_back(pos);
        }
    }

    for (const Platform* pl : platforms) {
        const pf::GameObject& o = pl->gameObject();
        const pf::Vec3 pos = o.transform().position();
        const float dz = pos.z - me.z;
        const float money = 3.0f * static_cast<float>(pl->moneyList.size());
        // A platform judged out of reach once stays so: the judgement would otherwise flip
        // as the runner closes in and lure it into the platform at the last moment.
        const bool canBreak = !givenUp_.count(pl) && destroyable(pl->platformCount, dz, HalfDepth(o));
        if (!canBreak) givenUp_.insert(pl);
        // Before the finish a standing platform throws the runner back; after it, touching
        // one ends the run, which only costs the money still ahead.
        const float touch = canBreak ? 0.0f : (p->isFinish ? -8.0f : -40.0f);
        weights.push_back({pos.x, dz, HalfWidth(o), touch, canBreak ? money + 3.0f : 0.0f});
    }
    for (const Barrel* b : barrels) {
        const pf::GameObject& o = b->gameObject();
        const pf::Vec3 pos = o.transform().position();
        const float dz = pos.z - me.z;
        if (!destroyable(b->barrelCount, dz, HalfDepth(o))) continue;
        const float blast = b->explosionCollider ? b->explosionCollider->radius : 0.0f;
        float value = 1.0f;
        for (const Platform* pl : platforms) {
            const pf::Vec3 at = pl->gameObject().transform().position();
            if (std::fabs(at.x - pos.x) - HalfWidth(pl->gameObject()) < blast && std::fabs(at.z - pos.z) < blast + 1.0f)
                value += 3.0f * static_cast<float>(pl->moneyList.size()) + 4.0f;
        }
        for (const pf::Vec3& e : enemies)
            if (glm::length(pf::Vec2(e.x - pos.x, e.z - pos.z)) < blast) value += 1.0f;
        weights.push_back({pos.x, dz, HalfWidth(o), 0.0f, value});
    }

    float bestX = lastTarget_, bestScore = -1e30f;
    for (float x = -3.0f; x <= 3.001f; x += 0.25f) {
        float score = -0.15f * std::fabs(x - me.x) + (std::fabs(x - lastTarget_) < 0.3f ? 0.5f : 0.0f);
        for (const Weight& w : weights) {
            // What is to be won counts only in lanes the finger reaches before the object
            // arrives; what is to be avoided counts everywhere.
            const bool reachable = std::fabs(x - me.x) <= sideways * std::max(0.0f, w.dz) / forward + 0.3f;
            const float decay = 1.0f / (1.0f + std::max(0.0f, w.dz) * 0.06f);
            const float gap = std::fabs(x - w.x);
            if (w.touch != 0.0f && gap < w.half + runnerHalf && (reachable || w.touch < 0.0f)) score += w.touch * decay;
            if (w.shoot > 0.0f && reachable && gap < w.half + bulletRadius_ + laneExtra) score += w.shoot * decay;
        }
        if (score > bestScore) {
            bestScore = score;
            bestX = x;
        }
    }
    lastTarget_ = bestX;
    return bestX;
}

bool AutoPlayer::Run(std::string& error) {
    PlayerController* p = LevelManager::I->playerController;
    const float w = static_cast<float>(host_.screenWidth());
    pf::Vec2 finger{w * 0.5f, host_.screenHeight() * 0.7f};
    lastTarget_ = p->transform().position().x;
    givenUp_.clear();
    bool locked = false;
    if (!steer_) {
        for (int i = 0; i < kRunFrameLimit; ++i) {
            if (GameManager::I->currentGamePhase != GamePhase::Game) return true;
            Frames(1);
        }
        error = "level " + std::to_string(ShownLevel()) + " did not reach its end";
        return false;
    }
    Frame(true, true, false, finger);
    for (int i = 0; i < kRunFrameLimit; ++i) {
        if (GameManager::I->currentGamePhase != GamePhase::Game) {
            Frame(false, false, true, finger);
            return true;
        }
        if (p->isGate && !locked) gateLockFrame_ = frames_;
        locked = p->isGate;
        if (bulletSpeed_ <= 0.0f)
            for (pf::GameObject* root : host_.scene().roots())
                if (auto* b = root->GetComponent<Bullet>(); b && root->activeSelf() && b->speed > 0.0f) {
                    bulletSpeed_ = b->speed;
                    if (auto* c = root->GetComponent<pf::Collider>()) bulletRadius_ = c->radius;
                    break;
                }
        const float target = SteeringTarget();
        const float dx = target - p->transform().position().x;
        const float sens = p->sensitivity != 0.0f ? p->sensitivity : 1.0f;
        float pixels = std::clamp(dx / sens * w, -w * 0.02f, w * 0.02f);
        if (std::fabs(dx) < 0.03f) pixels = 0.0f;
        finger.x += pixels;
        if (finger.x < w * 0.05f || finger.x > w * 0.95f) {
            // Lift and put the finger down again in the middle, as a person would.
            Frame(false, false, true, finger);
            finger.x = w * 0.5f;
            Frame(true, true, false, finger);
            continue;
        }
        Frame(false, true, false, finger);
    }
    error = "level " + std::to_string(ShownLevel()) + " did not reach its end";
    return false;
}

// ---------------------------------------------------------------------------- end screen

void AutoPlayer::EndScreen() {
    Frames(30);
    pf::GameObject* screen = host_.scene().Find("Ui_EndGame");
    Ui_EndGame* end = screen ? screen->GetComponent<Ui_EndGame>() : nullptr;
    if (!end) return;
    GunManager& gm = *GunManager::I;
    const std::size_t next = static_cast<std::size_t>(gm.gunIndex + 1);
    const bool gunToBuy = gm.activeGunList && next < gm.activeGunList->size() && !(*gm.activeGunList)[next];
    for (int i = 0; i < 12; ++i) {
        // Sums of prices in 64 bits: a stored price may stand at the 32-bit limit.
        const std::int64_t keep = MergeManager::I->mergeItemCost;  // one case for the armory
        const std::int64_t saving = gunToBuy ? gm.buyGunCost : 0;
        const std::int64_t income = end->incomeCurrency, rate = end->rateCurrency;
        const int before = Gold();
        // Income pays back on every later pickup: buy it while it is cheap next to the gun.
        if (Gold() >= income + keep && (income * 2 <= saving || !gunToBuy || Gold() >= income + saving)) {
            Click("IncomeUpgradeButton");
        } else if (Gold() >= 2 * rate + keep + saving) {
            Click("FireRateUpgradeButton");
        } else {
            break;
        }
        Frames(5);
        if (Gold() == before) break;
    }
}

// ---------------------------------------------------------------------------- levels

bool AutoPlayer::Play(int levels, std::ostream& out, std::string& error) {
    if (!WaitForGame(error)) return false;
    for (int n = 0; n < levels; ++n) {
        if (GameManager::I->currentGamePhase == GamePhase::End) {
            Click("NextLevelButton");
            Frames(20);
        }
        if (GameManager::I->currentGamePhase == GamePhase::Inventory) LeaveInventory();
        const long long startFrames = frames_;
        const std::int64_t level = ShownLevel();
        if (!Armory(error)) return false;
        if (!Run(error)) return false;
        const int runGold = GameManager::I->goldCollectedThisLevel;
        EndScreen();
        const auto& r = SaveLoad::I->playerProgress;
        LevelReport report{level, r.gold, runGold, r.gunPartCount, static_cast<double>(frames_ - startFrames) / 60.0};
        reports_.push_back(report);
        out << "level " << report.level << "  gold " << report.gold << "  run gold " << report.runGold << "  parts "
            << report.parts << "  seconds " << std::fixed << std::setprecision(1) << report.seconds << "\n";
        out.flush();
        if (n + 1 < levels) {
            Click("NextLevelButton");
            Frames(20);
        }
    }
    return true;
}
