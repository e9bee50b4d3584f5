// The level marks of the merge and inventory screens: rows of marks switched on in list
// order and the "Lv." label with the total.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "gun/Gun.h"
#include "armory/GunManager.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "screens/GunLevelMarks.h"
#include "screens/Ui_Inventory.h"
#include "screens/Ui_Merge.h"
#include "GameSceneFixture.h"

namespace {

using Counts = std::array<int, 4>;  // sight, magazine, suppressor, grip

// One screen's marks: four rows of five plain objects and a label.
struct MarkObjects {
    // Same row order as Counts. The pointers refer to objects created in the scene, so they are
    // usable only while that scene lives.
    std::array<std::vector<pf::GameObject*>, 4> rows;
    pf::UiText* label = nullptr;

    // Names carry row and then index, so Mark23 is mark 3 of row 2. Marks start switched off,
    // which lets a test tell a mark that was switched on from one never touched.
    void Make(pf::Scene& scene, pf::GameObject& screen) {
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (int i = 0; i < 5; ++i)
            {
                pf::GameObject& mark = scene.CreateObject("Mark" + std::to_string(r) + std::to_string(i), &screen.transform());
                mark.SetActive(false);
                rows[r].push_back(&mark);
            }
        label = &scene.CreateObject("Label", &screen.transform()).AddComponent<pf::UiText>();
    }
    // How many marks each row shows, provided they are its first ones.
    Counts Shown() const {
        Counts shown{};
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // Counts the leading run of active marks; whatever follows must be off. A row of on,
            // off, on gives 1 and records a failure for mark 2.
            int n = 0;
            while (n < static_cast<int>(rows[r].size()) && rows[r][n]->activeSelf()) ++n;
            for (std::size_t i = n; i < rows[r].size(); ++i)
                EXPECT_FALSE(rows[r][i]->activeSelf()) << "row " << r << " mark " << i << " is on after a gap";
            shown[r] = n;
        }
        return shown;
    }
};

// Both screens with their own marks, each screen hidden (scale 0) as it is at launch.
class MarksTest : public ::testing::Test {
protected:
    MarksTest() {
        // Make has to run before the rows and label are handed to a screen, since until then the
        // rows are empty and the label is null.
        scene.Build([this] {
            pf::GameObject& mergeObject = scene.CreateObject("Ui_Merge");
            merge = &mergeObject.AddComponent<Ui_Merge>();
            mergeMarks.Make(scene, mergeObject);
            merge->sightLevelUIObjects = mergeMarks.rows[0];
            merge->magazineLevelUIObjects = mergeMarks.rows[1];
            merge->supressorLevelUIObjects = mergeMarks.rows[2];
            merge->gripLevelUIObjects = mergeMarks.rows[3];
            merge->gunLevelText = mergeMarks.label;
            mergeObject.transform().SetLocalScale(pf::Vec3(0.0f));

            pf::GameObject& inventoryObject = scene.CreateObject("Ui_Inventory");
            inventory = &inventoryObject.AddComponent<Ui_Inventory>();
            inventoryMarks.Make(scene, inventoryObject);
            inventory->sightLevelUIObjects = inventoryMarks.rows[0];
            inventory->magazineLevelUIObjects = inventoryMarks.rows[1];
            inventory->supressorLevelUIObjects = inventoryMarks.rows[2];
            inventory->gripLevelUIObjects = inventoryMarks.rows[3];
            inventory->gunLevelText = inventoryMarks.label;
            inventoryObject.transform().SetLocalScale(pf::Vec3(0.0f));
        });
        // One frame passes before a test body starts, so the marks are set on a scene that is
        // already running.
        scene.Frame(test_support::kFrame);
    }

    // Both setters take sight, magazine, suppressor, grip, the order of Counts; swapping two
    // arguments here would put levels in the wrong rows.
    void ShowOnBoth(const Counts& c) {
        merge->SetGunLevelUIObjects(c[0], c[1], c[2], c[3]);
        inventory->SetGunLevelInventoryUIObjects(c[0], c[1], c[2], c[3]);
    }

    // The component and mark pointers below all point into this scene.
    pf::Scene scene;
    Ui_Merge* merge = nullptr;
    Ui_Inventory* inventory = nullptr;
    MarkObjects mergeMarks, inventoryMarks;
};

// Counts and shown differ once a count leaves 0 to 5, while the label adds up the raw counts. For
// {-3, 4, 0, 2} the rows show {0, 4, 0, 2}, yet the label is "Lv.3", not "Lv.6".
struct MarksCase {
    Counts counts;
    Counts shown;
    std::string label;
};

class MarksTable : public MarksTest, public ::testing::WithParamInterface<MarksCase> {};

TEST_P(MarksTable, BothScreensShowTheFirstMarksOfEachRowAndTheTotal) {
    const MarksCase& c = GetParam();
    // Start from a full board of marks so that every mark the counts do not ask for must be
    // switched off.
    ShowOnBoth({5, 5, 5, 5});
    ShowOnBoth(c.counts);
    // Shown also fails on a gap, so equal counts here mean the right marks are on and not just the
    // right number.
    EXPECT_EQ(mergeMarks.Shown(), c.shown);
    EXPECT_EQ(inventoryMarks.Shown(), c.shown);
    EXPECT_EQ(mergeMarks.label->text, c.label);
    EXPECT_EQ(inventoryMarks.label->text, c.label);
}

