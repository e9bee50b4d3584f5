// Fuzz target: the progress record loader (the text stored under "PlayerSave").
// Whatever the text, reading it either refuses it or gives a record the game can run on,
// and what it gives is written back and read again unchanged, without repairs.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "flow/PlayerProgress.h"

namespace {

void Check(bool holds) {
    if (!holds) std::abort();
}

bool InRange(float v, float lo, float hi) { return v >= lo && v <= hi; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    PlayerProgress p;
    std::vector<std::string> problems;
    if (!ProgressFromJson(text, p, &problems)) return 0;

    Check(p.currentGunIncreaseValues.size() == kGunCount && p.gunLevelsList.size() == kGunCount &&
          p.isGunBoughtList.size() == kGunCount);
    Check(p.mergeItemLevels.size() == kCaseCount && p.mergeItemActiveList.size() == kCaseCount);
    Check(p.curentLevel >= 0 && p.gold >= 0 && p.gunPartCount >= 0);
    Check(p.activeGunIndex >= 0 && p.activeGunIndex < kGunCount);
    Check(p.isGunBoughtList[static_cast<std::size_t>(p.activeGunIndex)]);
    Check(p.mergeItemCost > 0 && p.buyGunCost > 0);
    for (const auto& v : p.gunLevelsList)
        for (int c = 0; c < 4; ++c) Check(InRange(v[c], 0.0f, 5.0f));
    for (int level : p.mergeItemLevels) Check(level >= 0 && level <= 4);

    const std::string once = ProgressToJson(p);
    PlayerProgress again;
    std::vector<std::string> second;
    Check(ProgressFromJson(once, again, &second));
    Check(second.empty());
    Check(ProgressToJson(again) == once);
    return 0;
}
