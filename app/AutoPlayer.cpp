#include "app/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <iomanip>

#include "armory/GunManager.h"
#include "armory/MergeItem.h"
#include "armory/MergeManager.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "flow/SaveLoad.h"
#include "gun/Gun.h"
#include "platform/Render.h"
#include "platform/Ui.h"
#include "runner/Gate.h"
#include "runner/PlayerController.h"

namespace {
constexpr int kRunFrameLimit = 60 * 600;  // ten minutes of game time
}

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

bool AutoPlayer::Drag(const pf::Vec3& fromWorld, const pf::Vec3& toWorld, int frames) {
    pf::Vec2 a = ToScreen(fromWorld), b = ToScreen(toWorld);
    Frame(true, true, false, a);
    for (int i = 1; i <= frames; ++i) Frame(false, true, false, a + (b - a) * (static_cast<float>(i) / frames));
    Frame(false, false, true, b);
    return true;
}

bool AutoPlayer::WaitForGame(std::string& error) {
    for (int i = 0; i < 600 && !(GameManager::I && SaveLoad::I && MergeManager::I); ++i) Frames(1);
    if (!GameManager::I) {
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
    return true;
}

// One armory visit: fit parts, buy and merge cases, open what the gun can use, buy a gun.
void AutoPlayer::Armory() {
    auto& record = SaveLoad::I->playerProgress;
    MergeManager& board = *MergeManager::I;
    for (int step = 0; step < 40; ++step) {
        Frames(2);
        if (Visible("NewItemPanel")) {
            Click("EquipPartButton");
            Frames(40);
            continue;
        }
        Gun* gun = GunManager::I ? GunManager::I->currentGun : nullptr;
        int lowest = gun ? std::min({gun->sightLevel, gun->magzineLevel, gun->supressorLevel, gun->gripLevel}) : 0;

        // Cases standing in slots, by level.
        std::vector<MergeItem*> placed;
        for (MergeItem* item : board.mergeItemList)
            if (item->gameObject().activeSelf() && item->transform().parent() &&
                item->transform().parent()->gameObject().CompareTag("Grid"))
                placed.push_back(item);

        // Open the best case that still improves the gun.
        MergeItem* best = nullptr;
        for (MergeItem* item : placed)
            if (item->mergeIndex >= lowest && (!best || item->mergeIndex > best->mergeIndex)) best = item;
        bool boardFull = placed.size() >= board.gridsList.size();
        bool canAffordCase = record.gold >= board.mergeItemCost;
        // Merge a pair when the board fills up or nothing can be bought.
        MergeItem* a = nullptr;
        MergeItem* b = nullptr;
        for (std::size_t i = 0; i < placed.size() && !a; ++i)
            for (std::size_t j = i + 1; j < placed.size(); ++j)
                if (placed[i]->mergeIndex == placed[j]->mergeIndex && placed[i]->mergeIndex < MergeItem::kTopLevel) {
                    a = placed[i];
                    b = placed[j];
                    break;
                }
        if (a && (boardFull || !canAffordCase || a->mergeIndex < lowest)) {
            Drag(a->transform().position(), b->transform().position());
            Frames(20);
            continue;
        }
        if (best && (!canAffordCase || boardFull || best->mergeIndex > lowest || lowest == 0)) {
            pf::GameObject* platform = host_.scene().Find("OpenPlatform");
            if (platform) {
                Drag(best->transform().position(), platform->transform().position());
                Frames(100);
                continue;
            }
        }
        if (canAffordCase && !boardFull) {
            Click("BuyCaseButton");
            Frames(10);
            continue;
        }
        if (GunManager::I && record.gold >= GunManager::I->buyGunCost && Visible("BuyGunButton") &&
            GunManager::I->gunIndex < 2) {
            Click("BuyGunButton");
            Frames(10);
            continue;
        }
        break;
    }
}

// The x the runner steers for: the lane with the most green gates, money and bonuses and
// the fewest red gates and platforms in the next stretch of track.
float AutoPlayer::SteeringTarget() const {
    PlayerController* p = LevelManager::I ? LevelManager::I->playerController : nullptr;
    pf::GameObject* level = LevelManager::I ? LevelManager::I->currentLevel : nullptr;
    if (!p || !level) return 0.0f;
    pf::Vec3 me = p->transform().position();
    float bestX = me.x, bestScore = -1e9f;
    std::vector<std::pair<pf::Vec3, float>> things;
    std::vector<pf::Transform*> stack{&level->transform()};
    while (!stack.empty()) {
        pf::Transform* t = stack.back();
        stack.pop_back();
        pf::GameObject& o = t->gameObject();
        if (!o.activeInHierarchy()) continue;
        for (pf::Transform* c : t->children()) stack.push_back(c);
        pf::Vec3 pos = t->position();
        float dz = pos.z - me.z;
        if (dz < 0.5f || dz > 30.0f) continue;
        float weight = 0.0f;
        if (o.CompareTag("Gate")) {
            if (auto* g = o.GetComponent<Gate>()) weight = (g->gateValue > 0 ? 12.0f : -12.0f);
        } else if (o.CompareTag("Money")) {
            weight = 2.0f;
        } else if (o.CompareTag("Bonus")) {
            weight = 10.0f;
        } else if (o.CompareTag("Platform")) {
            weight = p->isFinish ? 0.0f : -6.0f;
        }
        if (weight != 0.0f) things.push_back({pos, weight / (1.0f + dz * 0.1f)});
    }
    for (float x = -2.5f; x <= 2.51f; x += 0.5f) {
        float score = -std::fabs(x - me.x) * 0.2f;
        for (auto& [pos, w] : things)
            if (std::fabs(pos.x - x) < 1.1f) score += w;
        if (score > bestScore) {
            bestScore = score;
            bestX = x;
        }
    }
    return bestX;
}

bool AutoPlayer::Run(std::string& error) {
    PlayerController* p = LevelManager::I->playerController;
    const float w = static_cast<float>(host_.screenWidth());
    pf::Vec2 finger{w * 0.5f, host_.screenHeight() * 0.7f};
    Frame(true, true, false, finger);
    for (int i = 0; i < kRunFrameLimit; ++i) {
        if (GameManager::I->currentGamePhase != GamePhase::Game) {
            Frame(false, false, true, finger);
            return true;
        }
        float target = SteeringTarget();
        float dx = target - p->transform().position().x;
        float sens = p->sensitivity != 0.0f ? p->sensitivity : 1.0f;
        float pixels = std::clamp(dx / sens * w, -w * 0.02f, w * 0.02f);
        if (std::fabs(dx) < 0.05f) pixels = 0.0f;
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
    error = "level " + std::to_string(SaveLoad::I->playerProgress.curentLevel) + " did not reach its end";
    return false;
}

void AutoPlayer::EndScreen() {
    Frames(30);
    auto& record = SaveLoad::I->playerProgress;
    // Spend some of the gold on upgrades, keeping enough for two cases.
    for (int i = 0; i < 6; ++i) {
        int before = record.gold;
        if (record.gold < 2 * MergeManager::I->mergeItemCost + 100) break;
        Click(i % 2 == 0 ? "IncomeUpgradeButton" : "FireRateUpgradeButton");
        Frames(5);
        if (record.gold == before && i % 2 == 1) break;
    }
}

bool AutoPlayer::Play(int levels, std::ostream& out, std::string& error) {
    if (!WaitForGame(error)) return false;
    for (int n = 0; n < levels; ++n) {
        if (GameManager::I->currentGamePhase == GamePhase::End) {
            Click("NextLevelButton");
            Frames(20);
        }
        if (GameManager::I->currentGamePhase == GamePhase::Inventory) {
            Click("EquipGunButton");
            Frames(10);
        }
        long long startFrames = frames_;
        int level = SaveLoad::I->playerProgress.curentLevel;
        Armory();
        for (int tries = 0; tries < 5 && GameManager::I->currentGamePhase != GamePhase::Game; ++tries) {
            if (Visible("NewItemPanel")) {
                Click("EquipPartButton");
                Frames(40);
            }
            Click("BattleButton");
            Frames(5);
            if (GameManager::I->currentGamePhase != GamePhase::Game) Armory();
        }
        if (GameManager::I->currentGamePhase != GamePhase::Game) {
            error = "could not start the run of level " + std::to_string(level);
            return false;
        }
        if (!Run(error)) return false;
        int runGold = GameManager::I->goldCollectedThisLevel;
        EndScreen();
        const auto& r = SaveLoad::I->playerProgress;
        out << "level " << level + 1 << "  gold " << r.gold << "  run gold " << runGold << "  parts "
            << r.gunPartCount << "  seconds " << std::fixed << std::setprecision(1)
            << (frames_ - startFrames) / 60.0 << "\n";
        out.flush();
        if (n + 1 < levels) {
            Click("NextLevelButton");
            Frames(20);
        }
    }
    return true;
}
