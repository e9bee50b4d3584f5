/*
 * Places the tutorial hand in three steps each frame. Target picks a start and an end in screen
 * pixels for the current gesture, the time since enabling gives the position between them, and the
 * result is converted into the parent rectangle's units. When there is no target the hand keeps
 * its last place.
 */
#include "screens/TutorialPointer.h"

#include <algorithm>
#include <cmath>

#include "armory/MergeItem.h"
#include "armory/MergeManager.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Render.h"
#include "platform/Scene.h"

namespace {

// The first case standing in a slot, in case order, or null.
const pf::Transform* FirstCaseOnBoard(const MergeManager& board) {
    for (const MergeItem* item : board.mergeItemList) {
        const pf::GameObject& object = item->gameObject();
        const pf::Transform* slot = object.transform().parent();
        // A case being active isn't enough: its direct parent must carry the Grid tag, which
        // leaves out cases held elsewhere.
        if (object.activeInHierarchy() && slot && slot->gameObject().CompareTag("Grid")) return &object.transform();
    }
    return nullptr;
}

}  // namespace

// Restarts the motion from its first point each time the hand is shown.
void TutorialPointer::OnEnable() { shownAt_ = time(); }

bool TutorialPointer::ToScreen(const pf::Vec3& world, int w, int h, pf::Vec2& pixel) const {
    pf::Camera* camera = scene().mainCamera();
    if (!camera) return false;
    const pf::Vec3 p = camera->WorldToScreenPoint(world, w, h);
    // Points behind the camera still project to some pixel, so depth decides.
    if (p.z <= 0.0f) return false;
    pixel = pf::Vec2(p.x, p.y);
    return true;
}

bool TutorialPointer::Target(int w, int h, pf::Vec2& from, pf::Vec2& to) const {
    switch (gesture) {
        case Gesture::Tap:
            if (!button) return false;
            from = to = button->Rect(w, h).center();
            return true;
        case Gesture::OpenCase: {
            const pf::Transform* first = board && platform ? FirstCaseOnBoard(*board) : nullptr;
            return first && ToScreen(first->position(), w, h, from) && ToScreen(platform->position(), w, h, to);
        }
        case Gesture::Merge: {
            if (!board) return false;
            const auto [first, second] = board->PairToMerge();
            // The drag runs from the pair's second case onto its first; a null first means no
            // pair.
            return first != nullptr && ToScreen(second->transform().position(), w, h, from) &&
                   ToScreen(first->transform().position(), w, h, to);
        }
    }
    return false;
}

void TutorialPointer::LateUpdate() {
    auto* rect = gameObject().GetComponent<pf::UiRect>();
    pf::Transform* parent = transform().parent();
    auto* parentRect = parent ? parent->gameObject().GetComponent<pf::UiRect>() : nullptr;
    if (!rect || !parentRect) return;

    const int w = input().screenWidth;
    const int h = input().screenHeight;
    pf::Vec2 from, to;
    if (w <= 0 || h <= 0 || !Target(w, h, from, to)) return;
    const pf::ScreenRect area = parentRect->Rect(w, h);
    // The parent is scaled to nothing while its screen is hidden: nothing to place then.
    if (area.size().x <= 0.0f || area.size().y <= 0.0f) return;

    // The smaller of the two ratios fits the reference layout inside the screen on both axes.
    const float pixelsPerUnit = std::min(w / pf::kUiReferenceWidth, h / pf::kUiReferenceHeight);
    // Fraction of the current cycle: 2.1 seconds at 1.4 per glide is 1.5 cycles, so 0.5.
    const float phase = std::fmod(std::max(0.0f, time() - shownAt_) / glideSeconds, 1.0f);
    pf::Vec2 at;
    // Exact comparison works because a tap assigns both points from one value.
    if (from == to) {
        // Goes 0, 1, 0 over a cycle, so the bob has no jump where it repeats.
        const float bob = 0.5f - 0.5f * std::cos(phase * 2.0f * 3.14159265f);
        at = from / pixelsPerUnit + pf::Vec2(0.0f, bob * bobHeight);
    } else {
        // Ease in and out along the path, then jump back to the start.
        const float s = phase * phase * (3.0f - 2.0f * phase);
        at = (from + (to - from) * s) / pixelsPerUnit;
    }
    rect->anchorMin = rect->anchorMax = pf::Vec2(0.0f);
    // With both anchors at the parent's minimum corner, that corner is subtracted to turn a screen
    // position into an offset.
    rect->offset = at - area.min / pixelsPerUnit;
}
