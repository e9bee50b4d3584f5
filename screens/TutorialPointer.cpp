#include "screens/TutorialPointer.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Ui.h"

void TutorialPointer::OnEnable() { shownAt_ = time(); }

void TutorialPointer::LateUpdate() {
    if (!target) return;
    auto* rect = gameObject().GetComponent<pf::UiRect>();
    pf::Transform* parent = transform().parent();
    auto* parentRect = parent ? parent->gameObject().GetComponent<pf::UiRect>() : nullptr;
    if (!rect || !parentRect) return;

    const int w = input().screenWidth;
    const int h = input().screenHeight;
    pf::Vec2 from, to;
    if (w <= 0 || h <= 0 || !target(w, h, from, to)) return;
    const pf::ScreenRect area = parentRect->Rect(w, h);
    // The parent is scaled to nothing while its screen is hidden: nothing to place then.
    if (area.size().x <= 0.0f || area.size().y <= 0.0f) return;

    const float pixelsPerUnit = std::min(w / pf::kUiReferenceWidth, h / pf::kUiReferenceHeight);
    const float phase = std::fmod(std::max(0.0f, time() - shownAt_) / glideSeconds, 1.0f);
    pf::Vec2 at;
    if (from == to) {
        const float bob = 0.5f - 0.5f * std::cos(phase * 2.0f * 3.14159265f);
        at = from / pixelsPerUnit + pf::Vec2(0.0f, bob * bobHeight);
    } else {
        // Ease in and out along the path, then jump back to the start.
        const float s = phase * phase * (3.0f - 2.0f * phase);
        at = (from + (to - from) * s) / pixelsPerUnit;
    }
    rect->anchorMin = rect->anchorMax = pf::Vec2(0.0f);
    rect->offset = at - area.min / pixelsPerUnit;
}
