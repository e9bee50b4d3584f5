#pragma once
// The persisted progress record. Its fields are the JSON keys of the stored text, in this
// order; the constructor sets nothing beyond zero, false and empty lists.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Math.h"

struct PlayerProgress {
    std::int32_t curentLevel = 0;
    std::int32_t gold = 0;
    std::int32_t activeGunIndex = 0;
    std::int32_t gunPartCount = 0;
    std::int32_t mergeItemCost = 0;
    std::int32_t buyGunCost = 0;
    std::vector<pf::Vec2> currentGunIncreaseValues;
    std::vector<pf::Vec4> gunLevelsList;
    std::vector<bool> isGunBoughtList;
    std::vector<std::int32_t> mergeItemLevels;
    std::vector<bool> mergeItemActiveList;
    bool isTutorialDone = false;
    bool buyTutorialDone = false;
    bool openCaseTutorialDone = false;
    bool mergeTutorialDone = false;
    bool battleTutorialDone = false;
    bool equipTutorialDone = false;
};

constexpr int kGunCount = 3;
constexpr int kCaseCount = 9;

// The first-run record: gold 50, case price 50, gun price 400, the first gun owned.
PlayerProgress FirstRunProgress();

// The steps that make a first-run record out of a record with empty lists and zero or false
// everywhere else (the one configured with the scene object).
void ApplyFirstRunSteps(PlayerProgress& progress);

// The stored form: one compact JSON line, every key present, keys in declaration order.
std::string ProgressToJson(const PlayerProgress& progress);

// The first-run prices, which are also the lowest a price ever is: the case price only
// rises, and the gun price is multiplied at each purchase.
constexpr std::int32_t kFirstCaseCost = 50;
constexpr std::int32_t kFirstGunCost = 400;

// Reads a stored text. Returns false when it is not a JSON object at all. Otherwise fields
// that are missing or of the wrong type take the first-run values, lists are padded (or
// cut) to 3 guns and 9 cases, unknown keys are ignored, and every number is brought to the
// nearest value in the range the game can reach or carry:
//   curentLevel, gold, gunPartCount   0 .. 2^31 - 1 (the game's own additions saturate or,
//                                     for gunPartCount, wrap as NextPartCount says)
//   activeGunIndex                    0 .. 2
//   mergeItemCost                     kFirstCaseCost .. 2^31 - 1
//   buyGunCost                        kFirstGunCost .. 2^31 - 1
//   gunLevelsList components          0 .. 5;  mergeItemLevels 0 .. 4
//   currentGunIncreaseValues          any finite 32-bit float
// Then the record is made consistent: with no gun owned the first gun is owned (as on a
// first run), and an active gun that is not owned gives way to the nearest owned one.
// `problems` (optional) receives a short description of each repair.
bool ProgressFromJson(const std::string& text, PlayerProgress& out, std::vector<std::string>* problems = nullptr);

// The part count after one more fitted part. Only its remainder by 4 is ever used (it
// picks the next part kind), so at the 32-bit limit it goes on from 0: 2^31 is a multiple
// of 4 and the kinds keep their turn.
std::int32_t NextPartCount(std::int32_t count);

// a + b for gold and prices, saturating at the 32-bit limits instead of overflowing.
std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b);
std::int32_t SaturatingMul(std::int32_t a, std::int32_t b);
