/*
 * Checks the text form of the progress record and the arithmetic on its numbers. A record is
 * written with ProgressToJson and read with ProgressFromJson, which either fills a usable record
 * and lists its repairs, or refuses the text and leaves the target alone. Round trips show that
 * written text reads back without repairs, and a shared set of damaged texts goes through the same
 * path. The remaining tests cover the counter and the saturating sums and products at the 32-bit
 * limits.
 */
#include "flow/PlayerProgress.h"

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "flow/DamagedSaves.h"

namespace {

using flowtest::DamagedSave;

// Adding, removing or moving a key in the saved text means changing this list too.
const std::vector<std::string> kKeysInOrder = {
    "curentLevel",      "gold",           "activeGunIndex",      "gunPartCount",      "mergeItemCost",
    "buyGunCost",       "currentGunIncreaseValues", "gunLevelsList", "isGunBoughtList", "mergeItemLevels",
    "mergeItemActiveList", "isTutorialDone", "buyTutorialDone", "openCaseTutorialDone", "mergeTutorialDone",
    "battleTutorialDone", "equipTutorialDone"};

TEST(PlayerProgressTest, FirstRunTextIsOneLineWithEveryKeyInOrder) {
    const std::string text = ProgressToJson(FirstRunProgress());
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find(' '), std::string::npos);

    // ordered_json keeps the keys as they stand in the text. The plain json type sorts them, which
    // would make the order check meaningless.
    const auto parsed = nlohmann::ordered_json::parse(text);
    std::vector<std::string> keys;
    for (const auto& [key, value] : parsed.items()) keys.push_back(key);
    EXPECT_EQ(keys, kKeysInOrder);

    const auto expected = nlohmann::json::parse(R"({
        "curentLevel": 0, "gold": 50, "activeGunIndex": 0, "gunPartCount": 0,
        "mergeItemCost": 50, "buyGunCost": 400,
        "currentGunIncreaseValues": [{"x":0,"y":0},{"x":0,"y":0},{"x":0,"y":0}],
        "gunLevelsList": [{"x":0,"y":0,"z":0,"w":0},{"x":0,"y":0,"z":0,"w":0},{"x":0,"y":0,"z":0,"w":0}],
        "isGunBoughtList": [true,false,false],
        "mergeItemLevels": [0,0,0,0,0,0,0,0,0],
        "mergeItemActiveList": [false,false,false,false,false,false,false,false,false],
        "isTutorialDone": false, "buyTutorialDone": false, "openCaseTutorialDone": false,
        "mergeTutorialDone": false, "battleTutorialDone": false, "equipTutorialDone": false})");
    // Here both sides use the plain type, so values are compared whatever their order, and a
    // difference can only be a wrong, missing or extra entry.
    EXPECT_EQ(nlohmann::json::parse(text), expected);

    // Vector components keep their own key order too.
    std::vector<std::string> vecKeys;
    // Sorted keys would start with w, so this fails if the vectors are written through a sorting
    // type.
    for (const auto& [key, value] : parsed["gunLevelsList"][0].items()) vecKeys.push_back(key);
    EXPECT_EQ(vecKeys, (std::vector<std::string>{"x", "y", "z", "w"}));
}

TEST(PlayerProgressTest, EveryFieldSurvivesARoundTrip) {
    // The values differ from the first-run ones yet stay within the rules: the active gun 2 is
    // owned, for instance. A value that needed a repair would come back changed and fill the
    // problem list.
    PlayerProgress p = FirstRunProgress();
    p.curentLevel = 12;
    p.gold = 2147483000;
    p.activeGunIndex = 2;
    p.gunPartCount = 7;
    p.mergeItemCost = 95;
    p.buyGunCost = 1200;
    p.currentGunIncreaseValues[1] = pf::Vec2(0.1f, -7.25f);
    p.gunLevelsList[2] = pf::Vec4(5, 4, 1, 2);
    p.isGunBoughtList = {true, false, true};
    p.mergeItemLevels[8] = 4;
    p.mergeItemActiveList[8] = true;
    p.isTutorialDone = p.openCaseTutorialDone = p.equipTutorialDone = true;

    PlayerProgress back;
    std::vector<std::string> problems;
    ASSERT_TRUE(ProgressFromJson(ProgressToJson(p), back, &problems));
    // front() is evaluated only when the check fails, and then the list has at least one entry.
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(ProgressToJson(back), ProgressToJson(p));
    // 0.1f has no exact binary form, so the written digits must lead back to the same float.
    // Widened to a double it would print as about 0.10000000149, while 0.1 is enough.
    EXPECT_EQ(back.currentGunIncreaseValues[1], pf::Vec2(0.1f, -7.25f));
    EXPECT_TRUE(back.openCaseTutorialDone);
    EXPECT_FALSE(back.buyTutorialDone);
    // Floats are written in their shortest form, not as the digits of a widened double.
    EXPECT_NE(ProgressToJson(p).find("\"x\":0.1,"), std::string::npos);
}

