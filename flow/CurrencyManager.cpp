#include "flow/CurrencyManager.h"

#include <limits>

#include "flow/PlayerProgress.h"
#include "flow/SaveLoad.h"
#include "screens/UiManager.h"

namespace {

// -amount without overflow: the most negative amount becomes the largest positive one.
std::int32_t Negated(std::int32_t amount) {
    return amount == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max() : -amount;
}

void Animate(std::int32_t change) {
    // Without a UiManager the gold still changes and is saved.
    if (UiManager::I) UiManager::I->StartGoldAnim(change);
}

}  // namespace

std::int32_t CurrencyManager::gold() { return SaveLoad::I->playerProgress.gold; }

void CurrencyManager::setGold(std::int32_t value) { SaveLoad::I->playerProgress.gold = value; }

bool CurrencyManager::SpendGold(std::int32_t amount) {
    if (gold() < amount) return false;
    setGold(SaturatingAdd(gold(), Negated(amount)));
    SaveLoad::I->SaveToJson();
    Animate(Negated(amount));
    return true;
}

void CurrencyManager::GainGold(std::int32_t amount) {
    setGold(SaturatingAdd(gold(), amount));
    Animate(amount);
    SaveLoad::I->SaveToJson();
}
