#pragma once
// What the built-in player decides in the armory and on the end screen, read from the board,
// the guns and the record as they stand; the moves that carry the choices out are the
// AutoPlayer's.

#include <cstdint>
#include <utility>
#include <vector>

class Gun;
class MergeItem;

namespace armory_choices {

// The cases standing in slots, in case order.
std::vector<MergeItem*> CasesInSlots();
// An opened case still waits on the platform for its part.
bool CaseLyingOpen();
// Every part of the gun is at its top: no case can raise it any more.
bool GunFinished(const Gun& gun);
// Levels the part that the next opening replaces would rise by (negative: it would fall);
// the lowest int when the board would refuse to open the case.
int PartLevelGained(const MergeItem& item);
// The standing case whose opening gains most, or null without cases.
MergeItem* BestCaseToOpen();
// Two standing cases of one level below the top, the lowest level first; with `anyLevel`
// false only while the merged case could still raise some part. Both null when none.
std::pair<MergeItem*, MergeItem*> PairToMerge(bool anyLevel);

// The end screen's upgrades, bought while gold lasts: income first (it pays back on every
// later pickup) while it is cheap next to the gun still to buy, fire rate when gold is
// plentiful; `keep` is held back for one case in the armory. Sums in 64 bits: a stored
// price may stand at the 32-bit limit.
enum class Upgrade { None, Income, FireRate };
Upgrade NextUpgrade(std::int64_t gold, std::int64_t income, std::int64_t rate, std::int64_t keep,
                    std::int64_t gunSaving, bool gunToBuy);

}  // namespace armory_choices
