/*
 * Follows the progress record between the store and the running game. At start-up SaveLoad reads
 * the stored text; a missing or unreadable one gives the first-run record, which is saved, while a
 * repaired one is used without saving. Damaged text is copied under a key of its own, up to a
 * fixed number of copies. Most tests act out launches by building one scene after another on the
 * same services, so the store is what links them. Others use a real file, or a disk that refuses
 * writes.
 */
#include "flow/SaveLoad.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>

#include "flow/DamagedSaves.h"
#include "flow/FlowTestScene.h"
#include "platform/Ui.h"

namespace {

using flowtest::FlowScene;
using flowtest::Services;

// Compares whole entries, unlike the log checks, which look for a piece of a line.
int Count(const std::vector<std::string>& events, const std::string& e) {
    return static_cast<int>(std::count(events.begin(), events.end(), e));
}

TEST(SaveLoadTest, FirstLaunchStoresTheFirstRunRecordAndTheSecondLoadsIt) {
    Services services;
    std::string firstText;
    {
        // The scope ends the first launch before the second begins, so the record can reach the
        // second scene only through the store.
        FlowScene first(services);
        first.Build();
        EXPECT_EQ(Count(services.events, "save"), 1);
        firstText = first.stored();
        EXPECT_EQ(firstText, ProgressToJson(FirstRunProgress()));
        EXPECT_EQ(first.record().gold, 50);
        EXPECT_EQ(first.record().mergeItemCost, 50);
        EXPECT_EQ(first.record().buyGunCost, 400);
        EXPECT_EQ(first.record().isGunBoughtList, (std::vector<bool>{true, false, false}));
        EXPECT_EQ(first.record().mergeItemActiveList, std::vector<bool>(9, false));
    }
    services.events.clear();
    FlowScene second(services);
    second.Build();
    EXPECT_EQ(ProgressToJson(second.record()), firstText);
    EXPECT_EQ(Count(services.events, "save"), 0) << "loading saves nothing";
    // Start-up on an intact record also leaves the log without any line from the save code.
    EXPECT_EQ(services.LogCount("save:"), 0);
}

TEST(SaveLoadTest, TheRecordSurvivesARealStoreFile) {
    const std::string path = flowtest::FreshStorePath();
    pf::Log log;
    log.SetEchoToStderr(false);
    {
        pf::KeyValueStore store(path, &log);
        // The scene holds nothing but a SaveLoad here, so the middle service can stay null.
        pf::Scene scene(pf::Services{&store, nullptr, &log});
        SaveLoad* save = nullptr;
        scene.Build([&] { save = &scene.CreateObject("SaveLoad").AddComponent<SaveLoad>(); });
        save->playerProgress.curentLevel = 6;
        save->playerProgress.mergeItemLevels[4] = 3;
        save->SaveToJson();
    }
    // A new store on the same path, opened after the first one is gone, so the values below can
    // come only from the file.
    pf::KeyValueStore reopened(path, &log);
    pf::Scene scene(pf::Services{&reopened, nullptr, &log});
    SaveLoad* save = nullptr;
    scene.Build([&] { save = &scene.CreateObject("SaveLoad").AddComponent<SaveLoad>(); });
    EXPECT_EQ(save->playerProgress.curentLevel, 6);
    EXPECT_EQ(save->playerProgress.mergeItemLevels[4], 3);
    // Removes the whole parent directory, so FreshStorePath has to hand out a path in a directory
    // of its own.
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

TEST(SaveLoadTest, AStoredRecordReplacesTheConfiguredOne) {
    Services services;
    PlayerProgress stored = FirstRunProgress();
    stored.gold = 321;
    services.store.Set("PlayerSave", ProgressToJson(stored));
    FlowScene world(services);
    // Builds the scene directly, not through the helper, to set values on the component before it
    // loads. They must lose against the stored text, and the list of two entries must give way to
    // the full nine.
    world.scene.Build([&] {
        world.saveLoad = &world.scene.CreateObject("SaveLoad").AddComponent<SaveLoad>();
        world.saveLoad->playerProgress.gold = 999;
        world.saveLoad->playerProgress.mergeItemLevels = {1, 2};
    });
    EXPECT_EQ(world.record().gold, 321);
    EXPECT_EQ(world.record().mergeItemLevels.size(), 9u);
}

TEST(SaveLoadTest, SpaceKeySavesTheWholeRecord) {
    Services services;
    FlowScene world(services);
    world.Build();
    services.events.clear();
    world.record().gunPartCount = 3;  // changed without a save
    // A frame without the key shows that a changed record is not saved on its own.
    world.Frame();
    EXPECT_EQ(Count(services.events, "save"), 0);
    pf::InputState in;
    in.keysDown.insert("space");
    world.scene.SetInput(in);
    world.Frame();
    // The key is down for one frame and released for the next. Counting after both shows that one
    // press gives one save.
    world.scene.SetInput(pf::InputState{});
    world.Frame();
    EXPECT_EQ(Count(services.events, "save"), 1);
    EXPECT_NE(world.stored().find("\"gunPartCount\":3"), std::string::npos);
}

TEST(SaveLoadTest, UnreadableTextIsKeptAsideAndAFirstRunRecordSaved) {
    Services services;
    // Cut off before the closing brace. The values 7 and 12 are still legible, but the text as a
    // whole is refused and the level is not rescued from it.
    const std::string damaged = "{\"curentLevel\":7,\"gold\":12";
    services.store.Set("PlayerSave", damaged);
    FlowScene world(services);
    world.Build();
    EXPECT_EQ(world.stored(), ProgressToJson(FirstRunProgress()));
    EXPECT_EQ(services.store.Get("PlayerSave.damaged"), damaged);
    // With separate writes, an interruption between them could leave the first-run record in place
    // and the damaged text lost.
    EXPECT_EQ(Count(services.events, "save"), 1) << "the first-run record and the copy are written together";
    EXPECT_EQ(services.LogCount("PlayerSave.damaged"), 1);
}

TEST(SaveLoadTest, RepairedTextIsKeptAsideWithoutSavingAtLoad) {
    Services services;
    // Well-formed, but most keys are missing and gun 9 does not exist. 9 is first brought into
    // range as 2, and since gun 2 is not owned, the active gun becomes 0.
    const std::string odd = "{\"curentLevel\":7,\"gold\":12,\"activeGunIndex\":9}";
    services.store.Set("PlayerSave", odd);
    FlowScene world(services);
    world.Build();
    EXPECT_EQ(world.record().curentLevel, 7);
    EXPECT_EQ(world.record().gold, 12);
    EXPECT_EQ(world.record().activeGunIndex, 0) << "gun 2 is in range but not owned";
    EXPECT_EQ(world.stored(), odd) << "nothing is saved at load";
    EXPECT_EQ(services.store.Get("PlayerSave.damaged"), odd);
    EXPECT_EQ(services.LogCount("repaired"), 1);
    // The stored text stays as it was until a regular save such as this one replaces it with the
    // repaired record.
    world.saveLoad->SaveToJson();
    EXPECT_EQ(world.stored(), ProgressToJson(world.record()));
}

// Damaged texts found one launch after another are all kept, numbered from the first
// name on; past the bound the oldest go, each with a log line. The same text is kept once.
TEST(SaveLoadTest, EveryDamagedTextIsKeptAndTheOldestGoFirst) {
    Services services;
    // Two launches beyond the bound, so exactly two texts have to go: the first, under the plain
    // name, and the second, under the name ending in -2.
    const int launches = SaveLoad::kDamagedTextsKept + 2;
    // The number makes each text different, and the missing brace makes each unreadable. Equal
    // texts would be kept once and never reach the bound.
    auto damaged = [](int i) { return "{\"gold\":" + std::to_string(i); };
    for (int i = 1; i <= launches; ++i) {
        services.store.Set("PlayerSave", damaged(i));
        FlowScene world(services);
        world.Build();
        EXPECT_EQ(world.stored(), ProgressToJson(FirstRunProgress()));
    }
    std::vector<std::string> keys;
    for (const auto& [key, value] : services.store.values())
        if (key != "PlayerSave") keys.push_back(key);
    std::vector<std::string> expected;
    for (int i = launches - SaveLoad::kDamagedTextsKept + 1; i <= launches; ++i)
        expected.push_back("PlayerSave.damaged-" + std::to_string(i));
    // Names are compared as text, where -10 comes before -3, so the list built in numeric order
    // has to be sorted first.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected);
    for (int i = launches - SaveLoad::kDamagedTextsKept + 1; i <= launches; ++i)
        EXPECT_EQ(services.store.Get("PlayerSave.damaged-" + std::to_string(i)), damaged(i));
    // The space after the name matters: without it, the plain name would also match the lines for
    // the numbered ones.
    EXPECT_EQ(services.LogCount("dropped the oldest damaged text, PlayerSave.damaged "), 1);
    EXPECT_EQ(services.LogCount("dropped the oldest damaged text, PlayerSave.damaged-2 "), 1);

    // A text that is already kept is not kept again.
    services.store.Set("PlayerSave", damaged(launches));
    FlowScene again(services);
    again.Build();
    // The one extra entry is PlayerSave itself.
    EXPECT_EQ(services.store.values().size(), static_cast<std::size_t>(SaveLoad::kDamagedTextsKept) + 1);
    EXPECT_EQ(services.LogCount("already kept under PlayerSave.damaged-" + std::to_string(launches)), 1);
}

// A store whose disk refuses every write until told otherwise.
struct FailingDisk {
    bool failing = true;
    // The functions hold a pointer to this object and read failing on each call, so a test can
    // repair the disk midway. The object must outlive the store that uses them.
    pf::StoreFileOps Ops() {
        return pf::StoreFileOps{
            [this](const std::string&, const std::string&) {
                // The reason for a failed write travels in errno; the notice turns it into "the
                // disk is full".
                errno = ENOSPC;
                return !failing;
            },
            [](const std::string&) { return true; },
            [](const std::string&, const std::string&) { return true; },
            [](const std::string&) { return true; },
        };
    }
};

TEST(SaveLoadTest, ANoticeShowsWhileSavesFailAndTheGameGoesOn) {
    pf::Log log;
    log.SetEchoToStderr(false);
    // Declared before the store, so it is destroyed after it.
    FailingDisk disk;
    pf::KeyValueStore store(flowtest::FreshStorePath(), &log, disk.Ops());
    pf::Scene scene(pf::Services{&store, nullptr, &log});
    SaveLoad* save = nullptr;
    pf::GameObject* notice = nullptr;
    pf::UiText* text = nullptr;
    scene.Build([&] {
        notice = &scene.CreateObject("SaveNotice");
        text = &scene.CreateObject("SaveNoticeText", &notice->transform()).AddComponent<pf::UiText>();
        // Starts hidden, so its being active later can only come from a failed save.
        notice->SetActive(false);
        save = &scene.CreateObject("SaveLoad").AddComponent<SaveLoad>();
        save->saveNotice = notice;
        save->saveNoticeText = text;
    });
    scene.Frame(flowtest::kDt);
    EXPECT_TRUE(notice->activeSelf()) << "the first-run save failed";
    EXPECT_EQ(text->text, "Progress can't be saved:\nthe disk is full");
    // Without this retry, a player who changes nothing more would keep the notice, and the unsaved
    // record, even after the disk recovers.
    EXPECT_TRUE(save->SaveIfChanged()) << "an unchanged record is saved again while saves fail";

    disk.failing = false;
    save->playerProgress.gold = 90;
    save->SaveToJson();
    scene.Frame(flowtest::kDt);
    EXPECT_FALSE(notice->activeSelf());
    EXPECT_FALSE(save->SaveIfChanged());
    // The start-up save and the retry each failed, and the save after the disk recovered did not
    // count.
    EXPECT_EQ(store.health().errors, 2u);
    int lines = 0;
    // rfind with position 0 matches only at the start of a line, and the result adds 1 or 0. Two
    // errors still give one failure line, so repeated failures don't flood the log.
    for (const auto& line : log.recent()) lines += line.rfind("store:", 0) == 0;
    EXPECT_EQ(lines, 2) << "one when it starts failing, one when it works again";
}

// Each damaged text, through the real components: the game comes up in Menu on a usable
// record, shows its gold, and the first tap starts the stored level.
class DamagedSaveSceneTest : public testing::TestWithParam<flowtest::DamagedSave> {};

TEST_P(DamagedSaveSceneTest, TheGameComesUpInMenuAndPlays) {
    const auto& c = GetParam();
    Services services;
    services.store.Set("PlayerSave", c.text);
    FlowScene world(services);
    world.Build();
    EXPECT_EQ(world.gameManager->currentGamePhase, GamePhase::Menu);
    flowtest::ExpectUsable(world.record());
    if (c.check) c.check(world.record());
    // Holds for readable texts too, since a repair is enough to keep the original. A text that
    // needs no repair therefore doesn't belong in this set.
    EXPECT_EQ(services.store.Has("PlayerSave.damaged"), true);
    // The counter holds the gold as a 32-bit float, exact up to 2^24.
    EXPECT_EQ(std::stod(world.ui->goldText->text), static_cast<double>(static_cast<float>(world.record().gold)));
    if (!c.readable) {
        EXPECT_EQ(world.stored(), ProgressToJson(FirstRunProgress()));
    }

    services.events.clear();
    world.Tap();
    EXPECT_EQ(world.gameManager->currentGamePhase, GamePhase::Merge);
    // The list is emptied just before the tap, so this also shows that the first tap saves
    // nothing, even on a repaired record.
    EXPECT_EQ(services.events, (std::vector<std::string>{"started " + std::to_string(world.record().curentLevel)}));
    world.saveLoad->SaveToJson();
    PlayerProgress back;
    std::vector<std::string> problems;
    // Closes the circle: after one save the stored text reads without a single repair, so the
    // damage does not come back at the next launch.
    ASSERT_TRUE(ProgressFromJson(world.stored(), back, &problems));
    EXPECT_TRUE(problems.empty());
}

// The same texts also run through the parser alone in the progress tests, so a new entry has to
// hold in both places.
INSTANTIATE_TEST_SUITE_P(Corpus, DamagedSaveSceneTest, testing::ValuesIn(flowtest::DamagedSaves()),
                         flowtest::DamagedSaveName);

}  // namespace
