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

// Reads a stored text. Returns false when it is not a JSON object at all. Otherwise fields
// that are missing or of the wrong type take the first-run values, lists are padded (or
// cut) to 3 guns and 9 cases, unknown keys are ignored, and values that would index out of
// range are brought into range (activeGunIndex 0..2, part levels 0..5, case levels 0..4).
// `problems` (optional) receives a short description of each repair.
bool ProgressFromJson(const std::string& text, PlayerProgress& out, std::vector<std::string>* problems = nullptr);

// a + b for gold and prices, saturating at the 32-bit limits instead of overflowing.
std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b);
std::int32_t SaturatingMul(std::int32_t a, std::int32_t b);
