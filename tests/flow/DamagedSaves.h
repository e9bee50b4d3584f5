/*
 * Supplies a table of save texts, each marked as readable or not and often paired with a check on
 * the record that loading gives. Unreadable cases fail as a whole, while readable ones are
 * repaired field by field through defaults, clamping and resizing. ExpectUsable states the rules
 * that any loaded record must meet, whatever its text was. The naming helpers at the end fit the
 * table to gtest's parameterised tests.
 */
#pragma once
// Stored texts that a broken disk, an older build or a hand edit could leave under
// "PlayerSave", with what loading them must give.

#include <climits>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flow/PlayerProgress.h"

namespace flowtest {

// An empty check means there are no exact values to compare, as in the unreadable cases and
// DuplicateKeys, which leaves open which duplicate wins. Test it before calling, because calling
// an empty std::function throws.
struct DamagedSave {
    std::string name;
    std::string text;
    bool readable;  // false: the text is set aside and a first-run record is built
    std::function<void(const PlayerProgress&)> check = {};
};

// Depth 2 with "[" and "]" gives "[[]]". Objects need an inner value to be valid JSON: depth 2
// with {"a": and 0 gives {"a":{"a":0}}.
inline std::string Nested(int depth, const std::string& open, const std::string& close, const std::string& inner = "") {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

// Every record the game may run on: the list sizes its code indexes by, and values inside
// the ranges they are used in.
inline void ExpectUsable(const PlayerProgress& p) {
    // The size checks are fatal because the code below indexes these lists. A fatal failure
    // returns from this function only; the caller carries on.
    ASSERT_EQ(p.currentGunIncreaseValues.size(), 3u);
    ASSERT_EQ(p.gunLevelsList.size(), 3u);
    ASSERT_EQ(p.isGunBoughtList.size(), 3u);
    ASSERT_EQ(p.mergeItemLevels.size(), 9u);
    ASSERT_EQ(p.mergeItemActiveList.size(), 9u);
    EXPECT_GE(p.curentLevel, 0);
    EXPECT_GE(p.gold, 0);
    EXPECT_GE(p.activeGunIndex, 0);
    EXPECT_LE(p.activeGunIndex, 2);
    EXPECT_GE(p.gunPartCount, 0);
    // Prices have a floor at their first-run value, not at zero.
    EXPECT_GE(p.mergeItemCost, kFirstCaseCost);
    EXPECT_GE(p.buyGunCost, kFirstGunCost);
    EXPECT_TRUE(p.isGunBoughtList[static_cast<std::size_t>(p.activeGunIndex)]) << "the active gun is owned";
    // Each gun has four levels, one per vector component, held as floats from 0 to 5.
    for (const auto& v : p.gunLevelsList)
        for (int c = 0; c < 4; ++c) {
            EXPECT_GE(v[c], 0.0f);
            EXPECT_LE(v[c], 5.0f);
        }
    // Case levels are whole numbers from 0 to 4, which makes five levels.
    for (int level : p.mergeItemLevels) {
        EXPECT_GE(level, 0);
        EXPECT_LE(level, 4);
    }
}

// Builds the whole table anew on each call, including several very large texts.
inline std::vector<DamagedSave> DamagedSaves() {
    const std::string firstRun = ProgressToJson(FirstRunProgress());
    // Comparing the serialised forms covers every field that is written out, without listing them.
    // The lambda captures nothing, so it can safely outlive this function inside the returned
    // cases.
    auto firstRunValues = [](const PlayerProgress& p) {
        EXPECT_EQ(ProgressToJson(p), ProgressToJson(FirstRunProgress()));
    };
    // To count as readable, the whole text must parse and be an object at the top: valid JSON such
    // as null, 42 or [1,2,3] is refused, and so is a first-run text short of its last byte.
    return {
        {"Empty", "", false},
        {"Whitespace", "  \n\t ", false},
        {"Null", "null", false},
        {"Number", "42", false},
        {"String", "\"PlayerSave\"", false},
        {"Array", "[1,2,3]", false},
        {"OpenBrace", "{", false},
        {"TruncatedHalf", firstRun.substr(0, firstRun.size() / 2), false},
        {"TruncatedLastByte", firstRun.substr(0, firstRun.size() - 1), false},
        {"TrailingGarbage", firstRun + "xyz", false},
        {"InvalidUtf8", "{\"gold\":\"\xff\xfe\"}", false},
        {"DeepArrayAtTop", Nested(100000, "[", "]"), false},
        {"EmptyObject", "{}", true, firstRunValues},
        {"AllNulls",
         "{\"curentLevel\":null,\"gold\":null,\"activeGunIndex\":null,\"gunLevelsList\":null,"
         "\"mergeItemLevels\":null,\"isTutorialDone\":null}",
         true, firstRunValues},
        {"WrongTypes",
         "{\"curentLevel\":true,\"gold\":\"lots\",\"activeGunIndex\":[1],\"mergeItemCost\":{},"
         "\"gunLevelsList\":7,\"isGunBoughtList\":\"yes\",\"buyTutorialDone\":1}",
         true, firstRunValues},
        {"UnknownKeysIgnored", "{\"gold\":70,\"version\":9,\"extra\":{\"a\":[1,2]}}", true,
         [](const PlayerProgress& p) {
             EXPECT_EQ(p.gold, 70);
             // The text has no price, so the first-run 50 is filled in.
             EXPECT_EQ(p.mergeItemCost, 50);
         }},
        {"HugeNumbers",
         "{\"gold\":1e30,\"curentLevel\":99999999999,\"mergeItemCost\":18446744073709551615,"
         "\"buyGunCost\":2147483648,\"gunPartCount\":-1e300}",
         true,
         [](const PlayerProgress& p) {
             // Numbers too large for 32 bits saturate and do not wrap. 2147483648, just one above
             // INT_MAX, would turn negative if it were simply narrowed.
             EXPECT_EQ(p.gold, INT_MAX);
             EXPECT_EQ(p.curentLevel, INT_MAX);
             EXPECT_EQ(p.mergeItemCost, INT_MAX);
             EXPECT_EQ(p.buyGunCost, INT_MAX);
             // A huge negative number ends at the count's lower bound, 0.
             EXPECT_EQ(p.gunPartCount, 0);
         }},
        {"NumberBeyondDouble", "{\"gold\":1e400}", false},
        {"NegativeValues",
         "{\"curentLevel\":-5,\"gold\":-100,\"activeGunIndex\":-1,\"gunPartCount\":-3,"
         "\"mergeItemCost\":-2147483648,\"buyGunCost\":-1e20}",
         true,
         [](const PlayerProgress& p) {
             // Counts and the gun index rise to 0, while the two prices below rise to their
             // first-run values.
             EXPECT_EQ(p.curentLevel, 0);
             EXPECT_EQ(p.gold, 0);
             EXPECT_EQ(p.activeGunIndex, 0);
             EXPECT_EQ(p.gunPartCount, 0);
             EXPECT_EQ(p.mergeItemCost, kFirstCaseCost);
             EXPECT_EQ(p.buyGunCost, kFirstGunCost);
         }},
        {"PricesZeroAndBelow", "{\"mergeItemCost\":0,\"buyGunCost\":-400}", true,
         [](const PlayerProgress& p) {
             // A price of 0 is lifted too, so nothing becomes free.
             EXPECT_EQ(p.mergeItemCost, 50);
             EXPECT_EQ(p.buyGunCost, 400);
         }},
        {"PricesBelowTheFirstRun", "{\"mergeItemCost\":49,\"buyGunCost\":1}", true,
         [](const PlayerProgress& p) {
             // 49 is just under the floor of 50, which pins the boundary.
             EXPECT_EQ(p.mergeItemCost, 50);
             EXPECT_EQ(p.buyGunCost, 400);
         }},
        {"CountsAtTheLimitAreCarried",
         "{\"gunPartCount\":2147483647,\"curentLevel\":2147483647,\"gold\":2147483647,\"mergeItemCost\":2147483647}",
         true,
         [](const PlayerProgress& p) {
             // INT_MAX itself is a legal value and is kept, so code that later adds to these
             // fields can meet it.
             EXPECT_EQ(p.gunPartCount, INT_MAX);
             EXPECT_EQ(p.curentLevel, INT_MAX);
             EXPECT_EQ(p.gold, INT_MAX);
             EXPECT_EQ(p.mergeItemCost, INT_MAX);
         }},
        {"ActiveGunNeverBought", "{\"activeGunIndex\":2,\"isGunBoughtList\":[true,true,false]}", true,
         [](const PlayerProgress& p) {
             // Gun 2 is not owned. Gun 1 is one step away and gun 0 is two, so 1 is chosen; the
             // ownership list itself stays as stored.
             EXPECT_EQ(p.activeGunIndex, 1) << "the nearest owned gun";
             EXPECT_EQ(p.isGunBoughtList, (std::vector<bool>{true, true, false}));
         }},
        {"ActiveGunNeverBoughtAtTheStart", "{\"activeGunIndex\":0,\"isGunBoughtList\":[false,false,true]}", true,
         [](const PlayerProgress& p) { EXPECT_EQ(p.activeGunIndex, 2); }},
        {"NoGunBought", "{\"activeGunIndex\":2,\"isGunBoughtList\":[false,false,false]}", true,
         [](const PlayerProgress& p) {
             // With no gun owned there is nothing to fall back to, so gun 0 is granted and made
             // active, which keeps the rule that the active gun is owned.
             EXPECT_EQ(p.isGunBoughtList, (std::vector<bool>{true, false, false}));
             EXPECT_EQ(p.activeGunIndex, 0);
         }},
        {"GunIndexTooHigh", "{\"activeGunIndex\":7,\"isGunBoughtList\":[true,true,true]}", true,
         [](const PlayerProgress& p) { EXPECT_EQ(p.activeGunIndex, 2); }},
        {"FractionsInIntegers", "{\"gold\":70.9,\"curentLevel\":2.5}", true,
         [](const PlayerProgress& p) {
             // Fractions are cut off, not rounded: 70.9 gives 70, not 71.
             EXPECT_EQ(p.gold, 70);
             EXPECT_EQ(p.curentLevel, 2);
         }},
        {"ShortLists",
         "{\"gunLevelsList\":[{\"x\":2,\"y\":1,\"z\":0,\"w\":3}],\"isGunBoughtList\":[],"
         "\"mergeItemLevels\":[3,1],\"mergeItemActiveList\":[true]}",
         true,
         [](const PlayerProgress& p) {
             // Stored entries keep their places and the list is filled up to its fixed size: [3,1]
             // becomes 3, 1 and seven zeros. An empty ownership list still yields gun 0 as owned.
             EXPECT_EQ(p.gunLevelsList[0], pf::Vec4(2, 1, 0, 3));
             EXPECT_EQ(p.gunLevelsList[2], pf::Vec4(0.0f));
             EXPECT_EQ(p.isGunBoughtList, (std::vector<bool>{true, false, false}));
             EXPECT_EQ(p.mergeItemLevels, (std::vector<std::int32_t>{3, 1, 0, 0, 0, 0, 0, 0, 0}));
             EXPECT_TRUE(p.mergeItemActiveList[0]);
             EXPECT_FALSE(p.mergeItemActiveList[1]);
         }},
        {"LongLists",
         "{\"mergeItemLevels\":[1,1,1,1,1,1,1,1,1,4,4,4,4],\"isGunBoughtList\":[true,true,true,true,true]}", true,
         [](const PlayerProgress& p) {
             // Thirteen levels are cut to the first nine, so the trailing 4s vanish.
             EXPECT_EQ(p.mergeItemLevels, std::vector<std::int32_t>(9, 1));
             EXPECT_EQ(p.isGunBoughtList, std::vector<bool>(3, true));
         }},
        {"LevelsOutOfRange",
         "{\"gunLevelsList\":[{\"x\":9,\"y\":-2,\"z\":5,\"w\":2.5}],\"mergeItemLevels\":[7,-1,4,2]}", true,
         [](const PlayerProgress& p) {
             // Each component is clamped alone: 9 becomes 5 and -2 becomes 0, while 5 and the
             // fractional 2.5 are kept.
             EXPECT_EQ(p.gunLevelsList[0], pf::Vec4(5.0f, 0.0f, 5.0f, 2.5f));
             EXPECT_EQ(p.mergeItemLevels[0], 4);
             EXPECT_EQ(p.mergeItemLevels[1], 0);
             EXPECT_EQ(p.mergeItemLevels[2], 4);
             EXPECT_EQ(p.mergeItemLevels[3], 2);
         }},
        {"BadListElements",
         "{\"gunLevelsList\":[1,null,{\"x\":\"a\",\"y\":3}],\"currentGunIncreaseValues\":[{\"x\":1e39,\"y\":12.5}],"
         "\"isGunBoughtList\":[1,\"yes\",true],\"mergeItemActiveList\":[null,true]}",
         true,
         [](const PlayerProgress& p) {
             // A bad element does not shift the others: the number and the null become zero
             // vectors in place, so the object at index 2 stays there. Its text "x" gives 0 and
             // its "y" of 3 survives.
             EXPECT_EQ(p.gunLevelsList[0], pf::Vec4(0.0f));
             EXPECT_EQ(p.gunLevelsList[2], pf::Vec4(0, 3, 0, 0));
             // 1e39 fits a double but exceeds the largest float, about 3.4e38. Here it gives 0 and
             // is not clamped to a maximum as the integers are.
             EXPECT_EQ(p.currentGunIncreaseValues[0], pf::Vec2(0.0f, 12.5f));
             // The entries 1 and "yes" are not booleans and end up as true and false, the same
             // values an empty list gives for guns 0 and 1.
             EXPECT_EQ(p.isGunBoughtList, (std::vector<bool>{true, false, true}));
             EXPECT_FALSE(p.mergeItemActiveList[0]);
             EXPECT_TRUE(p.mergeItemActiveList[1]);
         }},
        {"VeryLongString", "{\"gold\":\"" + std::string(1 << 20, 'a') + "\",\"curentLevel\":3}", true,
         [](const PlayerProgress& p) {
             // A string of 1,048,576 characters is just a wrong type: gold takes its first-run 50
             // and the next field is still read.
             EXPECT_EQ(p.gold, 50);
             EXPECT_EQ(p.curentLevel, 3);
         }},
        {"VeryLongKey", "{\"" + std::string(1 << 20, 'k') + "\":1,\"gold\":80}", true,
         [](const PlayerProgress& p) { EXPECT_EQ(p.gold, 80); }},
        {"DeepNestingInField", "{\"gold\":" + Nested(50000, "[", "]") + ",\"curentLevel\":" + Nested(50000, "{\"a\":", "}", "0") + "}",
         true,
         [](const PlayerProgress& p) {
             // Nesting 50,000 deep inside a field must neither exhaust the stack nor spoil the
             // text; both fields are wrong types and take first-run values. DeepArrayAtTop differs
             // because its top level is no object.
             EXPECT_EQ(p.gold, 50);
             EXPECT_EQ(p.curentLevel, 0);
         }},
        {"DuplicateKeys", "{\"gold\":10,\"gold\":20,\"activeGunIndex\":1,\"activeGunIndex\":9}", true},
    };
}

// gtest finds this by argument-dependent lookup when it prints a parameter. Writing only the name
// keeps the megabyte-long texts out of the output.
inline void PrintTo(const DamagedSave& c, std::ostream* os) { *os << c.name; }

// Works because the case names are unique and purely alphanumeric, as gtest requires; a new case
// must keep to that.
inline std::string DamagedSaveName(const testing::TestParamInfo<DamagedSave>& info) { return info.param.name; }

}  // namespace flowtest
