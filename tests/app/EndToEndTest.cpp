// Whole games played by the built-in player from an empty data folder, in-process: every
// record written to the store is checked as it is written, the scene is counted at the start
// of every run, and the publisher log is read back at the end.
//
// The long game plays 20 levels (fewer in sanitizer builds, where scripts/soak plays the
// full 20 through the program instead).

#include <gtest/gtest.h>

#include "support/ScratchDir.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "player/AutoPlayer.h"
#include "support/Records.h"
#include "app/GameApp.h"
#include "armory/MergeItem.h"
#include "armory/MergeManager.h"
#include "content/GameContent.h"
#include "flow/GameManager.h"
#include "flow/PlayerProgress.h"
#include "flow/SaveLoad.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The long game's length: ARMORY_E2E_LEVELS when set; otherwise 20, or under the
// sanitizers (where the game runs several times slower) one visit of every level and a
// second visit of the first.
int LevelsToPlay(std::size_t templates) {
    if (const char* v = std::getenv("ARMORY_E2E_LEVELS")) {
        const int n = std::atoi(v);
        if (n > 0) return n;
    }
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<int>(templates) + 1;
#else
    (void)templates;
    return 20;
#endif
}

// Checks every record the game writes, at the moment it is written: the stored text must
// read back without repairs and hold a consistent game, and the board in the scene must
// agree with it. These games write on the game thread (Writer()), so that the board is
// looked at as it stood when the record was saved.
class SaveWatch {
public:
    pf::StoreFileOps Ops() {
        pf::StoreFileOps ops = pf::StoreFileOps::Posix();
        auto write = ops.writeFile;
        ops.writeFile = [this, write](const std::string& path, const std::string& bytes) {
            Check(bytes);
            return write(path, bytes);
        };
        return ops;
    }

    static pf::StoreWriterFactory Writer() { return pf::InlineStoreWriter::Make; }

    int saves() const { return saves_; }
    const std::vector<std::string>& faults() const { return faults_; }
    std::string Faults() const {
        std::string all;
        for (const auto& f : faults_) all += f + "\n";
        return all;
    }

private:
    void Fault(const std::string& what) {
        if (faults_.size() < 20) faults_.push_back("save " + std::to_string(saves_) + ": " + what);
    }

    void Check(const std::string& bytes) {
        ++saves_;
        json store = json::parse(bytes, nullptr, false);
        if (!store.is_object() || !store.contains("PlayerSave") || !store["PlayerSave"].is_string())
            return Fault("the store holds no PlayerSave text: " + bytes.substr(0, 200));
        const std::string text = store["PlayerSave"];
        PlayerProgress p;
        std::vector<std::string> problems;
        if (!ProgressFromJson(text, p, &problems)) return Fault("the record is not a JSON object");
        for (const auto& problem : problems) Fault("the record needed a repair: " + problem + " in " + text);

        if (p.gold < 0) Fault("gold is " + std::to_string(p.gold));
        if (p.curentLevel < 0) Fault("the level is " + std::to_string(p.curentLevel));
        if (p.gunPartCount < 0) Fault("the part count is " + std::to_string(p.gunPartCount));
        if (p.mergeItemCost <= 0 || p.buyGunCost <= 0) Fault("a price is not positive: " + text);

        // Part levels are whole numbers 0..5 as stored (the reader would round or clamp them).
        const json raw = json::parse(text);
        for (const auto& gun : raw.value("gunLevelsList", json::array()))
            for (const char* axis : {"x", "y", "z", "w"}) {
                const json v = gun.value(axis, json());
                if (!v.is_number() || v.get<double>() != std::floor(v.get<double>()) || v.get<double>() < 0 ||
                    v.get<double>() > 5)
                    Fault(std::string("a part level is ") + v.dump());
            }

        int active = 0;
        for (std::size_t i = 0; i < p.mergeItemActiveList.size(); ++i) {
            if (p.mergeItemActiveList[i]) ++active;
            else if (p.mergeItemLevels[i] != 0) Fault("spare case " + std::to_string(i) + " keeps a level");
        }
        if (raw.value("mergeItemActiveList", json::array()).size() != static_cast<std::size_t>(kCaseCount) ||
            raw.value("mergeItemLevels", json::array()).size() != static_cast<std::size_t>(kCaseCount))
            Fault("the case lists do not hold nine entries");
        if (active > kCaseCount) Fault(std::to_string(active) + " active cases");
        CheckBoard(p);
    }

