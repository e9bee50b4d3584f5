/*
 * Draws the gun's part levels as rows of switched-on marks plus a summed label. It keeps no state,
 * so every call rebuilds the display from the counts passed in.
 */
#include "screens/GunLevelMarks.h"

#include <algorithm>

void GunLevelMarks::ShowRow(const std::vector<pf::GameObject*>& marks, std::int32_t count) {
    for (pf::GameObject* mark : marks) mark->SetActive(false);
    // Compared as signed 64-bit, so a negative count stays negative and the loop below is skipped.
    // A count of 5 on a row of 3 marks gives 3.
    const std::int64_t shown = std::min<std::int64_t>(count, static_cast<std::int64_t>(marks.size()));
    for (std::int64_t i = 0; i < shown; ++i) marks[static_cast<std::size_t>(i)]->SetActive(true);
}

std::string GunLevelMarks::LevelLabel(std::int32_t sightCount, std::int32_t magazineCount,
                                      std::int32_t supressorCount, std::int32_t gripCount) {
    // Summed wide so that no four 32-bit values can overflow it.
    const std::int64_t total = std::int64_t{sightCount} + magazineCount + supressorCount + gripCount;
    // The counts go in unclamped, so the total can exceed the marks visible: 5 on a row of 3 still
    // adds 5.
    return "Lv." + std::to_string(total);
}

void GunLevelMarks::Show(const std::vector<pf::GameObject*>& sight, const std::vector<pf::GameObject*>& magazine,
                         const std::vector<pf::GameObject*>& supressor, const std::vector<pf::GameObject*>& grip,
                         pf::UiText& label, std::int32_t sightCount, std::int32_t magazineCount,
                         std::int32_t supressorCount, std::int32_t gripCount) {
    ShowRow(sight, sightCount);
    ShowRow(magazine, magazineCount);
    ShowRow(supressor, supressorCount);
    ShowRow(grip, gripCount);
    label.text = LevelLabel(sightCount, magazineCount, supressorCount, gripCount);
}