TEST(PlayerProgressTest, IntegerKeysAcceptAnyJsonNumberForm) {
    PlayerProgress p;
    // Both numbers have a floating-point form in JSON although their values are whole; a reader
    // that accepted integer tokens alone would treat them as damaged.
    ASSERT_TRUE(ProgressFromJson(R"({"gold":60.0,"curentLevel":3e0})", p));
    EXPECT_EQ(p.gold, 60);
    EXPECT_EQ(p.curentLevel, 3);
}

class DamagedSaveTextTest : public testing::TestWithParam<DamagedSave> {};

TEST_P(DamagedSaveTextTest, GivesAUsableRecordOrIsRefused) {
    const DamagedSave& c = GetParam();
    PlayerProgress p;
    p.gold = -7;  // a refused text leaves the target alone
    std::vector<std::string> problems;
    const bool read = ProgressFromJson(c.text, p, &problems);
    // Stops the test on a mismatch, because the checks below differ for read and refused texts.
    ASSERT_EQ(read, c.readable);
    if (!read) {
        EXPECT_EQ(p.gold, -7);
        EXPECT_FALSE(problems.empty());
        return;
    }
    flowtest::ExpectUsable(p);
    if (c.check) c.check(p);
    // What was read is written back whole and reads again without repairs.
    PlayerProgress again;
    std::vector<std::string> second;
    ASSERT_TRUE(ProgressFromJson(ProgressToJson(p), again, &second));
    // Repairs have to settle in one pass: if a repaired record still broke a rule, each later load
    // would report it again.
    EXPECT_TRUE(second.empty());
}

INSTANTIATE_TEST_SUITE_P(Corpus, DamagedSaveTextTest, testing::ValuesIn(flowtest::DamagedSaves()),
                         flowtest::DamagedSaveName);

TEST(PlayerProgressTest, RepairsAreReported) {
    std::vector<std::string> problems;
    PlayerProgress p;
    // A true result means that the record is usable, not that the text was complete. Callers that
    // care about the difference have to look at the problem list.
    ASSERT_TRUE(ProgressFromJson(R"({"gold":"x","activeGunIndex":5})", p, &problems));
    // Both named fields, and every missing key, are reported.
    auto mentions = [&](const std::string& word) {
        for (const auto& s : problems)
            if (s.find(word) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(mentions("gold"));
    EXPECT_TRUE(mentions("activeGunIndex"));
    EXPECT_TRUE(mentions("equipTutorialDone"));
}

TEST(PlayerProgressTest, EachRepairIsNamed) {
    std::vector<std::string> problems;
    PlayerProgress p;
    // The faults depend on each other: with no gun owned, ownership of gun 0 has to be restored
    // before the active gun can fall back to it.
    ASSERT_TRUE(ProgressFromJson(R"({"mergeItemCost":0,"activeGunIndex":1,"isGunBoughtList":[false,false,false]})", p, &problems));
    auto mentions = [&](const std::string& words) {
        for (const auto& s : problems)
            if (s.find(words) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(mentions("mergeItemCost: 0 brought into 50..2147483647"));
    EXPECT_TRUE(mentions("isGunBoughtList: no gun owned"));
    EXPECT_TRUE(mentions("activeGunIndex: gun 1 is not owned; gun 0 is active instead"));
}

// The turn is the count modulo 4. INT_MAX leaves 3, so the next turn is 0, which is what a restart
// at 0 gives; restarting at 1 would skip a turn.
TEST(PlayerProgressTest, ThePartCountGoesOnFromZeroAtTheLimitKeepingTheTurn) {
    const std::vector<std::pair<std::int32_t, std::int32_t>> cases = {
        {0, 1}, {6, 7}, {INT_MAX - 1, INT_MAX}, {INT_MAX, 0}, {-5, 0}};
    for (const auto& [count, next] : cases) {
        EXPECT_EQ(NextPartCount(count), next) << count;
        // A negative count restarts at 0 and has no turn to carry on; % would give a negative
        // remainder for it, such as -1 for -5.
        if (count >= 0) {
            EXPECT_EQ(NextPartCount(count) % 4, (count % 4 + 1) % 4) << count;
        }
    }
}

struct SatCase {
    std::int32_t a, b, sum, product;
};

TEST(PlayerProgressTest, SaturatingArithmeticStopsAtTheLimits) {
    // INT_MIN times -1 would be 2147483648, one above the largest value, so it stops at INT_MAX.
    // 2^20 times 2^20 is 2^40 and stops there too, while the sum of the same pair, 2097152, fits.
    const std::vector<SatCase> cases = {
        {50, 10, 60, 500},
        {INT_MAX, 1, INT_MAX, INT_MAX},
        {INT_MAX - 5, 10, INT_MAX, INT_MAX},
        {INT_MIN, -1, INT_MIN, INT_MAX},
        {-10, 3, -7, -30},
        {400, 2, 402, 800},
        {1 << 20, 1 << 20, 1 << 21, INT_MAX},
        {-(1 << 20), 1 << 20, 0, INT_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(SaturatingMul(c.a, c.b), c.product) << c.a << " * " << c.b;
    }
}

}  // namespace