    // Every case the record keeps on the board stands in a slot of its own, at its saved
    // level, apart from the one the pointer holds (a merge saves while it is in hand) and
    // the one lying on the opening platform until its opening clears it from the record
    // (the opening saves the open-case tutorial and the new part before that).
    void CheckBoard(const PlayerProgress& p) {
        MergeManager* board = MergeManager::I;
        if (!board || board->mergeItemList.size() != p.mergeItemActiveList.size()) return;
        pf::GameObject* platform = board->gameObject().scene().Find("OpenPlatform");
        auto onPlatform = [platform](const MergeItem& item) {
            if (!platform) return false;
            const pf::Vec3 d = item.transform().position() - platform->transform().position();
            return std::fabs(d.x) < 1.0f && std::fabs(d.z) < 1.0f && std::fabs(d.y) < 1.0f;
        };
        std::map<pf::Transform*, int> perSlot;
        for (std::size_t i = 0; i < board->mergeItemList.size(); ++i) {
            MergeItem& item = *board->mergeItemList[i];
            pf::Transform* slot = item.transform().parent();
            const bool inSlot = item.gameObject().activeSelf() && slot && slot->gameObject().CompareTag("Grid");
            if (inSlot) ++perSlot[slot];
            if (!p.mergeItemActiveList[i]) continue;
            if (board->dragObject == &item.transform() || (!inSlot && onPlatform(item))) continue;
            if (!inSlot) Fault("case " + std::to_string(i) + " is on the board in the record but in no slot");
            else if (item.mergeIndex != p.mergeItemLevels[i])
                Fault("case " + std::to_string(i) + " shows level " + std::to_string(item.mergeIndex) +
                      ", the record says " + std::to_string(p.mergeItemLevels[i]));
        }
        for (const auto& [slot, n] : perSlot)
            if (n > 1) Fault(slot->gameObject().name() + " holds " + std::to_string(n) + " cases");
    }

    int saves_ = 0;
    std::vector<std::string> faults_;
};

// Passes frames through to the game and notes what the scene holds shortly after each run
// starts: by then the previous level copy is gone and the new one is built.
class WatchedHost : public GameHost {
public:
    struct RunStart {
        std::string level;  // the template
        int objects;        // live objects, bullets left out (the pool may keep more idle ones)
        int bulletsFlying;  // bullets taken from the pool and not yet given back
    };

    explicit WatchedHost(GameApp& app) : app_(app) {}

    void RunFrame(const pf::InputState& input) override {
        app_.RunFrame(input);
        const GamePhase phase = GameManager::I ? GameManager::I->currentGamePhase : GamePhase::Menu;
        if (phase != phase_) {
            if (phase == GamePhase::Game) framesInRun_ = 0;
            if (phase == GamePhase::End) ++ends_;
            phase_ = phase;
        }
        if (phase == GamePhase::Game && ++framesInRun_ == kCountAfterFrames) {
            const json d = app_.Dump();
            runs_.push_back({d["level"]["template"].get<std::string>(),
                             d["objects"].get<int>() - d["bullets"]["active"].get<int>() - d["bullets"]["idle"].get<int>(),
                             d["bullets"]["active"].get<int>()});
        }
    }
    pf::Scene& scene() override { return app_.scene(); }
    json Dump() override { return app_.Dump(); }
    bool Screenshot(const std::string& path, std::string& error) override { return app_.Screenshot(path, error); }
    int screenWidth() const override { return app_.screenWidth(); }
    int screenHeight() const override { return app_.screenHeight(); }

    int ends() const { return ends_; }
    const std::vector<RunStart>& runs() const { return runs_; }

private:
    static constexpr int kCountAfterFrames = 10;
    GameApp& app_;
    GamePhase phase_ = GamePhase::Menu;
    int framesInRun_ = 0;
    int ends_ = 0;
    std::vector<RunStart> runs_;
};