INSTANTIATE_TEST_SUITE_P(Counts, MarksTable,
                         ::testing::Values(MarksCase{{2, 0, 5, 1}, {2, 0, 5, 1}, "Lv.8"},
                                           MarksCase{{0, 0, 0, 0}, {0, 0, 0, 0}, "Lv.0"},
                                           MarksCase{{1, 1, 1, 0}, {1, 1, 1, 0}, "Lv.3"},
                                           MarksCase{{5, 5, 5, 5}, {5, 5, 5, 5}, "Lv.20"},
                                           // A count of 0 or less shows no mark.
                                           MarksCase{{-3, 4, 0, 2}, {0, 4, 0, 2}, "Lv.3"},
                                           // More than a row holds shows the whole row, never
                                           // past its end.
                                           MarksCase{{9, 0, 0, 0}, {5, 0, 0, 0}, "Lv.9"}));

// Going from 3 to 1 has to switch marks 1 and 2 off again; a setter that only switched marks on
// would still show 3.
TEST_F(MarksTest, ARowThatDropsKeepsOnlyItsFirstMarks) {
    ShowOnBoth({3, 0, 0, 0});
    ShowOnBoth({1, 0, 0, 0});
    EXPECT_TRUE(mergeMarks.rows[0][0]->activeSelf());
    EXPECT_EQ(mergeMarks.Shown(), (Counts{1, 0, 0, 0}));
    EXPECT_EQ(mergeMarks.label->text, "Lv.1");
}

TEST_F(MarksTest, EachScreenWorksOnItsOwnObjects) {
    merge->SetGunLevelUIObjects(2, 0, 4, 1);
    EXPECT_EQ(mergeMarks.Shown(), (Counts{2, 0, 4, 1}));
    EXPECT_EQ(mergeMarks.label->text, "Lv.7");
    EXPECT_EQ(inventoryMarks.Shown(), (Counts{0, 0, 0, 0}));
    // Still empty, not "Lv.0": the label is written only when the screen's own setter runs.
    EXPECT_EQ(inventoryMarks.label->text, "");
}

TEST(LevelLabel, SumsWithoutOverflow) {
    EXPECT_EQ(GunLevelMarks::LevelLabel(2, 0, 4, 1), "Lv.7");
    // The sum is 2 * 2147483647 + 1 = 4294967295, which a 32-bit signed int cannot hold, so the
    // levels must be added in a wider type.
    EXPECT_EQ(GunLevelMarks::LevelLabel(2147483647, 2147483647, 1, 0), "Lv.4294967295");
}

// The gun pushes its levels to both screens of the real game, whichever is up.
class GunLevelsOnScreensTest : public screens_test::GameSceneTest {
protected:
    // Builds object names such as "MergeSightMark0" and reads each mark's own active flag, so the
    // marks of a screen that is not up can be read too.
    Counts ShownMarks(const std::string& screen) {
        const std::array<std::string, 4> kinds{"Sight", "Magazine", "Suppressor", "Grip"};
        Counts shown{};
        for (std::size_t r = 0; r < kinds.size(); ++r)
            for (int i = 0; i < 5; ++i)
                if (ActiveSelf(screen + kinds[r] + "Mark" + std::to_string(i))) {
                    // At each active mark, shown[r] is the number already found before it, so the
                    // two agree only without a gap. With marks 0 and 2 on, i is 2 while shown[r]
                    // is 1, and the check fails.
                    EXPECT_EQ(i, shown[r]) << screen << kinds[r] << " mark " << i << " is on after a gap";
                    ++shown[r];
                }
        return shown;
    }
    void SetLevels(const Counts& c) {
        Gun& gun = *GunManager::I->currentGun;
        gun.sightLevel = c[0];
        gun.magzineLevel = c[1];
        gun.supressorLevel = c[2];
        gun.gripLevel = c[3];
        gun.SetLevelTexts();
    }
};

TEST_F(GunLevelsOnScreensTest, SetLevelTextsReachesBothScreens) {
    Launch();
    TapTitle();
    ASSERT_EQ(phase(), GamePhase::Merge);
    SetLevels({2, 0, 4, 1});
    for (const std::string screen : {"Merge", "Inventory"}) {
        EXPECT_EQ(ShownMarks(screen), (Counts{2, 0, 4, 1})) << screen;
        EXPECT_EQ(Text(screen + "GunLevelText"), "Lv.7") << screen;
    }

    // The second set differs from the first in all four rows, two up or down to new values and two
    // down to zero, so a screen that missed the update would show stale marks.
    GameManager::I->ChangeGameState(GamePhase::Inventory);
    SetLevels({1, 3, 0, 0});
    for (const std::string screen : {"Merge", "Inventory"}) {
        EXPECT_EQ(ShownMarks(screen), (Counts{1, 3, 0, 0})) << screen;
        EXPECT_EQ(Text(screen + "GunLevelText"), "Lv.4") << screen;
    }
}

TEST_F(GunLevelsOnScreensTest, TheSavedLevelsShowAtLaunch) {
    PlayerProgress p = FirstRunProgress();
    // The components are read as sight, magazine, suppressor and grip: 3 + 1 + 0 + 2 gives "Lv.6".
    // The record must be stored before Launch, which starts the scene on the store.
    p.gunLevelsList[0] = pf::Vec4(3, 1, 0, 2);
    StoreProgress(p);
    Launch();
    // No title tap and no SetLevelTexts call from the test: the launch alone has to bring the
    // saved levels to both screens.
    EXPECT_EQ(ShownMarks("Merge"), (Counts{3, 1, 0, 2}));
    EXPECT_EQ(Text("MergeGunLevelText"), "Lv.6");
    EXPECT_EQ(ShownMarks("Inventory"), (Counts{3, 1, 0, 2}));
}

}  // namespace
