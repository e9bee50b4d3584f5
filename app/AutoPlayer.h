#pragma once
// The built-in player: plays whole levels through the same input a person gives — taps on
// buttons, drags of cases, steering drags during the run — deciding from what the scene
// shows. It is the attract demo in a window, the soak test and the benchmark load headless.
//
// In the armory it follows whichever first-run tutorial is showing, buys the next gun when
// it can, merges cases of one level, opens a case when the part it yields beats the part it
// replaces, and buys cases with part of its gold. On the track it steers for green gates,
// money, the bonus and the numbered obstacles it can shoot down in time, and away from red
// gates and platforms that would knock it back. On the end screen it buys income first and
// fire rate when gold is plentiful, then presses Next Level.

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "app/GameHost.h"
#include "platform/GameObject.h"
#include "platform/Math.h"

class Barrel;
class MergeItem;
class Platform;

class AutoPlayer {
public:
    explicit AutoPlayer(GameHost& host) : host_(host) {}

    // What one played level came to (also the printed line).
    struct LevelReport {
        std::int64_t level = 0;  // 1-based, as the level label shows it
        int gold = 0;        // the record's gold after the end screen's purchases
        int runGold = 0;     // gold picked up in the run
        int parts = 0;       // parts fitted so far, over all guns
        double seconds = 0;  // game time from the armory to the end screen
    };

    // Plays `levels` levels from wherever the save stands, printing one line per level:
    // level, gold, run gold, parts fitted, seconds of game time. False with `error` when a
    // level cannot be finished (it never reaches the end screen in ten minutes of game time)
    // or its run cannot be started.
    bool Play(int levels, std::ostream& out, std::string& error);

    // Without steering the runner holds the middle of the track all the way, as a player
    // who never touches the screen during the run would.
    void SetSteering(bool steer) { steer_ = steer; }

    // Game seconds spent so far.
    float gameSeconds() const { return static_cast<float>(frames_) / 60.0f; }
    const std::vector<LevelReport>& reports() const { return reports_; }

private:
    bool WaitForGame(std::string& error);
    // One armory visit; false with `error` when the Battle button cannot be reached.
    bool Armory(std::string& error);
    // One armory action; false when there is nothing left worth doing.
    bool ArmoryStep(int& caseBudget);
    bool FollowTutorial();
    void EquipBestGun();
    void LeaveInventory();
    bool Run(std::string& error);
    void EndScreen();

    // Armory helpers.
    std::vector<MergeItem*> CasesInSlots() const;
    bool CaseLyingOpen() const;  // an opened case still waits on the platform for its part
    bool MergeSomePair(bool anyLevel);
    bool OpenCase(MergeItem& item);
    // Levels the part that the next opening replaces would rise by (negative: it would fall);
    // the lowest int when the board would refuse to open the case.
    int PartLevelGained(const MergeItem& item) const;

    // Steering.
    float SteeringTarget();

    // Input helpers; each runs frames.
    void Frames(int n);
    bool Click(const std::string& uiName);
    bool Visible(const std::string& uiName);
    void Drag(const pf::Vec3& fromWorld, const pf::Vec3& toWorld, int frames = 12);
    pf::Vec2 ToScreen(const pf::Vec3& world) const;
    void Frame(bool down, bool held, bool up, const pf::Vec2& position);

    GameHost& host_;
    long long frames_ = 0;
    float bulletSpeed_ = 0.0f;   // learnt from the first bullet seen
    float bulletRadius_ = 0.2f;  // likewise
    float lastTarget_ = 0.0f;
    bool steer_ = true;
    std::set<const void*> givenUp_;  // platforms this run will not shoot down in time
    long long gateLockFrame_ = 0;    // frame at which the gate lock last closed
    std::vector<LevelReport> reports_;
    // Working lists of SteeringTarget.
    struct Weight {
        float x, dz, half, touch, shoot;
    };
    std::vector<Weight> weights_;
    std::vector<const Platform*> platforms_;
    std::vector<const Barrel*> barrels_;
    std::vector<pf::Vec3> enemies_;
    std::vector<pf::Transform*> stack_;
    // The steering's kinds of component, by exact class.
    enum class Kind { Other, Gate, Money, Platform, Safe, Barrel, Enemy };
    Kind KindOf(const std::type_info& type);
    std::vector<std::pair<const std::type_info*, Kind>> kinds_;
};