std::vector<json> ReadSdkLog(const fs::path& file) {
    std::vector<json> events;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) events.push_back(json::parse(line));
    return events;
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test_support::ScratchDir("e2e");
        content_ = LoadGameContent(DefaultContentDir());
        log_.SetEchoToStderr(false);
    }
    void TearDown() override { fs::remove_all(dir_); }

    Options OptionsFor(const std::string& folder) const {
        Options o;
        o.headless = true;
        o.dataDir = (dir_ / folder).string();
        return o;
    }

    fs::path dir_;
    GameContent content_;
    pf::Log log_;
};

TEST_F(EndToEnd, ALongGameStaysConsistentAtEverySave) {
    const int levels = LevelsToPlay(content_.levels.size());
    SaveWatch watch;
    GameApp app(OptionsFor("game"), content_, log_, nullptr, watch.Ops(), SaveWatch::Writer());
    WatchedHost host(app);
    AutoPlayer player(host);
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(player.Play(levels, out, error)) << error << "\n" << out.str();

    // Every level reached its end, one printed line each.
    EXPECT_EQ(host.ends(), levels);
    ASSERT_EQ(player.reports().size(), static_cast<std::size_t>(levels));
    for (int i = 0; i < levels; ++i) EXPECT_EQ(player.reports()[i].level, i + 1);
    std::istringstream lines(out.str());
    int printed = 0;
    for (std::string line; std::getline(lines, line);) printed += line.rfind("level ", 0) == 0;
    EXPECT_EQ(printed, levels);
    EXPECT_EQ(SaveLoad::I->playerProgress.curentLevel, levels - 1);

    EXPECT_TRUE(watch.faults().empty()) << watch.Faults();
    EXPECT_GT(watch.saves(), levels);

    // The level copies leave nothing behind (no money, pieces or bullets): each visit of a
    // template starts with as many objects in the scene as its first visit did.
    ASSERT_EQ(host.runs().size(), static_cast<std::size_t>(levels));
    std::map<std::string, int> first;
    for (std::size_t i = 0; i < host.runs().size(); ++i) {
        const auto& run = host.runs()[i];
        // The end screen and the armory outlast any bullet's flight: every bullet of the
        // last run is back in the pool.
        EXPECT_EQ(run.bulletsFlying, 0) << "level " << i + 1;
        auto [it, inserted] = first.emplace(run.level, run.objects);
        if (!inserted) {
            EXPECT_EQ(run.objects, it->second) << "level " << i + 1 << " (" << run.level << ")";
        }
    }

    // One start per level and one completion per Next Level, with the numbers as stored.
    std::vector<json> events = ReadSdkLog(dir_ / "game" / "sdk-events.jsonl");
    std::vector<json> expected{{{"event", "initialize"}}};
    for (int i = 0; i < levels; ++i) {
        if (i > 0) expected.push_back({{"event", "level_completed"}, {"level", i}});
        expected.push_back({{"event", "level_started"}, {"level", i}});
    }
    EXPECT_EQ(events, expected);
}

TEST_F(EndToEnd, ASecondLaunchGoesOnFromTheSave) {
    PlayerProgress left;
    {
        GameApp app(OptionsFor("game"), content_, log_, nullptr);
        AutoPlayer player(app);
        std::ostringstream out;
        std::string error;
        ASSERT_TRUE(player.Play(2, out, error)) << error;
        left = SaveLoad::I->playerProgress;
    }
    SaveWatch watch;
    GameApp app(OptionsFor("game"), content_, log_, nullptr, watch.Ops(), SaveWatch::Writer());
    for (int i = 0; i < 5 && !SaveLoad::I; ++i) app.RunFrame(pf::InputState{});
    ASSERT_NE(SaveLoad::I, nullptr);
    EXPECT_EQ(ProgressToJson(SaveLoad::I->playerProgress), ProgressToJson(left));

    AutoPlayer player(app);
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(player.Play(2, out, error)) << error;
    // The game was left on the second level's end screen: it starts that level again.
    ASSERT_EQ(player.reports().size(), 2u);
    EXPECT_EQ(player.reports()[0].level, 2);
    EXPECT_EQ(player.reports()[1].level, 3);
    EXPECT_TRUE(watch.faults().empty()) << watch.Faults();

    std::vector<json> events = ReadSdkLog(dir_ / "game" / "sdk-events.jsonl");
    ASSERT_GE(events.size(), 4u);
    std::vector<json> second(events.begin() + 4, events.end());  // after the first launch's four
    std::vector<json> expected{{{"event", "initialize"}},
                               {{"event", "level_started"}, {"level", 1}},
                               {{"event", "level_completed"}, {"level", 2}},
                               {{"event", "level_started"}, {"level", 2}}};
    EXPECT_EQ(second, expected);
}

