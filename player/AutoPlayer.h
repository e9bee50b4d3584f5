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
//
// Here: the level loop and the moves (through the script driver's ScriptInput). The armory's
// and the end screen's choices are in ArmoryChoices, the run's steering in Steering.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app/GameHost.h"
#include "app/ScriptInput.h"
#include "platform/Math.h"
#include "player/Steering.h"

class MergeItem;

class AutoPlayer {
public:
    explicit AutoPlayer(GameHost& host, const SteeringWeights& weights = {}) : host_(host), input_(host), steering_(weights) {}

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
    float gameSeconds() const { return static_cast<float>(input_.frames()) / kFramesPerSecond; }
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
    bool MergeSomePair(bool anyLevel);
    bool OpenCase(MergeItem& item);
    bool Run(std::string& error);
    void EndScreen();

    // Input, through the script driver's helpers; each runs frames.
    void Frames(int n) { input_.Frames(n); }
    bool Click(const std::string& uiName);
    bool Visible(const std::string& uiName);
    void Drag(const pf::Vec3& fromWorld, const pf::Vec3& toWorld, int frames = 12);

    GameHost& host_;
    ScriptInput input_;
    Steering steering_;
    bool steer_ = true;
    long long gateLockFrame_ = 0;  // frame at which the gate lock last closed
    std::vector<LevelReport> reports_;
};
