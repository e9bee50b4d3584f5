/*
 * Plays levels through taps and drags alone: each turn of Play's loop makes one armory visit, one
 * run and one stop at the end screen, then files a report. Game time passes while input_ runs
 * frames, so state is read again after each wait, and success is mostly judged by the game phase,
 * a visible panel or changed gold instead of by the click. WaitForGame has to succeed first,
 * because the later steps use the game's singletons without testing them. Nearly every wait and
 * retry has a cap, so a stuck screen ends in a false return or a skipped step.
 */
#include "player/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>

#include "armory/GunManager.h"
#include "armory/MergeItem.h"
#include "armory/MergeManager.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "flow/SaveLoad.h"
#include "gun/Gun.h"
#include "platform/Ui.h"
#include "player/ArmoryChoices.h"
#include "runner/PlayerController.h"
#include "screens/TutorialManager.h"
#include "screens/Ui_EndGame.h"

using namespace armory_choices;

namespace {

constexpr int kRunFrameLimit = kFramesPerSecond * 600;  // ten minutes of game time
constexpr float kFrame = 1.0f / kFramesPerSecond;

// Read from the record on every call, so two calls around a click show whether a purchase went
// through.
int Gold() { return SaveLoad::I->playerProgress.gold; }
// The level as its label shows it (the stored number plus one), in 64 bits so that a stored
// level at the 32-bit limit does not wrap.
std::int64_t ShownLevel() { return static_cast<std::int64_t>(SaveLoad::I->playerProgress.curentLevel) + 1; }

}  // namespace

// ---------------------------------------------------------------------------- input

bool AutoPlayer::Visible(const std::string& uiName) {
    pf::GameObject* o = host_.scene().Find(uiName);
    // A missing object, or one without a UiRect, counts as not visible, so callers may ask about
    // panels that are not in the scene.
    if (!o) return false;
    auto* r = o->GetComponent<pf::UiRect>();
    return r && r->Visible();
}

// The reason for a failed click is dropped. Only EquipBestGun looks at the result; the other
// callers check the game's state or simply go on.
bool AutoPlayer::Click(const std::string& uiName) {
    std::string why;
    return input_.Click(uiName, why);
}