// A save whose better gun cannot be browsed to (gun 1 between them not owned): the inventory
// opens, EQUIP stays off on the gun the player came with, and the built-in player leaves by
// BACK instead of waiting on it for ever.
TEST_F(EndToEnd, TheBuiltInPlayerLeavesAnInventoryWithNothingToEquip) {
    PlayerProgress p = test_support::PastTheTutorials();
    p.isGunBoughtList = {true, false, true};
    p.activeGunIndex = 0;
    fs::create_directories(dir_ / "gaps");
    std::ofstream(dir_ / "gaps" / "store.json") << json{{"PlayerSave", ProgressToJson(p)}}.dump();
    GameApp app(OptionsFor("gaps"), content_, log_, nullptr);
    AutoPlayer player(app);
    std::ostringstream out;
    std::string error;
    ASSERT_TRUE(player.Play(1, out, error)) << error;
    EXPECT_EQ(player.reports().size(), 1u);
    EXPECT_EQ(SaveLoad::I->playerProgress.activeGunIndex, 0);
}

// Every level can be finished by a player who never steers, and steering pays.
TEST_F(EndToEnd, EveryLevelEndsWithoutSteeringAndSteeringEarnsMore) {
    auto play = [&](const std::string& folder, bool steer, int levels) {
        GameApp app(OptionsFor(folder), content_, log_, nullptr);
        AutoPlayer player(app);
        player.SetSteering(steer);
        std::ostringstream out;
        std::string error;
        EXPECT_TRUE(player.Play(levels, out, error)) << (steer ? "steering: " : "not steering: ") << error;
        return player.reports();
    };
    const int levels = static_cast<int>(content_.levels.size());
    const auto still = play("still", false, levels);
    EXPECT_EQ(still.size(), static_cast<std::size_t>(levels));

    // The same first levels from the same start, steered.
    const int compared = std::min(3, levels);
    const auto steered = play("steered", true, compared);
    ASSERT_EQ(steered.size(), static_cast<std::size_t>(compared));
    ASSERT_GE(still.size(), static_cast<std::size_t>(compared));
    int stillGold = 0, steeredGold = 0;
    for (int i = 0; i < compared; ++i) {
        stillGold += still[i].runGold;
        steeredGold += steered[i].runGold;
    }
    EXPECT_GT(steeredGold, stillGold * 5 / 4);
}


// The early economy: the first run pays for a case at the second visit even when the runner
// never steers, and for two when it steers. (The first visit spends its 50 gold on the
// lesson's case, so the second visit starts with what the run paid.)
TEST_F(EndToEnd, TheFirstRunPaysForTheSecondVisitsCases) {
    for (bool steer : {false, true}) {
        SCOPED_TRACE(steer ? "steered" : "not steered");
        GameApp app(OptionsFor(steer ? "steered" : "still"), content_, log_, nullptr);
        AutoPlayer player(app);
        player.SetSteering(steer);
        std::ostringstream out;
        std::string error;
        ASSERT_TRUE(player.Play(1, out, error)) << error;
        ASSERT_EQ(player.reports().size(), 1u);
        const PlayerProgress& record = SaveLoad::I->playerProgress;
        ASSERT_EQ(record.mergeItemCost, 55) << "one case bought on the first visit";
        const int cases = steer ? 2 : 1;
        int need = 0;
        for (int i = 0, price = record.mergeItemCost; i < cases; ++i, price += 5) need += price;
        EXPECT_GE(player.reports()[0].runGold, need) << cases << " case(s) on the second visit\n" << out.str();
    }
}

}  // namespace
