/*
 * Gun hands over four part levels, and each goes to ShowLevel with the parent and labels of its
 * own kind. Phase changes switch the whole canvas separately, so levels set while it is hidden are
 * kept for when it shows.
 */
#include "gun/GunCanvas.h"

#include "flow/GameManager.h"

namespace {

// Level n shows the n-th label alone in its group; 0 or less hides the group and leaves
// its labels as they were.
void ShowLevel(pf::GameObject* parent, const std::vector<pf::GameObject*>& labels, int level) {
    // Level 0 has no label, and returning here also keeps level - 1 from indexing below the list.
    if (level <= 0) {
        parent->SetActive(false);
        return;
    }
    parent->SetActive(true);
    for (pf::GameObject* label : labels) label->SetActive(false);
    // Level 3 picks element 2, so a level must not exceed the number of labels.
    labels[static_cast<std::size_t>(level - 1)]->SetActive(true);
}

}  // namespace

void GunCanvas::Start() {
    GameManager::I->OnGamePhaseChange.Add(*this, [this](GamePhase phase) { OnOnGamePhaseChange(phase); });
}

void GunCanvas::OnOnGamePhaseChange(GamePhase phase) {
    // Phases other than these two leave the canvas as it was.
    if (phase == GamePhase::Merge) levelCanvas->SetActive(true);
    else if (phase == GamePhase::Game) levelCanvas->SetActive(false);
}

void GunCanvas::SetGunPartLevelTexts(int sight, int magazine, int supressor, int grip) {
    SetSightText(sight);
    SetGripText(grip);
    SetMagazineText(magazine);
    SetSupressorText(supressor);
}

void GunCanvas::SetSightText(int level) { ShowLevel(sightTextParent, gunSightText, level); }
void GunCanvas::SetMagazineText(int level) { ShowLevel(magazineTextParent, gunMagazineText, level); }
void GunCanvas::SetSupressorText(int level) { ShowLevel(supressorTextParent, gunSupressorText, level); }
void GunCanvas::SetGripText(int level) { ShowLevel(gripTextParent, gunGripText, level); }