// Both ends become screen points before the drag begins, so the destination stays fixed even if
// the target moves meanwhile.
void AutoPlayer::Drag(const pf::Vec3& fromWorld, const pf::Vec3& toWorld, int frames) {
    input_.Drag(input_.ToScreen(fromWorld), input_.ToScreen(toWorld), frames);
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
        input_.Tap({host_.screenWidth() * 0.5f, host_.screenHeight() * 0.5f});
        Frames(30);
    }
    if (GameManager::I->currentGamePhase == GamePhase::Menu) {
        error = "the title screen did not give way to the armory";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------- armory

bool AutoPlayer::OpenCase(MergeItem& item) {
    pf::GameObject* platform = host_.scene().Find("OpenPlatform");
    if (!platform) return false;
    Drag(item.transform().position(), platform->transform().position());
    // The part is chosen half a second after the release and announced half a second later.
    for (int i = 0; i < 150 && !Visible("NewItemPanel"); ++i) Frames(1);
    // Without a panel no part was yielded. When ArmoryStep made the call itself, this false ends
    // Armory's step loop; through FollowTutorial it only lets ArmoryStep go on to its own choices.
    if (!Visible("NewItemPanel")) return false;
    Frames(10);
    Click("EquipPartButton");
    Frames(40);
    return true;
}

// True means that a drag was made, not that the board accepted it. Testing `a` is enough, since
// PairToMerge returns both cases or two nulls.
bool AutoPlayer::MergeSomePair(bool anyLevel) {
    auto [a, b] = PairToMerge(anyLevel);
    if (!a) return false;
    Drag(a->transform().position(), b->transform().position());
    Frames(20);
    return true;
}

// Makes at most one move for the tutorial step that is showing. False means no tutorial is active
// or its step cannot be advanced now, and callers then fall back on their own choices.
bool AutoPlayer::FollowTutorial() {
    TutorialManager* tm = TutorialManager::I;
    if (!tm || !tm->gameObject().activeInHierarchy()) return false;
    // A step number outside the list counts as switched off; a negative one turns into a huge
    // size_t and fails the same test.
    auto on = [tm](int i) {
        return static_cast<std::size_t>(i) < tm->tutorialObjects.size() && tm->tutorialObjects[i]->activeSelf();
    };
    // Needs both the price and a free slot. Computed once, which holds because every branch
    // returns after a single move.
    const bool canBuy = Gold() >= MergeManager::I->mergeItemCost && CasesInSlots().size() < MergeManager::I->gridsList.size();
    if (on(TutorialManager::kEquip) && Visible("NewItemPanel")) {
        Click("EquipPartButton");
        Frames(40);
        return true;
    }
    if (on(TutorialManager::kBuy)) {
        Click("BuyCaseButton");
        Frames(10);
        return true;
    }
    if (on(TutorialManager::kOpenCase)) {
        MergeItem* best = BestCaseToOpen();
        // Only a case the board refuses is passed over. A gain of -1 is still opened here to
        // satisfy the tutorial, though ArmoryStep would leave that case standing.
        if (best && PartLevelGained(*best) != std::numeric_limits<int>::min()) return OpenCase(*best);
        if (canBuy) {
            Click("BuyCaseButton");
            Frames(10);
            return true;
        }
        return false;
    }
    if (on(TutorialManager::kMerge)) {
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
    // The highest owned index wins, gaps included: at gun 0 with guns 1 and 3 owned, `best` ends
    // as 3.
    for (int i = gm.gunIndex + 1; i < static_cast<int>(gm.activeGunList->size()); ++i)
        if ((*gm.activeGunList)[static_cast<std::size_t>(i)]) best = i;
    if (best == gm.gunIndex || !Click("InventoryButton")) return;
    Frames(10);
    // The `<` also stops the presses if the index jumps past `best`, and four presses are the
    // limit.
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

// Takes the first action that applies and returns, so each step decides on a fresh board. The
// order matters: a pending part is settled first, then the tutorial, the next gun, merges,
// openings and finally purchases.
bool AutoPlayer::ArmoryStep(int& caseBudget) {
    Frames(2);
    if (Visible("NewItemPanel")) {
        Click("EquipPartButton");
        Frames(40);
        return true;
    }
    if (CaseLyingOpen()) {
        for (int i = 0; i < 150 && CaseLyingOpen() && !Visible("NewItemPanel"); ++i) Frames(1);
        // True only asks for another step, which then finds the panel and equips the part.
        return Visible("NewItemPanel");
    }
    if (FollowTutorial()) return true;

    GunManager& gm = *GunManager::I;
    MergeManager& board = *MergeManager::I;
    const Gun* gun = gm.currentGun;
    const std::size_t next = static_cast<std::size_t>(gm.gunIndex + 1);
    // The size test must stay ahead of the index, as the current gun may be the last in the list.
    if (gm.activeGunList && next < gm.activeGunList->size() && !(*gm.activeGunList)[next] &&
        Gold() >= gm.buyGunCost && Visible("BuyGunButton")) {
        Click("BuyGunButton");
        Frames(10);
        return true;
    }

    if (MergeSomePair(false)) return true;

    std::vector<MergeItem*> placed = CasesInSlots();
    const bool boardFull = placed.size() >= board.gridsList.size();
    // The best gain decides for the whole board: if this case raises nothing, no other does.
    MergeItem* best = BestCaseToOpen();
    // An even swap still moves the part counter on, which unsticks a full board.
    if (best && (PartLevelGained(*best) > 0 || (boardFull && PartLevelGained(*best) == 0))) return OpenCase(*best);

    const bool gunDone = gun && GunFinished(*gun);
    // With 100 gold and a price of 30 the budget starts at 50: one case leaves 20, and a second is
    // refused although 70 gold remain. With 40 gold the budget is 30, still enough for one.
    if (!boardFull && !gunDone && Gold() >= board.mergeItemCost && caseBudget >= board.mergeItemCost) {
        caseBudget -= board.mergeItemCost;
        const int before = Gold();
        Click("BuyCaseButton");
        Frames(10);
        // Unchanged gold means nothing was sold; returning false keeps Armory from repeating the
        // same click.
        return Gold() != before;
    }
    return false;
}

bool AutoPlayer::Armory(std::string& error) {
    // Has to come first: later steps judge cases by the current gun and look for the next one just
    // above its index.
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
        // The phase decides, not the click, since a held button may swallow the tap.
        if (GameManager::I->currentGamePhase == GamePhase::Game) return true;
        // Something holds the Battle button (a tutorial that wants its step first).
        for (int s = 0; s < 10 && FollowTutorial(); ++s) {
        }
    }
    error = "could not start the run of level " + std::to_string(ShownLevel());
    return false;
}

// ---------------------------------------------------------------------------- run

bool AutoPlayer::Run(std::string& error) {
    PlayerController* p = LevelManager::I->playerController;
    const SteeringWeights& weights = steering_.weights();
    const float w = static_cast<float>(host_.screenWidth());
    pf::Vec2 finger{w * 0.5f, host_.screenHeight() * 0.7f};
    // Must precede the first Target call: it forgets the blockers given up in the last run, which
    // are kept by address, and takes the runner's present x as the target to hold.
    steering_.StartRun(p->transform().position().x);
    bool locked = false;
    if (!steer_) {
        for (int i = 0; i < kRunFrameLimit; ++i) {
            if (GameManager::I->currentGamePhase != GamePhase::Game) return true;
            Frames(1);
        }
        error = "level " + std::to_string(ShownLevel()) + " did not reach its end";
        return false;
    }
    input_.Press(finger);
    for (int i = 0; i < kRunFrameLimit; ++i) {
        if (GameManager::I->currentGamePhase != GamePhase::Game) {
            input_.Release();
            return true;
        }
        // Stamps only the frame on which isGate turns true; `locked` carries the previous pass's
        // value.
        if (p->isGate && !locked) gateLockFrame_ = input_.frames();
        locked = p->isGate;
        steering_.LearnBullets(host_.scene());
        // Falls below zero once the lock time has passed; Target reads it only while isGate is
        // set.
        const float lockLeft = PlayerController::kGateLockSeconds - (input_.frames() - gateLockFrame_) * kFrame;
        const float target = steering_.Target(*p, LevelManager::I->currentLevel, lockLeft);
        const float dx = target - p->transform().position().x;
        const float sens = p->sensitivity != 0.0f ? p->sensitivity : 1.0f;
        const float step = w * weights.fingerStep;
        // A full screen width of finger travel counts as `sens` units of x. With w 1000, sens 10
        // and dx 0.5 that is 50 pixels, cut to 20 if fingerStep were 0.02. Target derives its
        // reach from the same fingerStep and sensitivity, so the two must change together.
        float pixels = std::clamp(dx / sens * w, -step, step);
        if (std::fabs(dx) < weights.deadZone) pixels = 0.0f;
        finger.x += pixels;
        // Tested before Move, so a position beyond the margins is never sent.
        if (finger.x < w * weights.fingerEdge || finger.x > w * (1.0f - weights.fingerEdge)) {
            // Lift and put the finger down again in the middle, as a person would.
            input_.Release();
            finger.x = w * 0.5f;
            input_.Press(finger);
            continue;
        }
        input_.Move(finger);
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
        const int before = Gold();
        // Asked again each round, because a purchase changes the gold and may change the prices.
        const Upgrade upgrade = NextUpgrade(Gold(), end->incomeCurrency, end->rateCurrency, MergeManager::I->mergeItemCost,
                                            gunToBuy ? gm.buyGunCost : 0, gunToBuy);
        if (upgrade == Upgrade::None) break;
        Click(upgrade == Upgrade::Income ? "IncomeUpgradeButton" : "FireRateUpgradeButton");
        Frames(5);
        // A click that cost nothing would only be repeated, so the buying stops.
        if (Gold() == before) break;
    }
}

// ---------------------------------------------------------------------------- levels

bool AutoPlayer::Play(int levels, std::ostream& out, std::string& error) {
    if (!WaitForGame(error)) return false;
    for (int n = 0; n < levels; ++n) {
        // Covers a start on the end screen as well as an earlier Next Level press that did not
        // take.
        if (GameManager::I->currentGamePhase == GamePhase::End) {
            Click("NextLevelButton");
            Frames(20);
        }
        if (GameManager::I->currentGamePhase == GamePhase::Inventory) LeaveInventory();
        const long long startFrames = input_.frames();
        // Taken before the run, so the report names the level played even if the record moves on
        // at its end.
        const std::int64_t level = ShownLevel();
        if (!Armory(error)) return false;
        if (!Run(error)) return false;
        const int runGold = GameManager::I->goldCollectedThisLevel;
        EndScreen();
        const auto& r = SaveLoad::I->playerProgress;
        LevelReport report{level, r.gold, runGold, r.gunPartCount, static_cast<double>(input_.frames() - startFrames) / kFramesPerSecond};
        reports_.push_back(report);
        out << "level " << report.level << "  gold " << report.gold << "  run gold " << report.runGold << "  parts "
            << report.parts << "  seconds " << std::fixed << std::setprecision(1) << report.seconds << "\n";
        out.flush();
        // After the last level the end screen is left standing.
        if (n + 1 < levels) {
            Click("NextLevelButton");
            Frames(20);
        }
    }
    return true;
}
