#pragma once
// The level marks both armory screens show for the current gun: one row of marks per part
// kind (sight, magazine, suppressor, grip) and a "Lv.N" label with the total.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Ui.h"

class GunLevelMarks {
public:
    GunLevelMarks() = delete;

    // Switches every mark of the row off, then the first `count` on, in list order. A count
    // of 0 or less shows none; a count beyond the row shows the whole row.
    static void ShowRow(const std::vector<pf::GameObject*>& marks, std::int32_t count);

    // "Lv." followed by the sum of the four part levels.
    static std::string LevelLabel(std::int32_t sightCount, std::int32_t magazineCount,
                                  std::int32_t supressorCount, std::int32_t gripCount);

    // Both of the above, on one screen's four rows and label.
    static void Show(const std::vector<pf::GameObject*>& sight, const std::vector<pf::GameObject*>& magazine,
                     const std::vector<pf::GameObject*>& supressor, const std::vector<pf::GameObject*>& grip,
                     pf::UiText& label, std::int32_t sightCount, std::int32_t magazineCount,
                     std::int32_t supressorCount, std::int32_t gripCount);
};
